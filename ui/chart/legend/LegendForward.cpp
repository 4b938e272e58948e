/*
 * Builds the text of the focused forward line's legend row and a small widget that paints an
 * indicator's line sample. `forwardRowText` finds the focused code in the catalog, names it with
 * "+k", then reads the forward value from the store's forward map by code and lead. It appends the
 * error when known and the lead caption when the code has a forward spec. `SampleMark` keeps its
 * own copy of the indicator and repaints only when it changes.
 */
#include "ui/chart/legend/LegendForward.h"

#include "ui/chart/legend/LegendItem.h"
#include "ui/chart/legend/LegendValues.h"
#include "ui/i18n/Durations.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/Numbers.h"
#include "ui/indicators/ForwardLeads.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace talvo::legend {

namespace {

// Formats the magnitude and prefixes a minus sign or a plus, so a value of −1.2 gets "−" before
// the formatted 1.2 and zero gets "+".
QString signedNumber(double value, const indicators::ChartIndicator& indicator)
{
    const QString magnitude = indicatorNumber(std::abs(value), indicator);
    return (value < 0 ? QStringLiteral("−") : QStringLiteral("+")) + magnitude;
}

} // namespace

std::optional<ForwardRowText> forwardRowText(const LegendState& state)
{
    if (!state.forwardFocus)
        return std::nullopt;
    const ForwardFocus& focus = *state.forwardFocus;
    const auto indicator = std::find_if(state.catalog.begin(), state.catalog.end(),
                                        [&](const auto& item) { return item.code == focus.code; });
    if (indicator == state.catalog.end())
        return std::nullopt;
    ForwardRowText text;
    text.name = indicator->name + QStringLiteral(" +") + QString::number(focus.k);
    std::optional<double> value;
    // A missing store, forward map, code, lead or an empty line leaves `value` empty;
    // `indicatorNumber` still formats the row.
    if (state.store && state.store->fwd) {
        const auto forward = state.store->fwd->find(focus.code);
        if (forward != state.store->fwd->end()) {
            const auto line = forward->second.lines.find(focus.k);
            if (line != forward->second.lines.end() && !line->second.empty()) {
                // While hovering, the value at the hovered time; otherwise the line's last point.
                value = state.hover ? valueAt(line->second, state.hover->timeSec)
                                    : std::optional<double>(line->second.back().value);
            }
        }
    }
    text.value = QStringLiteral("· ") + indicatorNumber(value, *indicator);
    // The error part is added only when an error exists and is finite, so NaN or infinity adds
    // nothing.
    if (focus.error && std::isfinite(*focus.error)) {
        text.value +=
            QStringLiteral(" · ") + i18n::text(QStringLiteral("fwd.error"),
                                               {{QStringLiteral("value"), signedNumber(*focus.error, *indicator)}});
    }
    // Codes without a forward spec get no caption, and the field stays empty.
    if (const auto codeSpec = indicators::forwardSpec(focus.code)) {
        const indicators::LeadCaption caption = indicators::leadCaption(focus.k, *codeSpec, focus.at);
        QVariantHash values;
        // The "time" value is filled only when the caption has minutes; a caption key without it
        // gets an empty hash.
        if (caption.timeMinutes)
            values.insert(QStringLiteral("time"), i18n::durationText(*caption.timeMinutes, i18n::DurationForm::By));
        text.caption = QStringLiteral("(") + i18n::text(caption.key, values) + QStringLiteral(")");
    }
    return text;
}

SampleMark::SampleMark(const indicators::ChartIndicator& indicator, QWidget* parent)
    : QWidget(parent)
    , m_indicator(indicator)
{
}

void SampleMark::setIndicator(const indicators::ChartIndicator& indicator)
{
    // An equal indicator causes no repaint.
    if (indicator == m_indicator)
        return;
    m_indicator = indicator;
    update();
}

QSize SampleMark::sizeHint() const
{
    return {kLegendSampleWidthPx + 2, 12};
}

void SampleMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    indicators::ChartIndicator line = m_indicator;
    // Clearing both band colours makes `showsBandSample` false, so the mark always draws a plain
    // line sample, even for channels.
    line.upper.reset();
    line.lower.reset();
    // Starts at x = 1, which with the extra 2 px in `sizeHint` leaves a 1 px margin on each side.
    paintLegendSample(painter, 1, height() / 2.0, line);
}

} // namespace talvo::legend
