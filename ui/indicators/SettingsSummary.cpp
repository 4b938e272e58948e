/*
 * Counts how a chart-settings row differs from a base and turns the counts into one line of text.
 * summarizeChanges has two ways to count. With a catalog, it asks isVisible for each definition on
 * the row's time frame. Without one, it compares the raw shown maps. changedFields adds the other
 * fields that differ. summaryText then joins the localised parts and lists field labels in
 * comparedFields order.
 */
#include "ui/indicators/SettingsSummary.h"

#include "ui/i18n/Localisation.h"
#include "ui/market/Instrument.h"

#include <QSet>

namespace talvo::indicators {

SettingsSummary summarizeChanges(const ChartSettings& settings, market::TimeFrame tf,
                                 const std::optional<std::vector<market::IndicatorDefinition>>& catalog,
                                 const ChartSettings& base)
{
    SettingsSummary summary;
    if (catalog) {
        for (const market::IndicatorDefinition& definition : *catalog) {
            const bool now = isVisible(settings, definition.code, tf);
            // Only a change in effective visibility counts; an indicator visible in both, for
            // whatever reason, adds nothing.
            if (now != isVisible(base, definition.code, tf))
                (now ? summary.switchedOn : summary.switchedOff) += 1;
        }
    } else {
        // The union of the codes in both maps, so an entry found on only one side is still
        // compared.
        QSet<QString> codes(settings.shown.keyBegin(), settings.shown.keyEnd());
        for (auto it = base.shown.cbegin(); it != base.shown.cend(); ++it)
            codes.insert(it.key());
        for (const QString& code : codes) {
            const std::optional<bool> mine =
                settings.shown.contains(code) ? std::optional(settings.shown.value(code)) : std::nullopt;
            const std::optional<bool> theirs =
                base.shown.contains(code) ? std::optional(base.shown.value(code)) : std::nullopt;
            // Both missing, or both holding the same flag, is no change.
            if (mine == theirs)
                continue;
            // When the row has an entry, its flag decides. When only the base has one, the row
            // counts as on unless the base had it on. So base true with the row missing counts as
            // switched off, and base false counts as switched on.
            const bool on = mine ? *mine : theirs != true;
            (on ? summary.switchedOn : summary.switchedOff) += 1;
        }
    }
    summary.changedFields = changedFields(settings, base);
    return summary;
}

QString summaryText(const SettingsSummary& summary, bool againstGeneral)
{
    QStringList parts;
    if (summary.switchedOn > 0)
        parts << i18n::plural(QStringLiteral("chartSettings.on"), summary.switchedOn);
    if (summary.switchedOff > 0)
        parts << i18n::plural(QStringLiteral("chartSettings.off"), summary.switchedOff);
    if (!summary.changedFields.isEmpty()) {
        QStringList labels;
        // Walks comparedFields rather than changedFields, so labels follow the fixed field order.
        for (const ComparedField& field : comparedFields()) {
            if (summary.changedFields.contains(field.field))
                labels << i18n::text(field.labelKey);
        }
        parts << i18n::text(QStringLiteral("chartSettings.changed"), {{"list", labels.join(QStringLiteral(", "))}});
    }
    // With nothing switched and no field changed, the text says the row matches, naming the
    // general settings when compared against them.
    if (parts.isEmpty())
        return i18n::text(againstGeneral ? QStringLiteral("chartSettings.sameAsGeneral")
                                         : QStringLiteral("chartSettings.same"));
    return parts.join(QStringLiteral(" · "));
}

} // namespace talvo::indicators
