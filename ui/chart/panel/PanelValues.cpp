/*
 * Derives the panel's read-outs from the chart store. lastValues copies each indicator series'
 * optional last value by code. forwardErrorsInView looks at each chart indicator that has a
 * forward spec, forward state and a line in the store, and asks the forward-error helpers for the
 * mean absolute error of each chosen lead over the given seconds range.
 */
#include "ui/chart/panel/PanelValues.h"

namespace talvo::panel {

QHash<QString, double> lastValues(const market::ChartStore& store)
{
    QHash<QString, double> values;
    // Walks the store's ind map. A series with no last value is skipped, so a missing code means
    // "no value" rather than zero.
    for (const auto& [code, series] : store.ind) {
        if (series.last)
            values.insert(code, *series.last);
    }
    return values;
}

QHash<QString, std::vector<indicators::LeadError>>
forwardErrorsInView(const market::ChartStore& store, const QList<indicators::ChartIndicator>& indicators,
                    const indicators::ForwardPrefs& prefs, const indicators::ForwardAccess& access,
                    const market::SecondsRange& range)
{
    QHash<QString, std::vector<indicators::LeadError>> errors;
    // Without analysis access, or with no forward state in the store, the result is an empty map
    // rather than zeros per code.
    if (!access.analysis || !store.fwd)
        return errors;
    for (const indicators::ChartIndicator& indicator : indicators) {
        const std::optional<indicators::ForwardSpec> codeSpec = indicators::forwardSpec(indicator.code);
        const auto state = store.fwd->find(indicator.code);
        const auto line = store.ind.find(indicator.code);
        // An indicator that lacks any of the three is simply absent from the result.
        if (!codeSpec || state == store.fwd->end() || line == store.ind.end())
            continue;
        const QList<int> asked =
            indicators::leadsToAsk(*codeSpec, indicators::chosenLeads(prefs, indicator.code, *codeSpec));
        // The QList from leadsToAsk is copied into a std::vector to be passed as the leads
        // argument.
        const std::vector<int> leads(asked.begin(), asked.end());
        errors.insert(indicator.code,
                      indicators::meanAbsErrorsInView(state->second.lines, leads, line->second.line, range.from,
                                                      range.to, state->second.finalTime, *codeSpec, state->second.at));
    }
    return errors;
}

} // namespace talvo::panel
