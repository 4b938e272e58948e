/*
 * Builds the two draft dialogs on FormDialog: NewIndicatorForm gathers the code, type, time frame
 * and template choice around a shared IndicatorFields, and each open function wraps a body in a
 * dialog whose save step reads the fields, builds a DraftRequest and posts it. The save step
 * reports through FormDialog::Done with no message on success, or with the text of the first
 * failed local check or of the service's error. Only the new indicator dialog also shows a toast,
 * built by createdText from the service's answer.
 */
#include "ui/admin/IndicatorDialogs.h"

#include "ui/admin/AdminStyle.h"
#include "ui/admin/FormDialog.h"
#include "ui/admin/IndicatorFields.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ErrorText.h"
#include "ui/net/ServiceClient.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/LabelledField.h"
#include "ui/widgets/StyleSheet.h"
#include "ui/widgets/Toasts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace talvo::admin {

namespace {

const QString kDraftsPath = QStringLiteral("/admin/indicators");

// A margin-free vertical body with the standard 12 px spacing; it is made without a parent and is
// meant to become a dialog's body.
QWidget* column(QWidget* parent)
{
    auto* body = new QWidget(parent);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(widgets::metrics::kSpace12Px);
    return body;
}

// Posts the draft; `done` gets no message on success (with the answer), else the error text.
void postDraft(net::ServiceClient& client, const DraftRequest& draft,
               std::function<void(const std::optional<QString>&, const QJsonValue&)> done)
{
    // The callback runs once the request finishes; a result that is not ok must carry an error,
    // since it is dereferenced without a check, and the answer passed on failure is an empty
    // value.
    client.post(kDraftsPath, draft.toJson(), [done = std::move(done)](const net::RequestResult& result) {
        if (result.ok())
            done(std::nullopt, result.value);
        else
            done(net::errorText(*result.error), {});
    });
}

// Every dialog made here gets the same createDraft catalog text whatever its title; deleteLater on
// closed is what makes the dialogs delete themselves, so callers must not use the returned pointer
// after closing.
FormDialog* makeDialog(QWidget* host, widgets::TextSource title, QWidget* body, const QString& name)
{
    auto* dialog = new FormDialog(host, widgets::catalogText(QStringLiteral("adminIndicators.createDraft")));
    dialog->setObjectName(name);
    dialog->setTitle(std::move(title));
    dialog->setBody(body);
    QObject::connect(dialog, &widgets::Dialog::closed, dialog, &QObject::deleteLater);
    return dialog;
}

} // namespace

