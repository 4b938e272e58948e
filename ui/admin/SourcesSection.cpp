/*
 * Shows the market data sources as a table and edits them in a dialog, with the trading calendars
 * card placed below the sources card. A ResourceLoader fetches the list, and makeListState ties it
 * to a PageState that builds the table through makeTable. The add button and each row's edit
 * button open openDialog, which fills a FormGrid from the stored source or from defaults. Its save
 * step checks the required fields and the caps and limits JSON, then POSTs a new source or PATCHes
 * an existing one by id. A successful save reloads the list.
 */
#include "ui/admin/SourcesSection.h"

#include "ui/admin/AdminControls.h"
#include "ui/admin/AdminStyle.h"
#include "ui/admin/CalendarRules.h"
#include "ui/admin/CalendarsCard.h"
#include "ui/admin/FormDialog.h"
#include "ui/admin/MarketAdminParts.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ResourceLoader.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/LabelledField.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/Switch.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace talvo::admin {

namespace {

// Text rows given to each of the caps and limits JSON editors.
constexpr int kJsonRows = 4;

// Builds a single-line field with an object name and placeholder; the "mono" property marks it for
// the monospace style.
QLineEdit* makeLine(const QString& name, const QString& placeholder, bool mono, QWidget* parent)
{
    auto* line = new QLineEdit(parent);
    line->setObjectName(name);
    line->setPlaceholderText(placeholder);
    if (mono)
        line->setProperty("mono", true);
    return line;
}

// Anything that is not an object (null, an array or an absent field) becomes {}, so the JSON
// editors open with an object.
QJsonValue objectOrEmpty(const QJsonValue& value)
{
    return value.isObject() ? value : QJsonValue(QJsonObject{});
}

} // namespace

