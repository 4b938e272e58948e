/*
 * Lists the service's settings and edits them one at a time. A ResourceLoader fetches the list,
 * and render turns its data into SettingRow values sorted by key. render then hands a grid table
 * to a PageState, which also shows the loading, empty and error views. The add button and each
 * row's edit button open openDialog, whose save step checks the key and the JSON value and PUTs
 * the value under the key. A successful save makes the loader reload, and the loader's change
 * signal renders the table again.
 */
#include "ui/admin/SettingsSection.h"

#include "ui/admin/AdminControls.h"
#include "ui/admin/AdminFormat.h"
#include "ui/admin/AdminStyle.h"
#include "ui/admin/FormDialog.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ErrorText.h"
#include "ui/net/ResourceLoader.h"
#include "ui/net/ServiceClient.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/LabelledField.h"
#include "ui/widgets/PageState.h"

#include <QCollator>
#include <QFrame>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace talvo::admin {

namespace {

// Number of skeleton lines the PageState is given for the time the list has no data.
constexpr int kListSkeletonLines = 5;

} // namespace

// Each array element becomes a row, whatever fields it lacks: a missing key or updater reads as an
// empty string and a missing timestamp as 0. A non-array input gives an empty list.
QList<SettingRow> settingsFromJson(const QJsonValue& value)
{
    QList<SettingRow> rows;
    for (const QJsonValue& each : value.toArray()) {
        const QJsonObject object = each.toObject();
        SettingRow row;
        row.key = object.value("key").toString();
        // QJsonObject::value returns an undefined value for an absent key, so an absent "value" is
        // turned into JSON null here; a present null stays null.
        row.value = object.contains("value") ? object.value("value") : QJsonValue(QJsonValue::Null);
        // The timestamp arrives as a JSON number and is truncated to an integer; a string or
        // absent field gives 0.
        row.updatedAtMs = static_cast<qint64>(object.value("updated_at").toDouble());
        row.updatedBy = object.value("updated_by").toString();
        rows.append(row);
    }
    // The collator follows the UI locale, so keys are ordered by that locale's collation rather
    // than by UTF-16 code units, and re-sorted whenever render runs after a language change.
    QCollator collator{QLocale(i18n::locale())};
    std::sort(rows.begin(), rows.end(),
              [&collator](const SettingRow& a, const SettingRow& b) { return collator.compare(a.key, b.key) < 0; });
    return rows;
}

bool isSettingKey(const QString& key)
{
    // Built once and reused. The anchors make the whole key match, and "+" rejects an empty key.
    // "ingest.fill_deadline_s" passes, "fill deadline" fails on the space, and "schlüssel" fails
    // on the non-ASCII letter.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]+$"));
    return pattern.match(key).hasMatch();
}