// m_fields is created without a parent and adopted further down; m_templateLabel stays null until
// the grid is built, and refreshTemplates uses it, so the first refresh has to come after that.
NewIndicatorForm::NewIndicatorForm(std::vector<DefinitionVersion> versions, IndicatorInstruments instruments,
                                   qint64 nowMs, QWidget* parent)
    : QWidget(parent)
    , m_versions(std::move(versions))
    , m_code(new QLineEdit)
    , m_type(new QComboBox)
    , m_tf(new QComboBox)
    , m_template(new QComboBox)
    , m_templateLabel(nullptr)
    , m_fields(new IndicatorFields(std::move(instruments), nowMs))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(widgets::metrics::kSpace12Px);
    layout->addWidget(makeNote(widgets::catalogText(QStringLiteral("adminIndicators.newText")), this));

    m_code->setObjectName(QStringLiteral("codeField"));
    m_code->setProperty("mono", true);
    m_code->setFont(widgets::monoFont());
    m_code->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhPreferLatin);
    auto* code = new widgets::LabelledField(widgets::catalogText(QStringLiteral("adminIndicators.code")), m_code, this);
    code->setHint(widgets::catalogText(QStringLiteral("adminIndicators.codeHint")));
    layout->addWidget(code);

    m_type->setObjectName(QStringLiteral("typeField"));
    m_type->addItems(indicatorTypes());
    m_tf->setObjectName(QStringLiteral("tfField"));
    for (const int minutes : indicatorTimeFrames())
        m_tf->addItem(timeFrameText(minutes), minutes);
    // The combo boxes are filled before any signal is connected, so filling triggers no refresh;
    // 15 minutes is preselected by its item data, not by its position.
    m_tf->setCurrentIndex(m_tf->findData(kDefaultTimeFrame));
    m_template->setObjectName(QStringLiteral("templateField"));
    auto* choices = new QGridLayout;
    choices->setHorizontalSpacing(widgets::metrics::kSpace12Px);
    choices->addWidget(
        new widgets::LabelledField(widgets::catalogText(QStringLiteral("adminIndicators.type")), m_type, this), 0, 0,
        Qt::AlignTop);
    choices->addWidget(
        new widgets::LabelledField(widgets::catalogText(QStringLiteral("adminIndicators.tf")), m_tf, this), 0, 1,
        Qt::AlignTop);
    m_templateLabel =
        new widgets::LabelledField(widgets::catalogText(QStringLiteral("adminIndicators.template")), m_template, this);
    choices->addWidget(m_templateLabel, 0, 2, Qt::AlignTop);
    choices->setColumnStretch(2, 1);
    layout->addLayout(choices);

    m_fields->setParent(this);
    layout->addWidget(m_fields);

    // Changing the type always replaces the fields with its first template, while changing the
    // time frame updates the estimate and reapplies a template only when the user has not edited
    // the fields, so edits survive a time frame change.
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] { refreshTemplates(true); });
    connect(m_tf, &QComboBox::currentIndexChanged, this, [this] {
        m_fields->setTimeFrame(tfMin());
        refreshTemplates(!m_fields->edited());
    });
    // activated fires only for the user's own choice, so picking a template overwrites the fields
    // while a relisting does not by itself.
    connect(m_template, &QComboBox::activated, this, [this](int index) { applyTemplate(index); });
    // The first pass is run by hand because no signal fired while the boxes were filled; the
    // estimate gets the default time frame before the first template is applied.
    m_fields->setTimeFrame(tfMin());
    refreshTemplates(true);
    // Only the listed templates are retranslated; the dash shown when there are none is not in
    // m_templates, so the loop leaves it as it is.
    widgets::onLocaleChange(this, [this] {
        for (std::size_t i = 0; i < m_templates.size(); ++i)
            m_template->setItemText(static_cast<int>(i), templateText(m_templates[i]));
    });
}

QString NewIndicatorForm::type() const
{
    return m_type->currentText();
}

int NewIndicatorForm::tfMin() const
{
    // The item data holds minutes, e.g. 15 for the item whose text is "15m".
    return m_tf->currentData().toInt();
}

void NewIndicatorForm::refreshTemplates(bool apply)
{
    m_templates = templatesFor(m_versions, type(), tfMin());
    {
        // The blocker keeps the clearing and refilling from emitting the box's change signals
        // while the items and m_templates are out of step.
        const QSignalBlocker quiet(m_template);
        m_template->clear();
        for (const DefinitionVersion& each : m_templates)
            m_template->addItem(templateText(each));
        // With no template the box still holds one disabled dash item, so index 0 exists in the
        // box but not in m_templates; applyTemplate(0) then takes its out-of-range branch and
        // empties the fields.
        if (m_templates.empty())
            m_template->addItem(kDash.toString());
        m_template->setCurrentIndex(0);
    }
    m_template->setEnabled(!m_templates.empty());
    const QString shownType = type();
    if (m_templates.empty())
        m_templateLabel->setHint(
            widgets::catalogText(QStringLiteral("adminIndicators.noTemplate"), {{"type", shownType}}));
    else
        m_templateLabel->setHint(widgets::catalogText(QStringLiteral("adminIndicators.templateHint")));
    if (apply)
        applyTemplate(0);
}

void NewIndicatorForm::applyTemplate(int index)
{
    // Out of range covers both an empty list and index -1; the fields are emptied and the group
    // falls back to the type's default, e.g. "fractal" for a Fractal type.
    if (index < 0 || index >= static_cast<int>(m_templates.size())) {
        m_fields->fill({}, {}, {}, defaultGroupOf(type()));
        return;
    }
    const DefinitionVersion& chosen = m_templates[static_cast<std::size_t>(index)];
    m_fields->fill(chosen.params, chosen.prediction, chosen.display,
                   chosen.entitlementGroup.isEmpty() ? defaultGroupOf(type()) : chosen.entitlementGroup);
}

