/*
 * Reads and writes chart views per time frame as one JSON object in the local store, keyed by the
 * time frame's text. Each write reads the whole object, changes one entry and writes it all back,
 * so entries for other time frames survive. Values are clamped against the time frame's default
 * both when read and when saved.
 */
#include "ui/drawing/view/SavedChartViews.h"

#include <QJsonObject>

#include <cmath>
#include <limits>

namespace talvo::view {
namespace {

const QString kBarSpacing = QStringLiteral("barSpacing");
const QString kFutureBars = QStringLiteral("futureBars");
const QString kMargin = QStringLiteral("margin");

// A member counts only when it is a finite number; anything else reads as missing.
double member(const QJsonObject& entry, const QString& name)
{
    const QJsonValue value = entry.value(name);
    // An infinite value reads as missing, just like a string or an absent key.
    return value.isDouble() && std::isfinite(value.toDouble()) ? value.toDouble()
                                                               : std::numeric_limits<double>::quiet_NaN();
}

// A stored value that is not an object (corrupt, or from elsewhere) reads as no saved views.
QJsonObject storedViews(const core::LocalStore& store)
{
    return store.json(kChartViewsKey, QJsonObject()).toObject();
}

} // namespace

SavedChartViews::SavedChartViews(core::LocalStore& store)
    : m_store(store)
{
}

std::optional<ChartView> SavedChartViews::saved(market::TimeFrame tf) const
{
    const QJsonObject views = storedViews(m_store);
    const QString key = market::timeFrameText(tf);
    // An entry that is present but not an object reads as an empty object, so all three members
    // come out missing; only an absent key gives none.
    if (!views.contains(key))
        return std::nullopt;
    const QJsonObject entry = views.value(key).toObject();
    const ChartView read{member(entry, kBarSpacing), member(entry, kFutureBars), member(entry, kMargin)};
    return clampedView(read, defaultView(tf));
}

ChartView SavedChartViews::viewOrDefault(market::TimeFrame tf) const
{
    return saved(tf).value_or(defaultView(tf));
}

bool SavedChartViews::save(market::TimeFrame tf, const ChartView& view)
{
    const ChartView clamped = clampedView(view, defaultView(tf));
    // Other entries, including keys that are not known time frames, are written back unchanged.
    QJsonObject views = storedViews(m_store);
    views.insert(
        market::timeFrameText(tf),
        QJsonObject{{kBarSpacing, clamped.barSpacing}, {kFutureBars, clamped.futureBars}, {kMargin, clamped.margin}});
    return m_store.setJson(kChartViewsKey, views);
}

void SavedChartViews::reset(market::TimeFrame tf)
{
    QJsonObject views = storedViews(m_store);
    // Nothing is written when there is no entry to remove.
    if (!views.contains(market::timeFrameText(tf)))
        return;
    views.remove(market::timeFrameText(tf));
    m_store.setJson(kChartViewsKey, views);
}

void SavedChartViews::resetAll()
{
    // Replaces the whole object, including entries whose key is not a known time frame.
    m_store.setJson(kChartViewsKey, QJsonObject());
}

QList<market::TimeFrame> SavedChartViews::savedTimeFrames() const
{
    const QJsonObject views = storedViews(m_store);
    QList<market::TimeFrame> saved;
    // Stored keys that match no entry of kTimeFrames are not reported.
    for (const market::TimeFrame tf : market::kTimeFrames) {
        if (views.contains(market::timeFrameText(tf)))
            saved.append(tf);
    }
    return saved;
}

} // namespace talvo::view
