// Writes screenshots of the chart with its legend and a tooltip, and of the magnifier drawer, in
// the dark theme in English and the light theme in Hungarian: legend_shots <dir>.

#include "bench/chart/ChartFixture.h"
#include "ui/chart/legend/ChartLegend.h"
#include "ui/chart/legend/ChartTooltip.h"
#include "ui/chart/legend/MagnifierDrawer.h"
#include "ui/core/QtTimers.h"
#include "ui/drawing/ChartController.h"
#include "ui/i18n/Localisation.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QThread>

using namespace talvo;

namespace {

// Each call builds its own timers, fixture, window and widgets, so the two shots in main share
// only the application object; the result is whether the PNG could be saved.
bool shoot(widgets::ThemeName theme, const QString& locale, const QDir& dir)
{
    // The locale is set before any widget below is created, so the widgets of this shot are built
    // while the requested locale is in effect.
    i18n::setLocale(locale);
    core::QtTimers timers;
    auto data = drawing::fixture::makeChartFixture(400, theme);
    // Copies each series' final line value into `last`; a series with an empty line keeps whatever
    // `last` it already had.
    for (auto& [code, series] : data.store.ind) {
        if (!series.line.empty())
            series.last = series.line.back().value;
    }
    const widgets::DesignTokens& tokens = widgets::designTokens(theme);
    QWidget window;
    window.resize(1500, 820);
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* host = new QWidget(&window);
    layout->addWidget(host, 1);
    // The drawer goes to the right of the host, and the host's stretch of 1 gives the chart all
    // the width the drawer leaves in the 1500-pixel window.
    auto* drawer = new legend::MagnifierDrawer(timers, &window);
    layout->addWidget(drawer);

    auto* chartLegend = new legend::ChartLegend(host, timers);
    auto* tooltip = new legend::ChartTooltip(host);
    drawing::ChartCallbacks callbacks;
    // The controller reports the pane boxes through this callback, and the legend needs them to
    // lay itself out, which is why main waits for several event rounds before the grab.
    callbacks.onLayout = [chartLegend](const std::vector<drawing::PaneBox>& boxes, int relieved) {
        chartLegend->setLayout(boxes, relieved);
    };
    // The legend's hover state is updated first because the tooltip is then built from
    // `chartLegend->state()`; the other order would show the previous hover.
    callbacks.onHover = [chartLegend, tooltip](const std::optional<drawing::HoverPoint>& point) {
        chartLegend->setHover(point);
        tooltip->showFor(chartLegend->state(), {true, 2});
    };
    // The callbacks are handed over at construction, so both lambdas must be filled in before this
    // line.
    drawing::ChartController controller(host, timers, callbacks);
    controller.setTheme(drawing::chartThemeOf(tokens, theme), widgets::themeNameText(theme));
    controller.setTimeFrame(data.tfSec);
    controller.setComposition(data.composition);
    controller.setVisibility(data.visibility);
    controller.setForward(data.wants, QStringLiteral("fwd"));
    const view::ChartView hourView = view::defaultView(market::TimeFrame::H1);
    controller.setView({hourView, hourView, QStringLiteral("H1"), std::nullopt});
    controller.setTimeZone(QStringLiteral("Europe/Budapest"));
    controller.setStore(&data.store, data.future);

    chartLegend->setTheme(tokens);
    chartLegend->setIndicators(data.composition.catalog, data.composition.panes);
    chartLegend->setVisibleCodes(data.visibility.visible);
    chartLegend->setTimeFrame(data.tfSec);
    chartLegend->setTimeZone(QStringLiteral("Europe/Budapest"));
    chartLegend->setHead({QStringLiteral("BTCUSDT"), QStringLiteral("1h"), QStringLiteral("BINANCE"),
                          QStringLiteral("America/New_York"), 2});
    chartLegend->setStore(&data.store);
    chartLegend->setFocusedCode(QStringLiteral("DEMA-1a"));
    chartLegend->setForwardFocus(legend::ForwardFocus{QStringLiteral("DEMA-1a"), 4, -12.5, market::ForwardAt::Target});

    drawer->setTheme(theme);
    drawer->setTimeZone(QStringLiteral("Europe/Budapest"));
    drawer->setTimeFrame(data.tfSec);
    for (const auto& indicator : data.composition.catalog) {
        if (indicator.code == QStringLiteral("FREQ-5min"))
            drawer->setIndicator(indicator);
    }
    // `at` throws if the fixture has no "FREQ-5min" entry in `wants`.
    drawer->setForward(data.wants.at(QStringLiteral("FREQ-5min")));

    window.show();
    QApplication::processEvents();
    // The drawer gets its store only after the window is shown and one round of events has run.
    drawer->setStore(&data.store, data.future);
    // Let the chart fit its panes and report them (two frames).
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
    // A fixed crosshair point keeps the two shots comparable; the next event round lets the
    // widgets draw before the grab.
    controller.canvas()->setCrosshairPosition(QPointF(760, 240));
    QApplication::processEvents();
    // The file name is built from the theme text and the locale code, in the directory that main
    // has already checked or created.
    const QString name = QStringLiteral("legend-%1-%2.png").arg(widgets::themeNameText(theme), locale);
    return window.grab().save(dir.filePath(name));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/GeistMono-Variable.ttf"));
    // Exit status 2 means no directory was given; status 1 means it could not be created or a shot
    // could not be saved.
    if (argc < 2)
        return 2;
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists() && !QDir().mkpath(dir.path()))
        return 1;
    // Both results are kept in separate variables, so the light shot is still taken when the dark
    // one fails.
    const bool dark = shoot(widgets::ThemeName::Dark, i18n::kEnglish, dir);
    const bool light = shoot(widgets::ThemeName::Light, i18n::kHungarian, dir);
    return dark && light ? 0 : 1;
}
