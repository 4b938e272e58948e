/*
 * Runs a canvas chart inside a host widget. A composition (panes, indicators, decimals) and a
 * theme become a canvas with candle, volume and hidden future series, indicator lines and attached
 * backdrop, overlay and forward-line primitives. Later inputs such as data, the forming bar,
 * visibility, focus, marks, heat and view are fed to what was built. Most setters compare with the
 * stored value and return early when nothing changed, and they keep their input even without a
 * canvas so a later build picks it up. compositionKey decides whether a new composition needs
 * destroyChart plus buildChart or only a dash restyle. Canvas signals are passed on, and an event
 * filter on the canvas handles resizes and pointer events.
 */
#include "ui/drawing/ChartController.h"

#include "ui/drawing/ScenePrimitives.h"
#include "ui/drawing/view/ExchangeTimeRow.h"
#include "ui/drawing/view/ViewMechanics.h"
#include "ui/drawing/view/ZoneTimeLabels.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/Numbers.h"
#include "ui/indicators/ForwardLeads.h"
#include "ui/indicators/OscLayout.h"

#include <QEvent>
#include <QMouseEvent>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace talvo::drawing {

namespace {

// The volume overlay keeps to the bottom 12% of the price pane.
constexpr double kVolumeTopMargin = 0.88;
constexpr double kBoundedTopMargin = 0.08;
constexpr double kBoundedBottomMargin = 0.06;
// The starting bar spacing, and the limits the time scale keeps zooming within.
constexpr double kInitialBarSpacing = 6;
constexpr double kMinBarSpacing = 0.5;
constexpr double kMaxBarSpacing = 60;
// The zoom button's distance from the top and right edges of the plot.
constexpr int kZoomButtonMarginPx = 6;

QString colourKey(const QColor& colour)
{
    // HexArgb includes alpha, so colours that differ only in opacity give different keys and force
    // a rebuild.
    return colour.name(QColor::HexArgb);
}

} // namespace

