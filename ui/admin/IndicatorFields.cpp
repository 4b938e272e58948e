/*
 * Lays out the three JSON editors, the group line and the space estimate in one column, and keeps
 * two pieces of state for the dialogs: the edited mark, set by the first user edit and cleared by
 * fill, and the estimate, recomputed from the time frame and the prediction text whenever either
 * changes. read collects the values for a draft and stops at the first JSON field that does not
 * parse.
 */
#include "ui/admin/IndicatorFields.h"

#include "ui/admin/AdminControls.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/LabelledField.h"
#include "ui/widgets/StyleSheet.h"

#include <QCompleter>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <utility>

namespace talvo::admin {

IndicatorFields::IndicatorFields(IndicatorInstruments instruments, qint64 nowMs, QWidget* parent)
    : QWidget(parent)
    , m_instruments(std::move(instruments))
    , m_nowMs(nowMs)
    , m_params(new JsonField(widgets::catalogText(QStringLiteral("adminIndicators.params")), kParamsRows))
    , m_prediction(new JsonField(widgets::catalogText(QStringLiteral("adminIndicators.prediction")), kPredictionRows))
    , m_display(new JsonField(widgets::catalogText(QStringLiteral("adminIndicators.display")), kDisplayRows))
    , m_group(new QLineEdit)
    , m_estimate(new SpaceEstimateBox)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(widgets::metrics::kSpace12Px);
    m_params->setObjectName(QStringLiteral("paramsField"));
    m_prediction->setObjectName(QStringLiteral("predictionField"));
    m_display->setObjectName(QStringLiteral("displayField"));
    m_display->setHint(widgets::catalogText(QStringLiteral("adminIndicators.displayHint")));
    // Heights are given in rows, e.g. the parameters editor is 8 rows of JsonField::kRowHeightPx
    // plus the frame.
    const std::pair<JsonField*, int> sized[] = {
        {m_params, kParamsRows}, {m_prediction, kPredictionRows}, {m_display, kDisplayRows}};
    for (const auto& [field, rows] : sized) {
        // Each keeps its own height instead of sharing the dialog's spare room.
        field->editor()->setFixedHeight(rows * JsonField::kRowHeightPx + JsonField::kFramePx);
        field->setParent(this);
        column->addWidget(field);
        connect(field, &JsonField::edited, this, &IndicatorFields::markEdited);
    }
    // Only the prediction feeds the estimate, so only its edits recompute it.
    connect(m_prediction, &JsonField::edited, this, &IndicatorFields::refreshEstimate);

    m_group->setObjectName(QStringLiteral("groupField"));
    m_group->setProperty("mono", true);
    m_group->setFont(widgets::monoFont());
    m_group->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhPreferLatin);
    // Unfiltered popup completion lists both suggestions whatever has been typed, while any other
    // group can still be entered by hand.
    auto* suggestions = new QCompleter(QStringList{QStringLiteral("basic"), QStringLiteral("fractal")}, m_group);
    suggestions->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_group->setCompleter(suggestions);
    auto* group =
        new widgets::LabelledField(widgets::catalogText(QStringLiteral("adminIndicators.group")), m_group, this);
    group->setHint(widgets::catalogText(QStringLiteral("adminIndicators.groupHint")));
    column->addWidget(group);
    // textEdited fires for typing only, not for setText in fill, so filling the group does not
    // mark the fields edited.
    connect(m_group, &QLineEdit::textEdited, this, &IndicatorFields::markEdited);

    m_estimate->setParent(this);
    column->addWidget(m_estimate);
    column->addStretch(1);
}

void IndicatorFields::fill(const QJsonObject& params, const QJsonObject& prediction, const QJsonObject& display,
                           const QString& group)
{
    m_params->setValue(params);
    m_prediction->setValue(prediction);
    m_display->setValue(display);
    m_group->setText(group);
    // The mark is cleared after the values are set, and editedChanged(false) is emitted only when
    // the mark actually changes.
    const bool was = m_edited;
    m_edited = false;
    refreshEstimate();
    if (was)
        emit editedChanged(false);
}

void IndicatorFields::setTimeFrame(int tfMin)
{
    // Until this is called the time frame is 0; the estimate follows each change.
    m_tfMin = tfMin;
    refreshEstimate();
}

std::optional<IndicatorFields::Values> IndicatorFields::read(QString& error) const
{
    Values values;
    const struct {
        JsonField* field;
        QJsonValue* into;
    } fields[] = {{m_params, &values.params}, {m_prediction, &values.prediction}, {m_display, &values.display}};
    // The parts are read in the order params, prediction, display, so with two invalid fields only
    // the params error is reported. The group is not checked here.
    for (const auto& each : fields) {
        const JsonField::Read read = each.field->read();
        if (!read.value) {
            error = read.error;
            return std::nullopt;
        }
        *each.into = *read.value;
    }
    values.group = groupText();
    return values;
}

QString IndicatorFields::groupText() const
{
    return m_group->text().trimmed();
}

void IndicatorFields::markEdited()
{
    // Only the first edit after a fill emits, so listeners see one true per run of edits.
    if (m_edited)
        return;
    m_edited = true;
    emit editedChanged(true);
}

void IndicatorFields::refreshEstimate()
{
    // The text is parsed directly so the estimate follows what is typed; when it does not parse, a
    // null prediction is passed rather than the last good one.
    const JsonRead typed = readJson(m_prediction->text());
    const QJsonValue prediction = typed.value ? *typed.value : QJsonValue();
    const SpaceEstimate estimate = activationEstimate(m_tfMin, prediction, m_instruments, m_nowMs);
    m_estimate->setEstimate(estimate, definitionExplanation(estimate));
}

} // namespace talvo::admin