std::optional<DraftRequest> NewIndicatorForm::draft(QString& error) const
{
    // The code is trimmed before the checks, so " FREQ-5min " is checked and sent as "FREQ-5min".
    // The checks run in order code, non-empty group, then the JSON fields, and only the first
    // failure's message is returned.
    const QString code = m_code->text().trimmed();
    if (const std::optional<QString> codeError = newCodeError(code, m_versions)) {
        error = *codeError;
        return std::nullopt;
    }
    if (m_fields->groupText().isEmpty()) {
        error = i18n::text(QStringLiteral("adminIndicators.groupEmpty"));
        return std::nullopt;
    }
    const std::optional<IndicatorFields::Values> values = m_fields->read(error);
    if (!values)
        return std::nullopt;
    return DraftRequest{code, type(), tfMin(), values->params, values->prediction, values->display, values->group};
}

FormDialog* openVersionDialog(QWidget* host, net::ServiceClient& client, const DefinitionVersion& base,
                              IndicatorInstruments instruments, qint64 nowMs)
{
    QWidget* body = column(nullptr);
    body->layout()->addWidget(makeNote(
        widgets::catalogText(QStringLiteral("adminIndicators.versionText"), {{"version", base.version}}), body));
    auto* fields = new IndicatorFields(std::move(instruments), nowMs, body);
    // The time frame is set before fill so the estimate computed during fill already uses the base
    // version's time frame.
    fields->setTimeFrame(base.tfMin);
    fields->fill(base.params, base.prediction, base.display, base.entitlementGroup);
    body->layout()->addWidget(fields);
    FormDialog* dialog =
        makeDialog(host, widgets::catalogText(QStringLiteral("adminIndicators.versionTitle"), {{"code", base.code}}),
                   body, QStringLiteral("indicatorVersionDialog"));
    // base is captured by value, so the dialog keeps its own copy, while client is captured by
    // reference and has to outlive the dialog. Code, type and time frame always come from base, so
    // only the JSON parts and the group can differ in the new version.
    dialog->setSaveStep([&client, base, fields](const FormDialog::Done& done) {
        QString error;
        const std::optional<IndicatorFields::Values> values = fields->read(error);
        if (!values) {
            done(error);
            return;
        }
        const DraftRequest draft{base.code,          base.type,       base.tfMin,   values->params,
                                 values->prediction, values->display, values->group};
        // The service's answer is ignored here; this dialog shows no toast.
        postDraft(client, draft, [done](const std::optional<QString>& failure, const QJsonValue&) { done(failure); });
    });
    dialog->open();
    return dialog;
}

FormDialog* openNewIndicatorDialog(QWidget* host, net::ServiceClient& client, widgets::Toasts& toasts,
                                   std::vector<DefinitionVersion> versions, IndicatorInstruments instruments,
                                   qint64 nowMs)
{
    auto* form = new NewIndicatorForm(std::move(versions), std::move(instruments), nowMs);
    form->setObjectName(QStringLiteral("newIndicatorForm"));
    FormDialog* dialog = makeDialog(host, widgets::catalogText(QStringLiteral("adminIndicators.newIndicator")), form,
                                    QStringLiteral("newIndicatorDialog"));
    dialog->setSaveStep([&client, &toasts, form](const FormDialog::Done& done) {
        QString error;
        const std::optional<DraftRequest> draft = form->draft(error);
        if (!draft) {
            done(error);
            return;
        }
        // The toast is shown only on success and before done is called; toasts, like client, is
        // held by reference and has to outlive the dialog.
        postDraft(client, *draft, [done, &toasts](const std::optional<QString>& failure, const QJsonValue& answer) {
            if (!failure)
                toasts.show(createdText(answer));
            done(failure);
        });
    });
    dialog->open();
    return dialog;
}

QString createdText(const QJsonValue& answer)
{
    // A missing code or version yields an empty code and version 0 in the text.
    const QJsonObject created = answer.toObject();
    return i18n::text(QStringLiteral("adminIndicators.created"),
                      {{"code", created.value("code").toString()}, {"version", created.value("version").toInt()}});
}

} // namespace talvo::admin
