/*
 * Fetches the indicator catalog once from a started service through the client's own request
 * pipeline, then checks what the indicator functions build from it. initTestCase starts the
 * service, builds a CatalogPipeline with a session token and waits for fetchIndicatorCatalog to
 * answer. Every later test reads only the stored m_catalog, so that first step must succeed. The
 * tests check catalog order and group coverage. They check that the panes paneList gives match the
 * panes the items are placed on, under every oscillator layout with the curve on and off. They
 * also check that forward wants follow exactly the codes that predict.
 */
#include "tst_servicecatalog.h"

#include "EnglishTexts.h"
#include "ui/core/AppEvents.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/QtTimers.h"
#include "ui/indicators/ChartIndicators.h"
#include "ui/indicators/CodeRules.h"
#include "ui/indicators/ForwardWants.h"
#include "ui/indicators/IndicatorGroups.h"
#include "ui/indicators/PaneList.h"
#include "ui/market/ForwardSyntax.h"
#include "ui/market/MarketApi.h"
#include "ui/net/QtHttpTransport.h"
#include "ui/net/RateLimitGate.h"

#include <QTest>

using namespace talvo;
using namespace talvo::indicators;

// The client's real pipeline against the running service.
struct CatalogPipeline {
    // Members are built in declaration order, timers first and client last, whatever this list's
    // order. The gate and the client therefore get references to members that are already
    // constructed. Declaring client above any of them would hand it an unbuilt object.
    explicit CatalogPipeline(const QString& baseUrl)
        : transport(baseUrl)
        , gate(timers)
        , client(net::ServiceClientDeps{transport, timers, store, events, gate, net::BuildKind::Desktop, baseUrl})
    {
    }
    core::QtTimers timers;
    net::QtHttpTransport transport;
    core::MemoryLocalStore store;
    core::AppEvents events;
    net::RateLimitGate gate;
    net::ServiceClient client;
};

namespace {

// Upper bound in milliseconds for the catalog answer; qWaitFor keeps processing events meanwhile,
// so the network reply can arrive.
constexpr int kWaitMs = 20000;

// Collects the distinct codes of the items: duplicate codes collapse to one entry, and an empty
// list gives an empty set.
QSet<QString> codesOf(const QList<ChartIndicator>& items)
{
    QSet<QString> codes;
    for (const ChartIndicator& item : items)
        codes.insert(item.code);
    return codes;
}

} // namespace

ServiceCatalogTest::ServiceCatalogTest() = default;
ServiceCatalogTest::~ServiceCatalogTest() = default;

void ServiceCatalogTest::initTestCase()
{
    QVERIFY(m_service.start());
    m_pipeline = std::make_unique<CatalogPipeline>(m_service.baseUrl());
    m_pipeline->client.credentials().setSessionToken(m_service.sessionToken(QStringLiteral("trader@talvo.dev")));
    std::optional<market::MarketResult<std::vector<market::IndicatorDefinition>>> result;
    // The answer lands in result through the reference capture; the next line runs the event loop
    // until it is set or kWaitMs passes.
    market::fetchIndicatorCatalog(m_pipeline->client, {}, [&result](const auto& answer) { result = answer; });
    QVERIFY(QTest::qWaitFor([&result] { return result.has_value(); }, kWaitMs));
    QVERIFY(result->ok());
    // Reading value is only sound because ok() was verified on the line above.
    m_catalog = *result->value;
    QVERIFY(!m_catalog.empty());
}