ChartController::ChartController(QWidget* host, core::Timers& timers, ChartCallbacks callbacks)
    : QObject(host)
    , m_host(host)
    , m_timers(timers)
    , m_callbacks(std::move(callbacks))
    , m_hoverGrace(timers,
                   [this](const std::optional<QString>& key) {
                       // The owner is told only while a callback is set; the destructor empties
                       // the callbacks first.
                       if (m_callbacks.onFocusLine)
                           m_callbacks.onFocusLine(key);
                   })
    , m_fitter(
          timers, [this] { fitNow(); }, [this] { reportLayout(); })
    , m_userMoves(timers)
{
    // A margin-free vertical layout is added only when the host has none, so the canvas and then
    // the exchange strip stack top to bottom.
    if (!host->layout()) {
        auto* layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
}

ChartController::~ChartController()
{
    // The owner may be half gone already; nothing is reported while the chart is taken down.
    m_callbacks = {};
    destroyChart();
}

QString ChartController::compositionKey(const ChartComposition& composition) const
{
    // Example: theme "dark", 2 decimals, pane main with stretch 3 and indicator rsi on pane sub
    // give "dark|2|main=3|rsi@sub/#ffaabbcc//". Dashes are not part of the key, which is why
    // setComposition can restyle them in place.
    QStringList parts{m_themeKey, QString::number(composition.priceDecimals)};
    for (const indicators::PaneSpec& pane : composition.panes)
        parts << pane.id + u'=' + QString::number(pane.stretch);
    for (const indicators::ChartIndicator& item : composition.catalog) {
        parts << item.code + u'@' + item.pane + u'/' + colourKey(item.colour) + u'/' +
                     (item.upper ? colourKey(*item.upper) : QString()) + u'/' +
                     (item.lower ? colourKey(*item.lower) : QString());
    }
    return parts.join(u'|');
}

void ChartController::setTheme(const ChartTheme& theme, const QString& themeKey)
{
    // Without a canvas the same key still rebuilds, so the first theme can bring about the first
    // build.
    if (m_canvas && themeKey == m_themeKey)
        return;
    m_theme = theme;
    m_themeKey = themeKey;
    m_scene.theme = theme;
    rebuild();
}

void ChartController::setComposition(const ChartComposition& composition)
{
    // The first composition always rebuilds.
    const bool rebuildNeeded = !m_composition || compositionKey(composition) != m_builtKey;
    const ChartComposition previous = m_composition.value_or(ChartComposition{});
    m_composition = composition;
    // With no canvas, rebuild is tried again; it builds only once theme, composition and host all
    // exist.
    if (rebuildNeeded || !m_canvas) {
        rebuild();
        return;
    }
    // Only the dashes can differ here: restyle in place.
    for (auto& lines : m_indicators) {
        // Indicators are matched by code; equal keys mean the catalog holds the same codes.
        const auto found = std::find_if(composition.catalog.begin(), composition.catalog.end(),
                                        [&](const auto& item) { return item.code == lines->indicator().code; });
        if (found != composition.catalog.end() && found->dash != lines->indicator().dash)
            lines->setDash(found->dash);
    }
    rebuildForwardLines();
}

void ChartController::setVisibility(const ChartVisibility& visibility)
{
    if (visibility == m_visibility)
        return;
    m_visibility = visibility;
    m_scene.showFuture = visibility.showFuture;
    recomputeVisibility();
}

void ChartController::setLineOptions(const LineOptions& options)
{
    if (options == m_lineOptions)
        return;
    const bool boldChanged = options.boldLines != m_lineOptions.boldLines;
    m_lineOptions = options;
    // Options are stored before this check so they are kept while no chart exists.
    if (!m_canvas)
        return;
    applyValueLabels();
    applyGuides();
    // Only the bold setting changes emphasis and the forward lines' look.
    if (boldChanged) {
        applyEmphasis();
        applyForwardLook();
    }
}

void ChartController::setFocus(const std::optional<QString>& code)
{
    if (code == m_focus)
        return;
    m_focus = code;
    m_scene.focus = code;
    applyEmphasis();
    applyForwardLook();
    redrawPrimitives();
}

void ChartController::setTimeFrame(qint64 tfSec)
{
    // A time frame of zero or less is raised to 1 second.
    m_scene.tfSec = std::max<qint64>(1, tfSec);
    rebuildMarkers();
}

void ChartController::setStore(const market::ChartStore* store, std::vector<qint64> futureTimes)
{
    m_store = store;
    m_futureTimes = std::move(futureTimes);
    // Cleared so the history need is reported afresh for the new store.
    m_needHistoryReported = false;
    applyData();
}

void ChartController::setForming(const std::optional<market::FormingBar>& forming)
{
    m_forming = forming;
    applyForming();
}

void ChartController::setSceneMarks(const SceneMarks& marks)
{
    // Given again on every data report; an unchanged set must not repaint every pane.
    if (marks.closures == m_scene.closures && marks.replay == m_scene.replay && marks.edgeSec == m_scene.edgeSec)
        return;
    m_scene.closures = marks.closures;
    m_scene.replay = marks.replay;
    m_scene.edgeSec = marks.edgeSec;
    redrawPrimitives();
}

void ChartController::setHeat(const HeatInputs& heat)
{
    m_heat = heat;
    // The heat is kept so attachPrimitives can apply it when a painter is created at the next
    // build.
    if (!m_heatmapPainter)
        return;
    m_heatmapPainter->setLayer(heat.layer);
    m_heatmapPainter->setSettings({heat.threshold, heat.opacity});
    redrawPrimitives();
}

void ChartController::setForward(const market::ForwardWants& wants, const QString& changeKey)
{
    m_forwardWants = wants;
    // A repeated change key skips the rebuild only while forward lines exist; wants are stored
    // either way.
    if (changeKey == m_forwardKey && !m_scene.forwardLines.empty())
        return;
    m_forwardKey = changeKey;
    rebuildForwardLines();
}

void ChartController::setForwardFocus(const std::optional<QString>& lineKey)
{
    if (lineKey == m_scene.focusedForwardKey)
        return;
    m_scene.focusedForwardKey = lineKey;
    applyForwardLook();
    redrawPrimitives();
}

void ChartController::setPaneAsk(const PaneAsk& ask)
{
    if (ask == m_paneAsk)
        return;
    m_paneAsk = ask;
    // The ask is kept without a canvas, and the fitter is told only when one exists.
    if (m_canvas)
        m_fitter.onPaneAskChanged(ask);
}

void ChartController::setView(const ViewInputs& inputs)
{
    m_viewInputs = inputs;
    // The inputs are always stored, but the view is applied only when the adoption accepts this
    // key and view.
    if (m_adoption.adopt(inputs.viewKey, inputs.view))
        applyView();
}

void ChartController::setTimeZone(const QString& ianaName)
{
    if (ianaName == m_timeZone)
        return;
    m_timeZone = ianaName;
    // Without a canvas, buildChart installs a formatter from the stored zone.
    if (m_canvas)
        m_canvas->setTimeLabelFormatter(std::make_shared<view::ZoneTimeLabels>(m_timeZone));
}

void ChartController::setExchangeZone(const std::optional<QString>& ianaName)
{
    if (ianaName == m_exchangeZone)
        return;
    m_exchangeZone = ianaName;
    updateExchangeRow();
}

void ChartController::rebuild()
{
    destroyChart();
    if (m_theme && m_composition && m_host)
        buildChart();
}

void ChartController::destroyChart()
{
    // Per-build state is dropped first; the heatmap painter is shared, so its heat-scale callback
    // is detached before the controller lets go of it.
    m_hoverGrace.clear();
    m_indicators.clear();
    m_ownerOfSeries.clear();
    m_hoverLists.clear();
    m_guideHosts.clear();
    m_primitives.clear();
    m_priceBackdrop.reset();
    if (m_heatmapPainter)
        m_heatmapPainter->setOnHeatScale({});
    m_heatmapPainter.reset();
    m_candles = nullptr;
    m_volume = nullptr;
    m_futureSeries = nullptr;
    m_scene.candles = nullptr;
    m_stripped.clear();
    m_paneLayout = {};
    m_boxes.clear();
    m_builtKey.clear();
    // Deleting a null pointer does nothing, so this holds when no strip was built.
    delete m_exchangeStrip.data();
    if (m_canvas) {
        m_canvas->removeEventFilter(this); // its last events arrive while it is no longer a canvas
        delete m_canvas.data();
    }
}

void ChartController::buildChart()
{
    // Recorded so setComposition can tell a restyle from a rebuild.
    m_builtKey = compositionKey(*m_composition);
    m_canvas = new canvas::ChartCanvas(m_host);
    m_canvas->setObjectName(QStringLiteral("chartCanvas"));
    m_host->layout()->addWidget(m_canvas);
    m_canvas->setCanvasStyle(canvasStyleOf(*m_theme));
    // The vertical line sits on a candle; the horizontal one follows the pointer freely.
    m_canvas->setCrosshairOptions({true, true, canvas::LineDash::LongDashed, true});
    canvas::InteractionOptions interaction;
    // Dragging the price axis does not scale, a double click does not reset, and dragging the time
    // axis zooms.
    interaction.priceAxisDragScales = false;
    interaction.doubleClickResets = false;
    interaction.timeAxisDragZooms = true;
    m_canvas->setInteractionOptions(interaction);
    canvas::TimeScaleOptions timeOptions = m_canvas->model().timeScale().options();
    timeOptions.barSpacing = kInitialBarSpacing;
    // No empty space is left after the last bar.
    timeOptions.rightOffset = 0;
    timeOptions.minBarSpacing = kMinBarSpacing;
    timeOptions.maxBarSpacing = kMaxBarSpacing;
    m_canvas->model().timeScale().setOptions(timeOptions);

    canvas::ChartModel& model = m_canvas->model();
    // The model starts with pane 0, the price pane; one pane is added for each further composition
    // pane.
    for (int pane = 1; pane < m_composition->panes.size(); ++pane)
        model.addPane();
    for (int pane = 0; pane < m_composition->panes.size(); ++pane)
        model.setPaneHeightWeight(pane, m_composition->panes[pane].stretch);

    // Candles, volume and the future series all live on pane 0.
    m_candles = &model.addCandleSeries(0);
    canvas::CandleStyle candleStyle;
    candleStyle.upColour = candleStyle.upBorderColour = candleStyle.upWickColour = m_theme->up;
    candleStyle.downColour = candleStyle.downBorderColour = candleStyle.downWickColour = m_theme->down;
    m_candles->setStyle(candleStyle);
    canvas::SeriesOptions candleOptions;
    candleOptions.lastValueVisible = true;
    candleOptions.lastValueLineVisible = true;
    candleOptions.lastValueLineColour = m_theme->text2;
    candleOptions.lastValueLineDash = canvas::LineDash::Dashed;
    m_candles->setOptions(candleOptions);
    m_scene.candles = m_candles;

    m_volume = &model.addHistogramSeries(0);
    canvas::SeriesOptions volumeOptions;
    volumeOptions.lastValueVisible = false;
    volumeOptions.overlay = true;
    volumeOptions.overlayTopMargin = kVolumeTopMargin;
    volumeOptions.overlayBottomMargin = 0;
    m_volume->setOptions(volumeOptions);

    m_futureSeries = &model.addLineSeries(0);
    canvas::SeriesOptions futureOptions;
    // Invisible and left out of autoscale, so it never shows or moves the price range.
    futureOptions.visible = false;
    futureOptions.lastValueVisible = false;
    futureOptions.overlay = true;
    futureOptions.affectsAutoscale = false;
    m_futureSeries->setOptions(futureOptions);

    configurePaneScales();
    addIndicatorSeries();
    attachPrimitives();

    connect(m_canvas, &canvas::ChartCanvas::crosshairMoved, this, &ChartController::crosshairMoved);
    connect(m_canvas, &canvas::ChartCanvas::crosshairLeft, this, &ChartController::crosshairLeft);
    connect(m_canvas, &canvas::ChartCanvas::visibleRangeChanged, this, &ChartController::visibleRangeChanged);
    connect(m_canvas, &canvas::ChartCanvas::clicked, this, &ChartController::clicked);
    connect(m_canvas, &canvas::ChartCanvas::doubleClicked, this, &ChartController::doubleClicked);
    // A release is not passed on; it goes to the fitter.
    connect(m_canvas, &canvas::ChartCanvas::released, this, [this] { m_fitter.onPointerReleased(); });
    // New ticks or a new layout move the exchange-time row.
    connect(m_canvas, &canvas::ChartCanvas::timeTicksChanged, this, &ChartController::updateExchangeRow);
    connect(m_canvas, &canvas::ChartCanvas::layoutChanged, this, &ChartController::updateExchangeRow);
    m_canvas->setTimeLabelFormatter(std::make_shared<view::ZoneTimeLabels>(m_timeZone));
    // destroyChart removes this filter before deleting the canvas.
    m_canvas->installEventFilter(this);

    m_exchangeStrip = new view::ExchangeTimeStrip(m_host);
    m_exchangeStrip->setObjectName(QStringLiteral("exchangeTime"));
    view::ExchangeStripStyle stripStyle;
    stripStyle.background = m_theme->surface;
    stripStyle.text = m_theme->text2;
    stripStyle.border = m_theme->border;
    stripStyle.cursorBackground = m_theme->hover;
    stripStyle.cursorText = canvasStyleOf(*m_theme).crosshairLabelText;
    stripStyle.font = canvasStyleOf(*m_theme).axisFont;
    m_exchangeStrip->setStripStyle(stripStyle);
    // Hidden until updateExchangeRow decides otherwise.
    m_exchangeStrip->setVisible(false);
    m_host->layout()->addWidget(m_exchangeStrip);

    // A child of the canvas, so it is placed in canvas coordinates and deleted with it.
    m_zoomButton = new QToolButton(m_canvas);
    m_zoomButton->setObjectName(QStringLiteral("zoomNow"));
    m_zoomButton->setText(QStringLiteral("⇥"));
    m_zoomButton->setToolTip(i18n::text(QStringLiteral("chart.zoomNow")));
    m_zoomButton->setAccessibleName(m_zoomButton->toolTip());
    m_zoomButton->setAutoRaise(true);
    connect(m_zoomButton, &QToolButton::clicked, this, &ChartController::zoomToNow);
    m_canvas->show();
    // Runs last, once every series and primitive exists.
    applyAll();
}

void ChartController::configurePaneScales()
{
    canvas::ChartModel& model = m_canvas->model();
    const int decimals = m_composition->priceDecimals;
    canvas::PriceScale& price = model.priceScale(0);
    price.setPrecision(decimals);
    // The decimals are captured by value; a new composition builds new formatters.
    price.setFormatter([decimals](double value) { return i18n::localNumber(value, decimals); });
    for (int pane = 1; pane < m_composition->panes.size(); ++pane) {
        const indicators::PaneSpec& spec = m_composition->panes[pane];
        canvas::PriceScale& scale = model.priceScale(pane);
        int paneDecimals = 0;
        // Bounded panes get a fixed 0 to 100 range, or −100 to 100 when signed, and keep 0
        // decimals.
        if (spec.bounded) {
            scale.setMargins(kBoundedTopMargin, kBoundedBottomMargin);
            scale.setFixedRange(spec.isSigned ? canvas::ValueRange{-100, 100} : canvas::ValueRange{0, 100});
        } else {
            // An unbounded pane takes the precision of the first catalog indicator on it, or 0
            // when none is there.
            for (const auto& item : m_composition->catalog) {
                if (item.pane == spec.id) {
                    paneDecimals = item.precision;
                    break;
                }
            }
        }
        scale.setPrecision(paneDecimals);
        // Every axis writes its numbers the way the user's language does, like the price axis.
        scale.setFormatter([paneDecimals](double value) { return i18n::localNumber(value, paneDecimals); });
    }
}

void ChartController::addIndicatorSeries()
{
    canvas::ChartModel& model = m_canvas->model();
    // Both per-pane lists are reset to one empty entry per pane.
    m_hoverLists.assign(std::size_t(m_composition->panes.size()), {});
    m_guideHosts.assign(std::size_t(m_composition->panes.size()), {});
    for (int pane = 0; pane < m_composition->panes.size(); ++pane) {
        for (const indicators::ChartIndicator& item : m_composition->catalog) {
            // Signal-only indicators get no series.
            if (item.pane != m_composition->panes[pane].id || item.signalOnly)
                continue;
            auto lines = std::make_unique<IndicatorLines>(model, pane, item, pane == 0);
            for (const auto& line : lines->lines())
                m_ownerOfSeries[line.id] = item.code;
            m_indicators.push_back(std::move(lines));
        }
    }
}

void ChartController::attachPrimitives()
{
    canvas::ChartModel& model = m_canvas->model();
    m_heatmapPainter = std::make_shared<heatmap::HeatmapPainter>();
    std::array<QString, 5> stops;
    // The five heat stops as RGB hex, without alpha.
    for (std::size_t i = 0; i < stops.size(); ++i)
        stops[i] = m_theme->heat[i].name(QColor::HexRgb);
    m_heatmapPainter->setTheme({m_theme->dark, stops, m_theme->up, m_theme->down});
    m_heatmapPainter->setLayer(m_heat.layer);
    m_heatmapPainter->setSettings({m_heat.threshold, m_heat.opacity});
    m_heatmapPainter->setOnHeatScale([this](std::optional<double> scale) {
        if (m_callbacks.onHeatScale)
            m_callbacks.onHeatScale(scale);
    });
    // The price backdrop is drawn below the candles and carries the heatmap; it is kept apart from
    // m_primitives.
    m_priceBackdrop = std::make_shared<BackdropPrimitive>(m_scene, BackdropPrimitive::Role::Price);
    m_priceBackdrop->setHeatmap(m_heatmapPainter);
    model.attachPrimitive(0, m_priceBackdrop, canvas::PrimitiveLayer::Below);
    auto overlay = std::make_shared<CandleOverlayPrimitive>(m_scene);
    model.attachPrimitive(0, overlay, canvas::PrimitiveLayer::Above);
    m_primitives.push_back(overlay);
    std::set<int> subPanesWithSeries;
    std::set<int> forwardPanes;
    for (const auto& lines : m_indicators) {
        // Sub-pane backdrops go only to panes holding at least one indicator series.
        if (lines->pane() > 0)
            subPanesWithSeries.insert(lines->pane());
        // Only predicting indicators with a forward spec give a pane forward lines.
        if (lines->indicator().predicts && indicators::forwardSpec(lines->indicator().code))
            forwardPanes.insert(lines->pane());
    }
    for (const int pane : subPanesWithSeries) {
        auto backdrop = std::make_shared<BackdropPrimitive>(m_scene, BackdropPrimitive::Role::SubPane);
        model.attachPrimitive(pane, backdrop, canvas::PrimitiveLayer::Below);
        m_primitives.push_back(backdrop);
    }
    for (const int pane : forwardPanes) {
        auto forward = std::make_shared<ForwardLinesPrimitive>(m_scene, pane);
        model.attachPrimitive(pane, forward,
                              pane == 0 ? canvas::PrimitiveLayer::Normal : canvas::PrimitiveLayer::Below);
        m_primitives.push_back(forward);
    }
}

void ChartController::applyAll()
{
    // Emphasis and forward lines are set before the data arrives; the fitter hears of the build
    // last.
    applyEmphasis();
    rebuildForwardLines();
    applyData();
    updateExchangeRow();
    m_fitter.onBuilt();
}

std::optional<QString> ChartController::codeOfSeries(canvas::SeriesId id) const
{
    const auto found = m_ownerOfSeries.find(id);
    if (found == m_ownerOfSeries.end())
        return std::nullopt;
    return found->second;
}

int ChartController::paneIndexOf(const QString& paneId) const
{
    // −1 means no composition yet or no pane with that id.
    if (!m_composition)
        return -1;
    for (int pane = 0; pane < m_composition->panes.size(); ++pane)
        if (m_composition->panes[pane].id == paneId)
            return pane;
    return -1;
}

bool ChartController::paneStripped(int pane) const
{
    return m_stripped.contains(pane);
}

std::set<QString> ChartController::drawnCodes() const
{
    std::set<QString> codes;
    for (const auto& lines : m_indicators)
        if (m_visibility.visible.contains(lines->indicator().code) && !paneStripped(lines->pane()))
            codes.insert(lines->indicator().code);
    return codes;
}

void ChartController::updateZoomButton()
{
    if (!m_zoomButton || !m_canvas)
        return;
    // The button is hidden while there are no candles.
    const bool hasCandles = m_candles && m_candles->size() > 0;
    m_zoomButton->setVisible(hasCandles);
    const canvas::CanvasLayout& layout = m_canvas->canvasLayout();
    const QSize size = m_zoomButton->sizeHint();
    // The plot's right edge, or the canvas width while the layout has no plot width yet.
    const int right = layout.plotWidth > 0 ? int(layout.plotWidth) : m_canvas->width();
    // Clamped at 0 so a narrow canvas never pushes the button off its left edge.
    m_zoomButton->move(std::max(0, right - size.width() - kZoomButtonMarginPx), kZoomButtonMarginPx);
    m_zoomButton->raise();
}

bool ChartController::eventFilter(QObject* watched, QEvent* event)
{
    // On a resize the button is placed again, the fitter is told and the view is applied again.
    if (watched == m_canvas && event->type() == QEvent::Resize) {
        updateZoomButton();
        m_fitter.onResized();
        applyView();
    }
    // When pointerEvent handles it, the event is consumed and the canvas never sees it.
    if (watched == m_canvas && pointerEvent(event))
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace talvo::drawing