SettingsSection::SettingsSection(frame::FrameServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_loader(new net::ResourceLoader(services.client, this))
    , m_state(new widgets::PageState(services.countdown, services.network))
    , m_add(widgets::makeButton(widgets::catalogText(QStringLiteral("adminSettings.add")),
                                widgets::ButtonVariant::Default, nullptr))
{
    setObjectName(QStringLiteral("settingsSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const AdminCard card = makeCard(QStringLiteral("adminSettings.title"), this);
    layout->addWidget(card.frame);
    // The button is made without a parent in the initializer list because the card frame does not
    // exist there yet; here it joins the card's head.
    m_add->setParent(card.frame);
    m_add->setObjectName(QStringLiteral("addSetting"));
    card.head->addWidget(m_add);
    connect(m_add, &QPushButton::clicked, this, [this] { openDialog(std::nullopt); });

    m_state->setParent(card.frame);
    m_state->setSkeletonLines(kListSkeletonLines);
    m_state->setEmptyText(widgets::catalogText(QStringLiteral("adminSettings.empty")));
    // Retry from the error view asks the loader for the list again.
    m_state->setRetryAction([this] { m_loader->reload(); });
    card.layout->addWidget(m_state);
    connect(m_loader, &net::ResourceLoader::changed, this, [this] { render(); });
    // Rebuilds the table on a language change so the rows are re-sorted for the new locale; with
    // no data yet there is no table to rebuild.
    widgets::onLocaleChange(this, [this] {
        if (m_loader->hasData())
            render();
    });
    // The request path is set before start, and the render that follows shows the loading view
    // until the loader reports a change.
    m_loader->setRequest(QStringLiteral("/admin/settings"));
    m_loader->start();
    render();
}

// Picks one of four PageState views from the loader's state (error, loading, empty or the table),
// building the table anew from the loader's data each time.
void SettingsSection::render()
{
    if (!m_loader->hasData()) {
        // An error is shown only once no request is running, so a retry in progress shows loading
        // instead of the old error.
        if (m_loader->error() && !m_loader->loading())
            m_state->showError(*m_loader->error());
        else
            m_state->showLoading();
        return;
    }
    const QList<SettingRow> rows = settingsFromJson(m_loader->data());
    if (rows.isEmpty()) {
        m_state->showEmpty();
        return;
    }
    m_state->setContent(makeTable(rows));
    m_state->showContent();
}

QWidget* SettingsSection::makeTable(const QList<SettingRow>& rows)
{
    auto* table = new QWidget;
    table->setObjectName(QStringLiteral("settingsTable"));
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, widgets::metrics::kSpace4Px, 0, 0);
    grid->setHorizontalSpacing(widgets::metrics::kSpace16Px);
    grid->setVerticalSpacing(widgets::metrics::kSpace6Px);
    grid->addWidget(makeColumnHead(QStringLiteral("adminSettings.key"), table), 0, 0);
    grid->addWidget(makeColumnHead(QStringLiteral("adminSettings.value"), table), 0, 1);
    grid->addWidget(makeColumnHead(QStringLiteral("adminSettings.updated"), table), 0, 2);
    // Row 0 holds the headings, and each setting takes two grid rows: a rule, then its cells. With
    // three settings the rules sit on rows 1, 3 and 5 and the cells on rows 2, 4 and 6.
    int row = 1;
    for (const SettingRow& setting : rows) {
        auto* rule = new QFrame(table);
        rule->setObjectName(QStringLiteral("rowRule"));
        // The rule spans all four columns, including the edit button's.
        grid->addWidget(rule, row++, 0, 1, 4);
        auto* key = new QLabel(setting.key, table);
        key->setProperty("mono", true);
        key->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(key, row, 0);
        auto* value = new QLabel(table);
        value->setObjectName(QStringLiteral("settingValue"));
        value->setProperty("mono", true);
        // Plain text keeps a JSON string such as "<b>" from being read as rich text.
        value->setTextFormat(Qt::PlainText);
        value->setMaximumWidth(kValueWidthPx);
        // The compact JSON is cut with an ellipsis to fit kValueWidthPx in the label's own font;
        // the tooltip carries the whole value, indented.
        value->setText(value->fontMetrics().elidedText(compactJson(setting.value), Qt::ElideRight, kValueWidthPx));
        value->setToolTip(indentedJson(setting.value));
        grid->addWidget(value, row, 1);
        auto* updated = new QLabel(timeText(setting.updatedAtMs) + QStringLiteral(" · ") + setting.updatedBy, table);
        updated->setProperty("tone", QStringLiteral("secondary"));
        grid->addWidget(updated, row, 2);
        auto* edit = widgets::makeButton(widgets::catalogText(QStringLiteral("adminSettings.edit")),
                                         widgets::ButtonVariant::Ghost, table);
        edit->setObjectName(QStringLiteral("editSetting"));
        edit->setProperty("key", setting.key);
        // The row is captured by value, so the handler keeps its own copy after the rows list is
        // gone.
        connect(edit, &QPushButton::clicked, this, [this, setting] { openDialog(setting); });
        grid->addWidget(edit, row, 3, Qt::AlignRight);
        ++row;
    }
    // Only the "updated" column stretches, which keeps the edit buttons at the right edge.
    grid->setColumnStretch(2, 1);
    return table;
}

FormDialog* SettingsSection::openDialog(const std::optional<SettingRow>& setting)
{
    // Parented to the top-level window; the closed connection below deletes it, so each call makes
    // a fresh dialog.
    auto* dialog = new FormDialog(window());
    dialog->setObjectName(QStringLiteral("settingDialog"));
    if (setting)
        dialog->setTitle(widgets::fixedText(setting->key));
    else
        dialog->setTitle(widgets::catalogText(QStringLiteral("adminSettings.newTitle")));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(widgets::metrics::kSpace12Px);
    QLineEdit* keyField = nullptr;
    // Only a new setting gets a key field; an existing key cannot be changed and is shown as the
    // title instead.
    if (!setting) {
        keyField = new QLineEdit(body);
        keyField->setObjectName(QStringLiteral("settingKey"));
        keyField->setProperty("mono", true);
        keyField->setPlaceholderText(QStringLiteral("ingest.fill_deadline_s"));
        column->addWidget(
            new widgets::LabelledField(widgets::catalogText(QStringLiteral("adminSettings.key")), keyField, body));
    }
    auto* valueField = new JsonField(widgets::catalogText(QStringLiteral("adminSettings.valueJson")), kValueRows, body,
                                     widgets::catalogText(QStringLiteral("adminSettings.value")));
    valueField->setObjectName(QStringLiteral("settingValueField"));
    // A new setting starts from an empty JSON object.
    valueField->setValue(setting ? setting->value : QJsonValue(QJsonObject{}));
    column->addWidget(valueField);
    dialog->setBody(body);

    const QString fixedKey = setting ? setting->key : QString();
    // The fields are read when the step runs, so the checks see the text as it is at the moment of
    // saving.
    dialog->setSaveStep([this, keyField, valueField, fixedKey](const FormDialog::Done& done) {
        const QString key = keyField ? keyField->text().trimmed() : fixedKey;
        // The checks stop at the first failure, key before JSON, and done receives the message to
        // show.
        if (!isSettingKey(key)) {
            done(i18n::text(QStringLiteral("adminSettings.badKey")));
            return;
        }
        const JsonField::Read value = valueField->read();
        if (!value.value) {
            done(value.error);
            return;
        }
        // For a key that passed isSettingKey the encoding leaves it unchanged, since ASCII
        // letters, digits, ".", "-" and "_" are all unreserved.
        const QString path = QStringLiteral("/admin/settings/") + QString::fromLatin1(QUrl::toPercentEncoding(key));
        m_services.client.put(path, QJsonObject{{"value", *value.value}}, [done](const net::RequestResult& result) {
            // done with no message means the save succeeded; otherwise it gets the error's text.
            done(result.ok() ? std::nullopt : std::optional<QString>(net::errorText(*result.error)));
        });
    });
    // A successful save reloads the list so the new or changed row appears.
    connect(dialog, &FormDialog::saved, m_loader, &net::ResourceLoader::reload);
    connect(dialog, &widgets::Dialog::closed, dialog, &QObject::deleteLater);
    dialog->open();
    return dialog;
}

} // namespace talvo::admin