void ServiceCatalogTest::catalogInCatalogOrder()
{
    // With no visible codes and default options there must still be one item per catalog
    // definition, as the size comparison requires.
    const auto items = chartIndicators(m_catalog, {}, ChartIndicatorOptions{});
    QCOMPARE(items.size(), qsizetype(m_catalog.size()));
    QSet<IndicatorGroup> groups;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ChartIndicator& item = items.at(i);
        groups.insert(item.group);
        // An item's group must agree with the group its type's traits give; the code is the
        // failure message.
        QVERIFY2(typeTraits(item.type).group == item.group, qPrintable(item.code));
        QVERIFY(!item.name.isEmpty() && !item.shortLabel.isEmpty());
        QVERIFY(item.precision >= 0 && item.precision <= 8);
        // Compares each item with the one before it, so no item may sort before its predecessor
        // under catalogLess; equal keys pass.
        if (i > 0) {
            const ChartIndicator& previous = items.at(i - 1);
            QVERIFY2(!catalogLess(item.code, item.type, previous.code, previous.type), qPrintable(item.code));
        }
    }
    // Exactly eleven distinct groups must appear across the whole catalog.
    QCOMPARE(groups.size(), 11);
}

void ServiceCatalogTest::panesMatchPlacementUnderEveryLayout_data()
{
    // Two rows per layout, curve on and off, so N layouts give 2N rows, each named after the
    // layout id.
    QTest::addColumn<OscLayout>("layout");
    QTest::addColumn<bool>("curveOn");
    for (const OscLayoutRecord& layout : oscLayouts()) {
        QTest::addRow("%s, curve on", qPrintable(layout.id)) << layout.layout << true;
        QTest::addRow("%s, curve off", qPrintable(layout.id)) << layout.layout << false;
    }
}

void ServiceCatalogTest::panesMatchPlacementUnderEveryLayout()
{
    QFETCH(OscLayout, layout);
    QFETCH(bool, curveOn);
    ChartIndicatorOptions options;
    options.layout = layout;
    options.curveOn = curveOn;
    // The first call only gathers every code; the second passes all of them as visible, so each
    // item is placed under these options.
    const auto all = chartIndicators(m_catalog, {}, options);
    const QSet<QString> visible = codesOf(all);
    const auto items = chartIndicators(m_catalog, visible, options);
    const auto panes = paneList(items, visible, layout, indicators::testing::englishText());

    QSet<QString> placed;
    for (const ChartIndicator& item : items)
        placed.insert(item.pane);
    // Pane ids must be unique in the list, and every pane except the price pane needs a label.
    QSet<QString> listed;
    for (const PaneSpec& pane : panes) {
        QVERIFY2(!listed.contains(pane.id), qPrintable(pane.id));
        listed.insert(pane.id);
        QVERIFY(pane.id == kPricePane || !pane.label.isEmpty());
    }
    // Price pane first and volatility pane last; the set comparison then requires every placed
    // pane to be listed and every listed pane to hold at least one item.
    QCOMPARE(panes.front().id, kPricePane);
    QCOMPARE(panes.back().id, kVolatilityPane);
    QCOMPARE(listed, placed);
    // The momentum fractal pane is listed only when the curve is on and the layout is not
    // Separate.
    QCOMPARE(listed.contains(kMomentumFractalPane), curveOn && layout != OscLayout::Separate);
}

void ServiceCatalogTest::forwardWantsCoverPredictingCodes()
{
    const auto items = chartIndicators(m_catalog, {}, ChartIndicatorOptions{});
    const QSet<QString> visible = codesOf(items);
    // Forwarding is on, and every visible code gets the same entry.
    ForwardPrefs prefs;
    prefs.on = true;
    for (const QString& code : visible)
        prefs.codes.insert(code, {true, {1, 2, 3}});
    // The loop checks both directions: a code is wanted exactly when it predicts, is not
    // signal-only and has a forward spec, so any extra or missing want fails.
    const auto wants = userForwardWants(prefs, forwardAccess(true, true), items, visible);
    QVERIFY(!wants.empty());
    for (const ChartIndicator& item : items) {
        const bool wanted = wants.count(item.code) > 0;
        QCOMPARE(wanted, item.predicts && !item.signalOnly && forwardSpec(item.code).has_value());
    }
    // The wants must also give a non-empty request parameter.
    QVERIFY(!market::forwardParameter(wants).isEmpty());
}
