// The chart page's focus: what the pointer is on (a legend item or panel row, a line or forward
// line on the chart) resolved against the `focus` setting, the visible set and the forward wants,
// and what that does to the lines and the legend's forward row; and the magnifier closing by itself.

#include "ui/chart/ChartDriver.h"
#include "ui/chart/ChartFocus.h"
#include "ui/chart/ChartMagnifierLink.h"
#include "ui/chart/legend/ChartLegend.h"
#include "ui/core/ManualTimers.h"
#include "ui/drawing/canvas/ChartCanvas.h"

#include <QTest>

using namespace talvo;

namespace {

// DEMA has the forward preferences, FREQ is the hidden code, and ZIVIZ is the one entry built
// without a prediction.
const QString kDema = QStringLiteral("DEMA-1a");
const QString kNwe = QStringLiteral("NWE-15min");
const QString kFreq = QStringLiteral("FREQ-5min");
const QString kZiviz = QStringLiteral("ZIVIZ-15");

// Sets only the code, the type, whether the indicator predicts, and a 15-minute period shared by
// every entry.
market::IndicatorDefinition definition(const QString& code, const char* type, bool predicts)
{
    market::IndicatorDefinition item;
    item.code = code;
    item.type = QString::fromLatin1(type);
    item.hasPrediction = predicts;
    item.periodMinutes = 15;
    return item;
}

// With withDema false the catalog lacks DEMA, which the magnifier test uses to make its code leave
// the catalog.
std::vector<market::IndicatorDefinition> catalog(bool withDema = true)
{
    std::vector<market::IndicatorDefinition> items{definition(kNwe, "NWE", true), definition(kFreq, "FREQ", true),
                                                   definition(kZiviz, "ZIVIZ", false)};
    if (withDema)
        items.push_back(definition(kDema, "DEMA", true));
    return items;
}

// DEMA, NWE and ZIVIZ shown, FREQ hidden; DEMA's forward lines on with leads 1 and 3.
indicators::ChartSettings settings(bool focusOn)
{
    indicators::ChartSettings settings;
    settings = indicators::withVisibility(settings, {kDema, kNwe, kZiviz}, true, market::TimeFrame::M15);
    settings = indicators::withVisibility(settings, {kFreq}, false, market::TimeFrame::M15);
    settings.focus = focusOn;
    settings.forward.on = true;
    settings.forward.codes.insert(kDema, indicators::CodeForwardPrefs{true, {1, 3}});
    return settings;
}

struct Fixture {
    core::ManualTimers timers; // outlives the chart in the host
    QWidget host;
    chart::ChartDriver driver{&host, timers, {}};

    // The 900x600 host gives the chart room to draw. forwardAccess(true, false) grants the forward
    // lines that the "plan" row of the magnifier test later takes away.
    explicit Fixture(bool focusOn = true)
    {
        host.resize(900, 600);
        driver.setTimeFrame(market::TimeFrame::M15);
        driver.setCatalog(catalog());
        driver.setForwardAccess(indicators::forwardAccess(true, false));
        driver.setSettings(settings(focusOn));
    }

    // The alpha of the first line the chart drew for `code`.
    double lineAlpha(const QString& code)
    {
        // Walks every pane's series and matches each series id against the code the controller
        // gives it. The first match wins.
        const canvas::ChartModel& model = driver.controller().canvas()->model();
        for (int pane = 0; pane < model.paneCount(); ++pane) {
            for (const canvas::Series* series : model.seriesOfPane(pane)) {
                if (driver.controller().codeOfSeries(series->id()) == code)
                    return static_cast<const canvas::LineSeries*>(series)->style().colour.alphaF();
            }
        }
        // No line for the code; no alpha can be -1, so any comparison against it fails.
        return -1;
    }
};

using OptionalText = std::optional<QString>;
using OptionalLead = std::optional<int>;

} // namespace

