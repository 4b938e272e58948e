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

constexpr double kVolumeTopMargin = 0.88;
constexpr double kBoundedTopMargin = 0.08;
constexpr double kBoundedBottomMargin = 0.06;
constexpr double kInitialBarSpacing = 6;
constexpr double kMinBarSpacing = 0.5;
constexpr double kMaxBarSpacing = 60;
// The zoom button's distance from the top and right edges of the plot.
constexpr int kZoomButtonMarginPx = 6;

QString colorKey(const QColor& color)
{
    return color.name(QColor::HexArgb);
}

} // namespace

ChartController::ChartController(QWidget* host, core::Timers& timers, ChartCallbacks callbacks)
    : QObject(host)
    , host_(host)
    , timers_(timers)
    , callbacks_(std::move(callbacks))
    , hoverGrace_(timers,
                  [this](const std::optional<QString>& key) {
                      if (callbacks_.onFocusLine)
                          callbacks_.onFocusLine(key);
                  })
    , fitter_(
          timers, [this] { fitNow(); }, [this] { reportLayout(); })
    , userMoves_(timers)
{
    if (!host->layout()) {
        auto* layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
}

ChartController::~ChartController()
{
    // The owner may be half gone already; nothing is reported while the chart is taken down.
    callbacks_ = {};
    destroyChart();
}

QString ChartController::compositionKey(const ChartComposition& composition) const
{
    QStringList parts{themeKey_, QString::number(composition.priceDecimals)};
    for (const indicators::PaneSpec& pane : composition.panes)
        parts << pane.id + u'=' + QString::number(pane.stretch);
    for (const indicators::ChartIndicator& item : composition.catalog) {
        parts << item.code + u'@' + item.pane + u'/' + colorKey(item.color) + u'/' +
                     (item.upper ? colorKey(*item.upper) : QString()) + u'/' +
                     (item.lower ? colorKey(*item.lower) : QString());
    }
    return parts.join(u'|');
}

void ChartController::setTheme(const ChartTheme& theme, const QString& themeKey)
{
    if (canvas_ && themeKey == themeKey_)
        return;
    theme_ = theme;
    themeKey_ = themeKey;
    scene_.theme = theme;
    rebuild();
}

void ChartController::setComposition(const ChartComposition& composition)
{
    const bool rebuildNeeded = !composition_ || compositionKey(composition) != builtKey_;
    const ChartComposition previous = composition_.value_or(ChartComposition{});
    composition_ = composition;
    if (rebuildNeeded || !canvas_) {
        rebuild();
        return;
    }
    // Only the dashes can differ here: restyle in place.
    for (auto& lines : indicators_) {
        const auto found = std::find_if(composition.catalog.begin(), composition.catalog.end(),
                                        [&](const auto& item) { return item.code == lines->indicator().code; });
        if (found != composition.catalog.end() && found->dash != lines->indicator().dash)
            lines->setDash(found->dash);
    }
    rebuildForwardLines();
}

void ChartController::setVisibility(const ChartVisibility& visibility)
{
    if (visibility == visibility_)
        return;
    visibility_ = visibility;
    scene_.showFuture = visibility.showFuture;
    recomputeVisibility();
}

void ChartController::setLineOptions(const LineOptions& options)
{
    if (options == lineOptions_)
        return;
    const bool boldChanged = options.boldLines != lineOptions_.boldLines;
    lineOptions_ = options;
    if (!canvas_)
        return;
    applyValueLabels();
    applyGuides();
    if (boldChanged) {
        applyEmphasis();
        applyForwardLook();
    }
}

void ChartController::setFocus(const std::optional<QString>& code)
{
    if (code == focus_)
        return;
    focus_ = code;
    scene_.focus = code;
    applyEmphasis();
    applyForwardLook();
    redrawPrimitives();
}

void ChartController::setTimeFrame(qint64 tfSec)
{
    scene_.tfSec = std::max<qint64>(1, tfSec);
    rebuildMarkers();
}

void ChartController::setStore(const market::ChartStore* store, std::vector<qint64> futureTimes)
{
    store_ = store;
    futureTimes_ = std::move(futureTimes);
    needHistoryReported_ = false;
    applyData();
}

void ChartController::setForming(const std::optional<market::FormingBar>& forming)
{
    forming_ = forming;
    applyForming();
}

void ChartController::setSceneMarks(const SceneMarks& marks)
{
    scene_.closures = marks.closures;
    scene_.replay = marks.replay;
    scene_.edgeSec = marks.edgeSec;
    redrawPrimitives();
}

void ChartController::setHeat(const HeatInputs& heat)
{
    heat_ = heat;
    if (!heatmapPainter_)
        return;
    heatmapPainter_->setLayer(heat.layer);
    heatmapPainter_->setSettings({heat.threshold, heat.opacity});
    redrawPrimitives();
}

void ChartController::setForward(const market::ForwardWants& wants, const QString& changeKey)
{
    forwardWants_ = wants;
    if (changeKey == forwardKey_ && !scene_.forwardLines.empty())
        return;
    forwardKey_ = changeKey;
    rebuildForwardLines();
}

void ChartController::setForwardFocus(const std::optional<QString>& lineKey)
{
    if (lineKey == scene_.focusedForwardKey)
        return;
    scene_.focusedForwardKey = lineKey;
    applyForwardLook();
    redrawPrimitives();
}

void ChartController::setPaneAsk(const PaneAsk& ask)
{
    if (ask == paneAsk_)
        return;
    paneAsk_ = ask;
    if (canvas_)
        fitter_.onPaneAskChanged(ask);
}

void ChartController::setView(const ViewInputs& inputs)
{
    viewInputs_ = inputs;
    if (adoption_.adopt(inputs.viewKey, inputs.view))
        applyView();
}

void ChartController::setTimeZone(const QString& ianaName)
{
    if (ianaName == timeZone_)
        return;
    timeZone_ = ianaName;
    if (canvas_)
        canvas_->setTimeLabelFormatter(std::make_shared<view::ZoneTimeLabels>(timeZone_));
}

void ChartController::setExchangeZone(const std::optional<QString>& ianaName)
{
    if (ianaName == exchangeZone_)
        return;
    exchangeZone_ = ianaName;
    updateExchangeRow();
}

void ChartController::rebuild()
{
    destroyChart();
    if (theme_ && composition_ && host_)
        buildChart();
}

void ChartController::destroyChart()
{
    hoverGrace_.clear();
    indicators_.clear();
    ownerOfSeries_.clear();
    hoverLists_.clear();
    guideHosts_.clear();
    primitives_.clear();
    priceBackdrop_.reset();
    if (heatmapPainter_)
        heatmapPainter_->setOnHeatScale({});
    heatmapPainter_.reset();
    candles_ = nullptr;
    volume_ = nullptr;
    futureSeries_ = nullptr;
    scene_.candles = nullptr;
    stripped_.clear();
    paneLayout_ = {};
    boxes_.clear();
    builtKey_.clear();
    delete exchangeStrip_.data();
    if (canvas_) {
        canvas_->removeEventFilter(this); // its last events arrive while it is no longer a canvas
        delete canvas_.data();
    }
}

void ChartController::buildChart()
{
    builtKey_ = compositionKey(*composition_);
    canvas_ = new canvas::ChartCanvas(host_);
    canvas_->setObjectName(QStringLiteral("chartCanvas"));
    host_->layout()->addWidget(canvas_);
    canvas_->setCanvasStyle(canvasStyleOf(*theme_));
    // The vertical line sits on a candle; the horizontal one follows the pointer freely.
    canvas_->setCrosshairOptions({true, true, canvas::LineDash::LongDashed, true});
    canvas::InteractionOptions interaction;
    interaction.priceAxisDragScales = false;
    interaction.doubleClickResets = false;
    interaction.timeAxisDragZooms = true;
    canvas_->setInteractionOptions(interaction);
    canvas::TimeScaleOptions timeOptions = canvas_->model().timeScale().options();
    timeOptions.barSpacing = kInitialBarSpacing;
    timeOptions.rightOffset = 0;
    timeOptions.minBarSpacing = kMinBarSpacing;
    timeOptions.maxBarSpacing = kMaxBarSpacing;
    canvas_->model().timeScale().setOptions(timeOptions);

    canvas::ChartModel& model = canvas_->model();
    for (int pane = 1; pane < composition_->panes.size(); ++pane)
        model.addPane();
    for (int pane = 0; pane < composition_->panes.size(); ++pane)
        model.setPaneHeightWeight(pane, composition_->panes[pane].stretch);

    candles_ = &model.addCandleSeries(0);
    canvas::CandleStyle candleStyle;
    candleStyle.upColor = candleStyle.upBorderColor = candleStyle.upWickColor = theme_->up;
    candleStyle.downColor = candleStyle.downBorderColor = candleStyle.downWickColor = theme_->down;
    candles_->setStyle(candleStyle);
    canvas::SeriesOptions candleOptions;
    candleOptions.lastValueVisible = true;
    candleOptions.lastValueLineVisible = true;
    candleOptions.lastValueLineColor = theme_->text2;
    candleOptions.lastValueLineDash = canvas::LineDash::Dashed;
    candles_->setOptions(candleOptions);
    scene_.candles = candles_;

    volume_ = &model.addHistogramSeries(0);
    canvas::SeriesOptions volumeOptions;
    volumeOptions.lastValueVisible = false;
    volumeOptions.overlay = true;
    volumeOptions.overlayTopMargin = kVolumeTopMargin;
    volumeOptions.overlayBottomMargin = 0;
    volume_->setOptions(volumeOptions);

    futureSeries_ = &model.addLineSeries(0);
    canvas::SeriesOptions futureOptions;
    futureOptions.visible = false;
    futureOptions.lastValueVisible = false;
    futureOptions.overlay = true;
    futureOptions.affectsAutoscale = false;
    futureSeries_->setOptions(futureOptions);

    configurePaneScales();
    addIndicatorSeries();
    attachPrimitives();

    connect(canvas_, &canvas::ChartCanvas::crosshairMoved, this, &ChartController::crosshairMoved);
    connect(canvas_, &canvas::ChartCanvas::crosshairLeft, this, &ChartController::crosshairLeft);
    connect(canvas_, &canvas::ChartCanvas::visibleRangeChanged, this, &ChartController::visibleRangeChanged);
    connect(canvas_, &canvas::ChartCanvas::clicked, this, &ChartController::clicked);
    connect(canvas_, &canvas::ChartCanvas::doubleClicked, this, &ChartController::doubleClicked);
    connect(canvas_, &canvas::ChartCanvas::released, this, [this] { fitter_.onPointerReleased(); });
    connect(canvas_, &canvas::ChartCanvas::timeTicksChanged, this, &ChartController::updateExchangeRow);
    connect(canvas_, &canvas::ChartCanvas::layoutChanged, this, &ChartController::updateExchangeRow);
    canvas_->setTimeLabelFormatter(std::make_shared<view::ZoneTimeLabels>(timeZone_));
    canvas_->installEventFilter(this);

    exchangeStrip_ = new view::ExchangeTimeStrip(host_);
    exchangeStrip_->setObjectName(QStringLiteral("exchangeTime"));
    view::ExchangeStripStyle stripStyle;
    stripStyle.background = theme_->surface;
    stripStyle.text = theme_->text2;
    stripStyle.border = theme_->border;
    stripStyle.cursorBackground = theme_->hover;
    stripStyle.cursorText = canvasStyleOf(*theme_).crosshairLabelText;
    stripStyle.font = canvasStyleOf(*theme_).axisFont;
    exchangeStrip_->setStripStyle(stripStyle);
    exchangeStrip_->setVisible(false);
    host_->layout()->addWidget(exchangeStrip_);

    zoomButton_ = new QToolButton(canvas_);
    zoomButton_->setObjectName(QStringLiteral("zoomNow"));
    zoomButton_->setText(QStringLiteral("⇥"));
    zoomButton_->setToolTip(i18n::text(QStringLiteral("chart.zoomNow")));
    zoomButton_->setAccessibleName(zoomButton_->toolTip());
    zoomButton_->setAutoRaise(true);
    connect(zoomButton_, &QToolButton::clicked, this, &ChartController::zoomToNow);
    canvas_->show();
    applyAll();
}

void ChartController::configurePaneScales()
{
    canvas::ChartModel& model = canvas_->model();
    const int decimals = composition_->priceDecimals;
    canvas::PriceScale& price = model.priceScale(0);
    price.setPrecision(decimals);
    price.setFormatter([decimals](double value) { return i18n::localNumber(value, decimals); });
    for (int pane = 1; pane < composition_->panes.size(); ++pane) {
        const indicators::PaneSpec& spec = composition_->panes[pane];
        canvas::PriceScale& scale = model.priceScale(pane);
        int paneDecimals = 0;
        if (spec.bounded) {
            scale.setMargins(kBoundedTopMargin, kBoundedBottomMargin);
            scale.setFixedRange(spec.isSigned ? canvas::ValueRange{-100, 100} : canvas::ValueRange{0, 100});
        } else {
            for (const auto& item : composition_->catalog) {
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
    canvas::ChartModel& model = canvas_->model();
    hoverLists_.assign(std::size_t(composition_->panes.size()), {});
    guideHosts_.assign(std::size_t(composition_->panes.size()), {});
    for (int pane = 0; pane < composition_->panes.size(); ++pane) {
        for (const indicators::ChartIndicator& item : composition_->catalog) {
            if (item.pane != composition_->panes[pane].id || item.signalOnly)
                continue;
            auto lines = std::make_unique<IndicatorLines>(model, pane, item, pane == 0);
            for (const auto& line : lines->lines())
                ownerOfSeries_[line.id] = item.code;
            indicators_.push_back(std::move(lines));
        }
    }
}

void ChartController::attachPrimitives()
{
    canvas::ChartModel& model = canvas_->model();
    heatmapPainter_ = std::make_shared<heatmap::HeatmapPainter>();
    std::array<QString, 5> stops;
    for (std::size_t i = 0; i < stops.size(); ++i)
        stops[i] = theme_->heat[i].name(QColor::HexRgb);
    heatmapPainter_->setTheme({theme_->dark, stops, theme_->up, theme_->down});
    heatmapPainter_->setLayer(heat_.layer);
    heatmapPainter_->setSettings({heat_.threshold, heat_.opacity});
    heatmapPainter_->setOnHeatScale([this](std::optional<double> scale) {
        if (callbacks_.onHeatScale)
            callbacks_.onHeatScale(scale);
    });
    priceBackdrop_ = std::make_shared<BackdropPrimitive>(scene_, BackdropPrimitive::Role::Price);
    priceBackdrop_->setHeatmap(heatmapPainter_);
    model.attachPrimitive(0, priceBackdrop_, canvas::PrimitiveLayer::Below);
    auto overlay = std::make_shared<CandleOverlayPrimitive>(scene_);
    model.attachPrimitive(0, overlay, canvas::PrimitiveLayer::Above);
    primitives_.push_back(overlay);
    std::set<int> subPanesWithSeries;
    std::set<int> forwardPanes;
    for (const auto& lines : indicators_) {
        if (lines->pane() > 0)
            subPanesWithSeries.insert(lines->pane());
        if (lines->indicator().predicts && indicators::forwardSpec(lines->indicator().code))
            forwardPanes.insert(lines->pane());
    }
    for (const int pane : subPanesWithSeries) {
        auto backdrop = std::make_shared<BackdropPrimitive>(scene_, BackdropPrimitive::Role::SubPane);
        model.attachPrimitive(pane, backdrop, canvas::PrimitiveLayer::Below);
        primitives_.push_back(backdrop);
    }
    for (const int pane : forwardPanes) {
        auto forward = std::make_shared<ForwardLinesPrimitive>(scene_, pane);
        model.attachPrimitive(pane, forward,
                              pane == 0 ? canvas::PrimitiveLayer::Normal : canvas::PrimitiveLayer::Below);
        primitives_.push_back(forward);
    }
}

void ChartController::applyAll()
{
    applyEmphasis();
    rebuildForwardLines();
    applyData();
    updateExchangeRow();
    fitter_.onBuilt();
}

std::optional<QString> ChartController::codeOfSeries(canvas::SeriesId id) const
{
    const auto found = ownerOfSeries_.find(id);
    if (found == ownerOfSeries_.end())
        return std::nullopt;
    return found->second;
}

int ChartController::paneIndexOf(const QString& paneId) const
{
    if (!composition_)
        return -1;
    for (int pane = 0; pane < composition_->panes.size(); ++pane)
        if (composition_->panes[pane].id == paneId)
            return pane;
    return -1;
}

bool ChartController::paneStripped(int pane) const
{
    return stripped_.contains(pane);
}

std::set<QString> ChartController::drawnCodes() const
{
    std::set<QString> codes;
    for (const auto& lines : indicators_)
        if (visibility_.visible.contains(lines->indicator().code) && !paneStripped(lines->pane()))
            codes.insert(lines->indicator().code);
    return codes;
}

void ChartController::updateZoomButton()
{
    if (!zoomButton_ || !canvas_)
        return;
    const bool hasCandles = candles_ && candles_->size() > 0;
    zoomButton_->setVisible(hasCandles);
    const canvas::CanvasLayout& layout = canvas_->canvasLayout();
    const QSize size = zoomButton_->sizeHint();
    const int right = layout.plotWidth > 0 ? int(layout.plotWidth) : canvas_->width();
    zoomButton_->move(std::max(0, right - size.width() - kZoomButtonMarginPx), kZoomButtonMarginPx);
    zoomButton_->raise();
}

bool ChartController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == canvas_ && event->type() == QEvent::Resize) {
        updateZoomButton();
        fitter_.onResized();
        applyView();
    }
    if (watched == canvas_ && pointerEvent(event))
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace talvo::drawing