// m_state, m_add and m_calendars start null and are made in the body, once the layout and card
// they go into exist.
SourcesSection::SourcesSection(frame::FrameServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_loader(new net::ResourceLoader(services.client, this))
    , m_state(nullptr)
    , m_add(nullptr)
    , m_calendars(nullptr)
{
    setObjectName(QStringLiteral("sourcesSection"));
    applyMarketStyle(this, services.theme);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(widgets::metrics::kSpace16Px);
    const AdminCard card = makeCard(QStringLiteral("adminSources.title"), this);
    layout->addWidget(card.frame);
    m_add = widgets::makeButton(widgets::catalogText(QStringLiteral("adminSources.add")),
                                widgets::ButtonVariant::Default, card.frame);
    m_add->setObjectName(QStringLiteral("addSource"));
    card.head->addWidget(m_add);
    connect(m_add, &QPushButton::clicked, this, [this] { openDialog(std::nullopt); });
    // The list state gets the loader, the empty-list text key and a builder that passes the loaded
    // data to makeTable; this class has no render of its own.
    m_state = makeListState(
        services, *m_loader, QStringLiteral("adminSources.empty"), {},
        [this](const QJsonValue& data) { return makeTable(data); }, card.frame);
    card.layout->addWidget(m_state);

    // The calendars card is a sibling of the sources card in this section's column and sits below
    // it.
    m_calendars = new CalendarsCard(services, this);
    layout->addWidget(m_calendars);
    // The request path is set before the loader starts.
    m_loader->setRequest(QStringLiteral("/admin/sources"));
    m_loader->start();
}

QWidget* SourcesSection::makeTable(const QJsonValue& data)
{
    // Seven columns; the last heading is empty because that column holds the edit buttons.
    GridTable table(QStringLiteral("sourcesTable"),
                    {QStringLiteral("adminSources.code"), QStringLiteral("adminSources.name"),
                     QStringLiteral("adminSources.kind"), QStringLiteral("adminSources.adapter"),
                     QStringLiteral("adminSources.baseUrl"), QStringLiteral("adminSources.state"), QString()});
    // A non-array payload yields a table with only its headings.
    for (const QJsonValue& each : data.toArray()) {
        const QJsonObject source = each.toObject();
        const int row = table.addRow();
        table.addText(row, 0, source.value("code").toString(), true);
        table.addText(row, 1, source.value("name").toString());
        table.addText(row, 2, source.value("kind").toString(), true, QStringLiteral("secondary"));
        table.addText(row, 3, source.value("adapter").toString(), true);
        const QJsonValue baseUrl = source.value("base_url");
        // A base URL that is null, absent or not a string shows a dash.
        table.addText(row, 4, baseUrl.isString() ? baseUrl.toString() : kDash.toString(), true,
                      QStringLiteral("secondary"));
        // A missing "enabled" reads as false, so such a source gets the disabled badge with no
        // tone.
        const bool enabled = source.value("enabled").toBool();
        table.addWidget(row, 5,
                        makeBadge(widgets::catalogText(enabled ? QStringLiteral("adminSources.enabledBadge")
                                                               : QStringLiteral("adminSources.disabledBadge")),
                                  enabled ? QStringLiteral("good") : QString(), nullptr));
        auto* edit = widgets::makeButton(widgets::catalogText(QStringLiteral("adminSources.edit")),
                                         widgets::ButtonVariant::Ghost, nullptr);
        edit->setObjectName(QStringLiteral("editSource"));
        // The source object is captured by value, so the dialog opens with the row's data as it
        // was when the table was built.
        connect(edit, &QPushButton::clicked, this, [this, source] { openDialog(source); });
        table.addWidget(row, 6, edit);
    }
    // The base URL column takes the spare width.
    table.stretchColumn(4);
    return table.widget();
}

FormDialog* SourcesSection::openDialog(const std::optional<QJsonObject>& source)
{
    auto* dialog = new FormDialog(window());
    dialog->setObjectName(QStringLiteral("sourceDialog"));
    if (source)
        dialog->setTitle(widgets::catalogText(QStringLiteral("adminSources.modalTitle"),
                                              {{"code", source->value("code").toString()}}));
    else
        dialog->setTitle(widgets::catalogText(QStringLiteral("adminSources.newTitle")));
    FormGrid form;
    // A new source reads from an empty object, so every text field starts empty and caps and
    // limits start as {}.
    const QJsonObject stored = source.value_or(QJsonObject{});
    auto* code = makeLine(QStringLiteral("sourceCode"), QStringLiteral("BINANCE"), true, nullptr);
    code->setText(stored.value("code").toString());
    form.add(new widgets::LabelledField(widgets::catalogText(QStringLiteral("adminSources.code")), code));
    auto* name = makeLine(QStringLiteral("sourceName"), QStringLiteral("Binance Spot"), false, nullptr);
    name->setText(stored.value("name").toString());
    form.add(new widgets::LabelledField(widgets::catalogText(QStringLiteral("adminSources.name")), name));
    auto* kind = new QComboBox;
    kind->setObjectName(QStringLiteral("sourceKind"));
    // Each item's data is its own text, and that data is what the save step sends.
    for (const QString& each : kSourceKinds)
        kind->addItem(each, each);
    // indexOf gives -1 for a kind not in kSourceKinds, and max clamps it to the first entry.
    // "file" selects index 3, while an unknown or missing kind selects "crypto_exchange".
    const int storedKind = static_cast<int>(kSourceKinds.indexOf(stored.value("kind").toString()));
    kind->setCurrentIndex(std::max(0, storedKind));
    form.add(new widgets::LabelledField(widgets::catalogText(QStringLiteral("adminSources.kind")), kind));
    auto* adapter = makeLine(QStringLiteral("sourceAdapter"), QString(), true, nullptr);
    adapter->setText(stored.value("adapter").toString());
    auto* adapterField =
        new widgets::LabelledField(widgets::catalogText(QStringLiteral("adminSources.adapter")), adapter);
    adapterField->setHint(widgets::catalogText(QStringLiteral("adminSources.adapterHint")));
    form.add(adapterField);
    auto* baseUrl = makeLine(QStringLiteral("sourceBaseUrl"), QString(), true, nullptr);
    baseUrl->setText(stored.value("base_url").toString());
    form.add(new widgets::LabelledField(widgets::catalogText(QStringLiteral("adminSources.baseUrl")), baseUrl), true);
    auto* caps = new JsonField(widgets::catalogText(QStringLiteral("adminSources.caps")), kJsonRows, nullptr,
                               widgets::catalogText(QStringLiteral("adminSources.capsLabel")));
    caps->setObjectName(QStringLiteral("sourceCaps"));
    caps->setValue(objectOrEmpty(stored.value("caps")));
    form.add(caps);
    auto* limits = new JsonField(widgets::catalogText(QStringLiteral("adminSources.limits")), kJsonRows, nullptr,
                                 widgets::catalogText(QStringLiteral("adminSources.limits")));
    limits->setObjectName(QStringLiteral("sourceLimits"));
    limits->setValue(objectOrEmpty(stored.value("limits")));
    form.add(limits);
    auto* enabled = new widgets::Switch;
    enabled->setObjectName(QStringLiteral("sourceEnabled"));
    enabled->setLabel(widgets::catalogText(QStringLiteral("adminSources.enabled")));
    // A new source starts enabled; an existing one shows its stored flag, which is false when
    // absent.
    enabled->setChecked(source ? stored.value("enabled").toBool() : true);
    form.add(new widgets::LabelledField(widgets::catalogText(QStringLiteral("adminSources.enabled")), enabled));
    dialog->setBody(form.widget());

    // The id decides the request: a new source has an empty id and POSTs, an existing one PATCHes
    // /admin/sources/{id}.
    const QString id = source ? idText(stored.value("id")) : QString();
    dialog->setSaveStep(
        [this, id, code, name, kind, adapter, baseUrl, caps, limits, enabled](const FormDialog::Done& done) {
            const QString codeText = code->text().trimmed();
            const QString nameText = name->text().trimmed();
            const QString adapterText = adapter->text().trimmed();
            // Code, name and adapter are required after trimming, while the base URL is optional.
            // The checks stop at the first failure, in this order: required fields, then caps,
            // then limits.
            if (codeText.isEmpty() || nameText.isEmpty() || adapterText.isEmpty()) {
                done(i18n::text(QStringLiteral("adminSources.required")));
                return;
            }
            const JsonField::Read capsValue = caps->read();
            if (!capsValue.value) {
                done(capsValue.error);
                return;
            }
            const JsonField::Read limitsValue = limits->read();
            if (!limitsValue.value) {
                done(limitsValue.error);
                return;
            }
            // An empty base URL is sent as JSON null rather than an empty string.
            const QString url = baseUrl->text().trimmed();
            const QJsonObject body{{"code", codeText},
                                   {"name", nameText},
                                   {"kind", kind->currentData().toString()},
                                   {"adapter", adapterText},
                                   {"base_url", url.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(url)},
                                   {"caps", *capsValue.value},
                                   {"limits", *limitsValue.value},
                                   {"enabled", enabled->isChecked()}};
            // Both requests answer through the same handler, which passes failureOf's result to
            // done.
            const auto answer = [done](const net::RequestResult& result) { done(failureOf(result)); };
            if (id.isEmpty())
                m_services.client.post(QStringLiteral("/admin/sources"), body, answer);
            else
                m_services.client.patch(QStringLiteral("/admin/sources/") + id, body, answer);
        });
    // A successful save reloads the list; closing the dialog deletes it.
    connect(dialog, &FormDialog::saved, m_loader, &net::ResourceLoader::reload);
    connect(dialog, &widgets::Dialog::closed, dialog, &QObject::deleteLater);
    dialog->open();
    return dialog;
}

} // namespace talvo::admin