class FocusTest final : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the focus setting, the legend or panel row under the pointer, the chart line
    // under it, and the expected focused code and forward lead. A forward line's key is its code
    // followed by "#" and the lead.
    void resolvedFocus_data()
    {
        QTest::addColumn<bool>("focusOn");
        QTest::addColumn<OptionalText>("pointed");
        QTest::addColumn<OptionalText>("chartKey");
        QTest::addColumn<OptionalText>("code");
        QTest::addColumn<OptionalLead>("lead");

        const OptionalText none;
        const OptionalLead noLead;
        QTest::newRow("indicator row") << true << OptionalText(kDema) << none << OptionalText(kDema) << noLead;
        QTest::newRow("indicator row, focus off") << false << OptionalText(kDema) << none << none << noLead;
        QTest::newRow("hidden row") << true << OptionalText(kFreq) << none << none << noLead;
        // A hidden row under the pointer gives no focus of its own, so the line under the pointer
        // decides.
        QTest::newRow("hidden row over a line")
            << true << OptionalText(kFreq) << OptionalText(kNwe) << OptionalText(kNwe) << noLead;
        // ZIVIZ is shown but built without a prediction, and pointing at its row still focuses
        // nothing.
        QTest::newRow("signal-only row") << true << OptionalText(kZiviz) << none << none << noLead;
        QTest::newRow("line on the chart") << true << none << OptionalText(kNwe) << OptionalText(kNwe) << noLead;
        QTest::newRow("forward line, wanted lead")
            << true << none << OptionalText(kDema + QStringLiteral("#3")) << OptionalText(kDema) << OptionalLead(3);
        // Lead 2 is not among DEMA's wanted leads 1 and 3, so the code is focused without a lead.
        QTest::newRow("forward line, lead not wanted")
            << true << none << OptionalText(kDema + QStringLiteral("#2")) << OptionalText(kDema) << noLead;
        // A pointed row takes precedence over the forward line beneath it, so DEMA is focused with
        // no lead, even though lead 3 is wanted.
        QTest::newRow("forward line under a pointed row")
            << true << OptionalText(kDema) << OptionalText(kDema + QStringLiteral("#3")) << OptionalText(kDema)
            << noLead;
        QTest::newRow("forward line, focus off")
            << false << none << OptionalText(kDema + QStringLiteral("#3")) << none << noLead;
        QTest::newRow("nothing") << true << none << none << none << noLead;
    }

    void resolvedFocus()
    {
        QFETCH(bool, focusOn);
        QFETCH(OptionalText, pointed);
        QFETCH(OptionalText, chartKey);
        QFETCH(OptionalText, code);
        QFETCH(OptionalLead, lead);

        Fixture f(focusOn);
        // The settings' focus flag, the pointer pair and the driver's indicators, visible codes
        // and forward wants are all resolveFocus reads here.
        const chart::ResolvedFocus focus =
            chart::resolveFocus(f.driver.settings().focus, {pointed, chartKey}, f.driver.indicators(),
                                f.driver.visibleCodes(), f.driver.forwardWants());
        QCOMPARE(focus.code, code);
        QCOMPARE(focus.forwardLead, lead);

        // The chart: the focused code's lines keep their alpha, every other code's fade to a quarter.
        f.driver.setFocus(focus.code);
        // The scene must hold exactly the key derived from the resolved focus, which is empty when
        // there is no lead.
        f.driver.controller().setForwardFocus(focus.forwardKey());
        QCOMPARE(f.driver.controller().scene().focusedForwardKey, focus.forwardKey());
        const double nweAlpha = 0.5; // a channel's middle line
        // NWE fades only when some other code holds focus; no focus leaves every line at full
        // alpha. For example, focus on DEMA gives NWE 0.5 * 0.25 = 0.125 and DEMA 1.0.
        const bool nweFaded = focus.code && *focus.code != kNwe;
        constexpr double kColourStep = 0.001; // colours hold 16-bit alphas
        QVERIFY(qAbs(f.lineAlpha(kNwe) - (nweFaded ? nweAlpha * 0.25 : nweAlpha)) < kColourStep);
        QVERIFY(qAbs(f.lineAlpha(kDema) - (focus.code && *focus.code != kDema ? 0.25 : 1.0)) < kColourStep);

        // The legend's forward row appears for a focused forward line only.
        legend::ChartLegend legend(&f.host, f.timers);
        // The other inputs are null and nullopt, so only the resolved focus and the forward wants
        // decide. The row exists exactly when a lead is expected, and then carries DEMA with that
        // lead as k.
        legend.setForwardFocus(chart::legendForwardFocus(focus, nullptr, f.driver.forwardWants(), std::nullopt));
        QCOMPARE(legend.state().forwardFocus.has_value(), lead.has_value());
        if (lead) {
            QCOMPARE(legend.state().forwardFocus->code, kDema);
            QCOMPARE(legend.state().forwardFocus->k, *lead);
        }
    }

    // Each named cause should close the magnifier open on DEMA. The empty cause hides NWE instead,
    // which leaves DEMA a forecast item, so the magnifier stays open.
    void magnifierClosesByItself_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("hidden") << QStringLiteral("hidden");
        QTest::newRow("forward lines leave the plan") << QStringLiteral("plan");
        QTest::newRow("left the catalog") << QStringLiteral("catalog");
        QTest::newRow("still a forecast item") << QString();
    }

    void magnifierClosesByItself()
    {
        QFETCH(QString, cause);
        Fixture f;
        // toggle opens the magnifier on DEMA, and follow reads the driver in the UTC zone.
        chart::ChartMagnifierLink magnifier(f.timers, &f.host);
        magnifier.toggle(kDema);
        magnifier.follow(f.driver, QStringLiteral("UTC"));
        QCOMPARE(magnifier.code(), OptionalText(kDema));

        // The three closing causes are hiding DEMA, taking forward access away, and dropping DEMA
        // from the catalog.
        if (cause == QLatin1String("hidden"))
            f.driver.setSettings(
                indicators::withVisibility(f.driver.settings(), {kDema}, false, market::TimeFrame::M15));
        else if (cause == QLatin1String("plan"))
            f.driver.setForwardAccess(indicators::forwardAccess(false, false));
        else if (cause == QLatin1String("catalog"))
            f.driver.setCatalog(catalog(false));
        else
            f.driver.setSettings(
                indicators::withVisibility(f.driver.settings(), {kNwe}, false, market::TimeFrame::M15));
        // A second follow rereads the driver after the change. The code survives only for the
        // empty cause.
        magnifier.follow(f.driver, QStringLiteral("UTC"));
        QCOMPARE(magnifier.code().has_value(), cause.isEmpty());
    }
};

// Called from the shared main, which adds the qExec result to its failure count.
int runFocusTests(int argc, char** argv)
{
    FocusTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_focus.moc"
