/*
 * Paints the heatmap for one pane geometry per call. setLayer hands the layer to the ColumnStore,
 * and setTheme picks a ramp and pixel table from a small per-thread cache. paint derives the merge
 * key from the price per device pixel and takes the colour scale from a cache keyed by layer and
 * key. It resolves row edges for each merged step, then levels every placed column before drawing.
 * The columns are then rasterised through HeatRaster, and the newest column's depth bars are drawn
 * on top. The scale is reported afterwards through a queued call. m_samples is scratch shared by
 * the scale computation and the depth bars.
 */
#include "ui/drawing/heatmap/HeatmapPainter.h"

#include "ui/drawing/heatmap/DepthBars.h"
#include "ui/widgets/DesignTokens.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace talvo::heatmap {

namespace {

// Example: a threshold of 1.5 becomes 0.9, and NaN becomes the default 0.1.
double clampedSetting(double value, double low, double high, double fallback)
{
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

} // namespace

HeatTheme heatThemeOf(const widgets::DesignTokens& tokens, bool dark, const std::array<QString, 5>& heatStops)
{
    return {dark, heatStops, tokens.up, tokens.down};
}

HeatmapPainter::HeatmapPainter()
{
    // Builds the default theme's ramp so m_ramp and m_pixels are ready before any setTheme.
    setTheme(m_theme);
}

HeatmapPainter::~HeatmapPainter()
{
    m_onHeatScale = nullptr;
}

void HeatmapPainter::setLayer(market::HeatLayer layer)
{
    if (!layer || layer->empty()) {
        m_store.clear();
        m_scaleLayer.reset();
        m_scaleKey = {};
        m_cachedScale = 0;
        m_samples = {};
        m_edges = {};
        m_drawn = {};
        m_raster.release();
        // Reporting none withdraws any scale delivered for the previous layer.
        noteScale(std::nullopt);
        return;
    }
    // The store's layer changes here, so scaleFor's layer comparison recomputes the scale on the
    // next paint.
    m_store.adopt(layer);
}

void HeatmapPainter::setSettings(const HeatSettings& settings)
{
    m_settings.threshold = clampedSetting(settings.threshold, 0, 0.9, HeatSettings{}.threshold);
    m_settings.opacity = clampedSetting(settings.opacity, 0.2, 1, HeatSettings{}.opacity);
}

void HeatmapPainter::setTheme(const HeatTheme& theme)
{
    m_theme = theme;
    // Every composition of a chart makes a painter, and the few themes in use come round again
    // and again; the ramp goes through colour texts, so the last few made are kept.
    struct MadeRamp {
        std::array<QString, 5> stops;
        bool dark = false;
        QList<QString> ramp;
        HeatPixels pixels{};
    };
    constexpr std::size_t kKeptRamps = 4;
    // Shared by every painter on this thread and keyed only by stops and darkness; new entries go
    // first, and the oldest insertion is dropped past four.
    thread_local std::vector<MadeRamp> made;
    auto found = std::find_if(made.begin(), made.end(), [&theme](const MadeRamp& ramp) {
        return ramp.stops == theme.heatStops && ramp.dark == theme.dark;
    });
    if (found == made.end()) {
        if (made.size() == kKeptRamps)
            made.pop_back();
        QList<QString> ramp = heatRamp(theme.heatStops, theme.dark);
        made.insert(made.begin(), MadeRamp{theme.heatStops, theme.dark, ramp, heatPixelsOf(ramp)});
        found = made.begin();
    }
    m_ramp = found->ramp;
    m_pixels = found->pixels;
}

double HeatmapPainter::scaleFor(const MergeKey& key)
{
    // Reused only for the same layer and a merge key equal by value, factors included.
    if (m_scaleLayer == m_store.layer() && m_scaleKey == key)
        return m_cachedScale;
    m_cachedScale = heatScaleOf(m_store, key, m_samples);
    m_scaleLayer = m_store.layer();
    m_scaleKey = key;
    return m_cachedScale;
}

const RowEdges* HeatmapPainter::edgesFor(double step, double minPrice, double maxPrice,
                                         const canvas::PaneGeometry& geometry)
{
    // One entry per distinct merged step each frame, so a linear scan suffices.
    for (const RowEdges& edges : m_edges) {
        if (edges.step == step)
            return &edges;
    }
    auto edges = rowEdgesFor(step, minPrice, maxPrice, geometry);
    if (!edges)
        return nullptr;
    // The reserve in paint keeps this push from moving entries that earlier pointers refer to.
    m_edges.push_back(std::move(*edges));
    return &m_edges.back();
}

void HeatmapPainter::paint(QPainter& painter, const canvas::PaneGeometry& geometry)
{
    if (m_store.size() == 0 || !geometry.timeScale || !(geometry.timeScale->barSpacing() > 0))
        return;
    const auto perPixel = pricePerDevicePixel(geometry);
    if (!perPixel)
        return;
    // The key is rebuilt every frame; an unchanged zoom gives an equal key and the cached scale.
    const MergeKey key = mergeKeyFor(m_store.steps(), *perPixel);
    const double scale = scaleFor(key);
    const double top = geometry.valueOfY(0);
    const double bottom = geometry.valueOfY(geometry.height());
    const double minPrice = std::min(top, bottom);
    const double maxPrice = std::max(top, bottom);
    // Edges depend on the geometry, so they are rebuilt each frame.
    m_edges.clear();
    // The edge lists must not move while columns point at them.
    m_edges.reserve(m_store.steps().size());

    const std::size_t newestIndex = m_store.size() - 1;
    const market::HeatColumn& newest = m_store.column(newestIndex);
    const MergedColumn* newestMerged = nullptr;
    const RowEdges* newestEdges = nullptr;
    // The newest column's edges are resolved first, so their failure returns before anything is
    // drawn.
    if (hasRows(newest)) {
        newestMerged = &m_store.merged(newestIndex, key.factorOf(newest.step)).merged();
        newestEdges = edgesFor(newestMerged->step, minPrice, maxPrice, geometry);
        if (!newestEdges)
            return;
    }

    // Every column is placed before anything is drawn: a failed conversion leaves the frame empty.
    const ColumnPlacement placement = scale > 0 ? placeColumns(*m_store.layer(), geometry) : ColumnPlacement{};
    if (!collectColumns(placement, geometry, key, scale, minPrice, maxPrice))
        return;

    painter.save();
    // Set between save and restore, so it covers both the heat pixels and the depth bars.
    if (m_settings.opacity < 1)
        painter.setOpacity(m_settings.opacity);
    rasterise(painter, geometry, placement);
    if (newestMerged) {
        const QSize bitmap = geometry.bitmapSize();
        paintDepthBars(painter, *newestMerged, *newestEdges,
                       {m_theme.up, m_theme.down, geometry.horizontalPixelRatio, bitmap.width(), bitmap.height()},
                       m_samples);
    }
    painter.restore();
    // A scale of 0 is reported as none.
    noteScale(scale > 0 ? std::optional<double>(scale) : std::nullopt);
}

bool HeatmapPainter::collectColumns(const ColumnPlacement& placement, const canvas::PaneGeometry& geometry,
                                    const MergeKey& key, double scale, double minPrice, double maxPrice)
{
    // m_drawn and m_slots stay parallel: entry i is drawn in slot m_slots[i].
    m_drawn.clear();
    m_slots.clear();
    for (const PlacedColumn& placed : placement.columns) {
        const market::HeatColumn& column = m_store.column(placed.index);
        if (!hasRows(column))
            continue;
        LevelledColumn& levelled = m_store.merged(placed.index, key.factorOf(column.step));
        const MergedColumn& merged = levelled.merged();
        const RowEdges* edges = edgesFor(merged.step, minPrice, maxPrice, geometry);
        if (!edges)
            return false;
        // Levels are cached inside the LevelledColumn, keyed by scale, threshold and value factor.
        const auto& levels = levelled.levels(scale, m_settings.threshold, key.valueFactorOf(merged.step));
        // Pointers into the store's versions and m_edges, valid for this frame.
        m_drawn.push_back({&merged, &levels, edges});
        m_slots.push_back(placed.slot);
    }
    return true;
}

void HeatmapPainter::rasterise(QPainter& painter, const canvas::PaneGeometry& geometry,
                               const ColumnPlacement& placement)
{
    const QSize bitmap = geometry.bitmapSize();
    if (m_drawn.empty() || !m_raster.prepare(bitmap.width(), bitmap.height()))
        return;
    // Slot i covers the device columns from origin + i × slot width to the next slot's start.
    const auto edgeOf = [&placement](int slot) {
        return int(std::lround(placement.origin + slot * placement.slotWidth));
    };
    // Consecutive drawn columns in the same slot form one group and are laid out together by
    // SlotRows.
    for (std::size_t begin = 0; begin < m_drawn.size();) {
        std::size_t end = begin + 1;
        while (end < m_drawn.size() && m_slots[end] == m_slots[begin])
            ++end;
        m_slotRows.add(m_raster, edgeOf(m_slots[begin]), edgeOf(m_slots[begin] + 1),
                       std::span<const DrawnColumn>(m_drawn).subspan(begin, end - begin), m_pixels, bitmap.height());
        begin = end;
    }
    m_raster.paint();
    const QRect dirty = m_raster.dirty();
    if (!dirty.isEmpty())
        painter.drawImage(dirty.topLeft(), m_raster.image(), dirty);
}

void HeatmapPainter::noteScale(std::optional<double> scale)
{
    m_scale = scale;
    // Nothing is queued when the value equals the delivered one or a delivery is already pending;
    // the pending call reads the latest m_scale.
    if (m_scale == m_delivered || m_deliveryPending)
        return;
    m_deliveryPending = true;
    // The page hears of the scale once the drawing that measured it has finished.
    QMetaObject::invokeMethod(
        m_deliveries.get(), [this] { deliverScale(); }, Qt::QueuedConnection);
}

void HeatmapPainter::deliverScale()
{
    // Cleared first, so a noteScale triggered from the callback can queue another delivery.
    m_deliveryPending = false;
    // The value may have returned to the delivered one before the call ran, e.g. 5, then none,
    // then 5, and then nothing is reported.
    if (m_scale == m_delivered)
        return;
    m_delivered = m_scale;
    if (m_onHeatScale)
        m_onHeatScale(m_scale);
}

} // namespace talvo::heatmap
