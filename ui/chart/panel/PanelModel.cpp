/*
 * Derives the model's views (visible codes, group members, value texts) and carries out the
 * panel's edits. Outside inputs enter through updateModel. The panel's own edits go through
 * changeSettings or setCodesVisible to publish, which shows the new settings at once and sends
 * them on as settingsChanged. Both paths emit modelChanged, and emit visibleCodesChanged only when
 * the visible set differs. A group's open state lives in the prefs store, whose changed signal
 * also emits modelChanged.
 */
#include "ui/chart/panel/PanelModel.h"

#include "ui/i18n/Localisation.h"
#include "ui/i18n/Numbers.h"
#include "ui/indicators/IndicatorGroups.h"

namespace talvo::panel {

using indicators::ChartIndicator;
using indicators::ChartSettings;

QSet<QString> PanelModel::visibleCodes() const
{
    QSet<QString> codes;
    for (const ChartIndicator& indicator : indicators) {
        if (isVisible(indicator.code))
            codes.insert(indicator.code);
    }
    return codes;
}

QList<ChartIndicator> PanelModel::ofGroup(indicators::IndicatorGroup group) const
{
    QList<ChartIndicator> members;
    for (const ChartIndicator& indicator : indicators) {
        if (indicator.group == group)
            members << indicator;
    }
    return members;
}

QString groupTitle(indicators::IndicatorGroup group)
{
    const indicators::GroupRecord& record = indicators::groupRecord(group);
    return i18n::text(record.nameKey) + QLatin1Char(' ') + record.code;
}

QString indicatorNumber(const ChartIndicator& indicator, double value)
{
    // Bounded indicators always get 1 decimal, whatever their precision.
    return i18n::localNumber(value, indicator.bounded ? 1 : indicator.precision);
}

QString panelValueText(const ChartIndicator& indicator, std::optional<double> value)
{
    return value ? indicatorNumber(indicator, *value) : QStringLiteral("—");
}

PanelEditor::PanelEditor(ChartPrefsStore& prefs, QObject* parent)
    : QObject(parent)
    , m_prefs(prefs)
{
    // Prefs changes, such as those from toggleGroupOpen, reach the panel as modelChanged without
    // touching the model.
    connect(&m_prefs, &ChartPrefsStore::changed, this, &PanelEditor::modelChanged);
}

void PanelEditor::updateModel(const std::function<void(PanelModel&)>& change)
{
    // The page hands the same inputs over again often (its settings after the panel's own edit,
    // the indicators after every store change): nothing to show again then.
    PanelModel next = m_model;
    // The change is applied to a copy, so an unchanged result can be dropped without sending any
    // signal.
    change(next);
    if (next == m_model)
        return;
    const QSet<QString> before = m_model.visibleCodes();
    m_model = std::move(next);
    emit modelChanged();
    if (const QSet<QString> after = m_model.visibleCodes(); after != before)
        emit visibleCodesChanged(after);
}

void PanelEditor::setCodesVisible(const QStringList& codes, bool visible)
{
    if (codes.isEmpty())
        return;
    const ChartSettings next = indicators::withVisibility(m_model.settings, codes, visible, m_model.tf);
    // This is emitted before publish, even when the settings already have this visibility.
    emit visibilityChanged(codes, visible);
    publish(next);
}

void PanelEditor::toggleCode(const QString& code)
{
    setCodesVisible({code}, !m_model.isVisible(code));
}

void PanelEditor::changeSettings(const std::function<void(ChartSettings&)>& change)
{
    ChartSettings next = m_model.settings;
    change(next);
    publish(next);
}

void PanelEditor::setFutureBand(indicators::FutureBand band)
{
    // The same band returns early, so neither futureBandChanged nor a settings change is sent.
    if (band == m_model.settings.futureBand)
        return;
    emit futureBandChanged(band);
    changeSettings([band](ChartSettings& s) { s.futureBand = band; });
}

void PanelEditor::toggleGroupOpen(const QString& groupId)
{
    m_prefs.setOpen(groupId, !m_prefs.isOpen(groupId));
}

void PanelEditor::publish(const ChartSettings& next)
{
    if (next == m_model.settings)
        return;
    // Shown at once; the page's store hands the same settings back (or the service's after a
    // conflict) through updateModel.
    const QSet<QString> before = m_model.visibleCodes();
    // When the page later hands back the same settings, updateModel finds no difference and emits
    // nothing.
    m_model.settings = next;
    emit settingsChanged(next);
    emit modelChanged();
    if (const QSet<QString> after = m_model.visibleCodes(); after != before)
        emit visibleCodesChanged(after);
}

} // namespace talvo::panel
