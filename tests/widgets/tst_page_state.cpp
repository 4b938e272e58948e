// The page-state widget: its screens, driven by hand and by a ResourceLoader over a scripted
// service, and the state boxes standing centred at the one state width.

#include "tests/support/ScriptedTransport.h"
#include "ui/core/AppEvents.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/NetworkStatus.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/RateLimitCountdown.h"
#include "ui/net/RateLimitGate.h"
#include "ui/net/ResourceLoader.h"
#include "ui/net/ServiceClient.h"
#include "ui/widgets/ErrorBox.h"
#include "ui/widgets/LockedBox.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/Skeleton.h"
#include "ui/widgets/StateBox.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace talvo;
using namespace talvo::widgets;

// Checks which screen the page-state widget shows: the loading skeleton, the empty notice, the
// error box, the locked box or the content. It drives the widget both through direct show calls
// and through bindToLoader, which ties it to a ResourceLoader whose requests go to a
// ScriptedTransport. Each test builds a fresh PageFixture, starts the loader, scripts the
// transport's answer, then compares screen() with what is actually visible. Rate-limit pauses run
// on ManualTimers, so time moves only when advance is called. The metatype declaration lets
// PageScreen pass through QTest data columns, QFETCH and QSignalSpy arguments.
Q_DECLARE_METATYPE(talvo::widgets::PageScreen)

namespace {

// A page over a scripted service: a loader of /items bound to a page state around a label.
struct PageFixture {
    // Members are built in declaration order and destroyed in reverse, so everything that the
    // gate, client, countdown, loader and state take as constructor arguments is declared above
    // them.
    core::ManualTimers timers;
    core::MemoryLocalStore store;
    core::AppEvents events;
    core::ManualNetworkStatus network;
    testing::ScriptedTransport transport;
    net::RateLimitGate gate{timers};
    net::ServiceClient client{net::ServiceClientDeps{transport, timers, store, events, gate, net::BuildKind::Desktop,
                                                     QStringLiteral("http://127.0.0.1:8080/api/v1")}};
    net::RateLimitCountdown countdown{gate, timers};
    net::ResourceLoader loader{client};
    PageState state{countdown, network};
    QLabel* content = new QLabel(QStringLiteral("items"));

    PageFixture()
    {
        // The label becomes the Content screen, so a Content result means this label is the
        // visible child.
        state.setContent(content);
        // "Nothing yet" is the title that the empty-list row of firstAnswer expects.
        state.setEmptyText(fixedText(QStringLiteral("Nothing yet")));
        // Every test asks for /items unless it clears the request, as
        // loaderWithNothingToLoadShowsTheEmptyNotice does.
        loader.setRequest(QStringLiteral("/items"));
    }

    // The screen the user sees, read from what is visible rather than from screen().
    PageScreen visibleScreen() const
    {
        // isVisibleTo checks visibility relative to the state widget, so it works in tests that
        // never show the window. The boxes are checked in a fixed order, and Content is the
        // fallback when none of them is visible.
        if (state.skeleton()->isVisibleTo(&state))
            return PageScreen::Loading;
        if (state.emptyBox()->isVisibleTo(&state))
            return PageScreen::Empty;
        if (state.errorBox()->isVisibleTo(&state))
            return PageScreen::Error;
        if (state.lockedBox()->isVisibleTo(&state))
            return PageScreen::Locked;
        return PageScreen::Content;
    }

    // Null when the error box has no action button; the rate-limit test relies on that.
    QPushButton* tryAgain() const { return state.errorBox()->box()->actionButton(); }
};

// Builds {"error":{"code":…,"message":…}} by plain concatenation with no escaping, so code and
// message must not contain quotes or backslashes.
QByteArray errorBody(const char* code, const char* message)
{
    return QByteArrayLiteral("{\"error\":{\"code\":\"") + code + "\",\"message\":\"" + message + "\"}}";
}

} // namespace

// init runs before every test and resets the locale to English, because the expected texts are
// English literals and one test switches to Hungarian.
class PageStateTest final : public QObject {
    Q_OBJECT

private slots:
    void init() { i18n::setLocale(QStringLiteral("en")); }
    void loadingThenErrorThenRetryThenContent();
    void firstAnswer_data();
    void firstAnswer();
    void rateLimitCountsDownAndResumesWithoutRetry();
    void skeletonAndErrorBoxOnlyWithoutData();
    void loaderWithNothingToLoadShowsTheEmptyNotice();
    void lockedScreenNamesThePlanAndOffersPlans();
    void screenChangesAreReportedOnce();
    void boxesStandCentredAtTheStateWidth_data();
    void boxesStandCentredAtTheStateWidth();
    void skeletonTakesTheLinesAndNameOfThePage();
};

// Trace: start shows Loading. A 500 answer shows Error, with the server message "database is down"
// shown as "Database is down.". Clicking Try again sends a second request and returns to Loading.
// A JSON array then brings up the content label.
void PageStateTest::loadingThenErrorThenRetryThenContent()
{
    PageFixture f;
    bindToLoader(f.state, f.loader);
    f.loader.start();
    QCOMPARE(f.visibleScreen(), PageScreen::Loading);

    f.transport.answer(500, errorBody("internal", "database is down"));
    QCOMPARE(f.state.screen(), PageScreen::Error);
    QCOMPARE(f.visibleScreen(), PageScreen::Error);
    QCOMPARE(f.state.errorBox()->box()->bodyText(), QStringLiteral("Database is down."));
    QVERIFY(f.tryAgain());
    QCOMPARE(f.tryAgain()->text(), QStringLiteral("Try again"));

    f.tryAgain()->click();
    QCOMPARE(f.transport.sentCount(), 2);
    QCOMPARE(f.visibleScreen(), PageScreen::Loading);

    f.transport.answerJson(QJsonArray{1, 2});
    QCOMPARE(f.state.screen(), PageScreen::Content);
    QCOMPARE(f.visibleScreen(), PageScreen::Content);
    QVERIFY(f.content->isVisibleTo(&f.state));
}

// The title column is checked only for the Empty, Error and Locked screens, so the content row
// leaves it empty. The two 403 rows differ only in lockable: without locked texts, a forbidden
// answer is an ordinary error.
void PageStateTest::firstAnswer_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("lockable");
    QTest::addColumn<PageScreen>("screen");
    QTest::addColumn<QString>("title");

    QTest::newRow("data") << 200 << QByteArray("[1]") << false << PageScreen::Content << QString();
    QTest::newRow("empty list") << 200 << QByteArray("[]") << false << PageScreen::Empty << "Nothing yet";
    QTest::newRow("server error") << 500 << errorBody("internal", "boom") << false << PageScreen::Error
                                  << "Something went wrong";
    QTest::newRow("no answer") << 0 << QByteArray() << false << PageScreen::Error << "You are offline";
    QTest::newRow("forbidden on a plan-bound page")
        << 403 << errorBody("forbidden", "not in your plan") << true << PageScreen::Locked << "Not in your plan";
    QTest::newRow("forbidden elsewhere") << 403 << errorBody("forbidden", "not in your plan") << false
                                         << PageScreen::Error << "Something went wrong";
}

void PageStateTest::firstAnswer()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, lockable);
    QFETCH(PageScreen, screen);
    QFETCH(QString, title);

    PageFixture f;
    // Only a page with locked texts can turn a 403 into the Locked screen.
    if (lockable)
        f.state.setLockedText(fixedText(QStringLiteral("Not in your plan")), {});
    // The predicate tells bindToLoader which data counts as empty: "[]" gives Empty, while "[1]"
    // gives Content.
    bindToLoader(f.state, f.loader,
                 {[](const QJsonValue& data) { return data.isArray() && data.toArray().isEmpty(); }});
    f.loader.start();
    // A status of 0 makes the transport fail with no answer at all, which the "no answer" row
    // expects to read as offline.
    if (status == 0)
        f.transport.fail();
    else
        f.transport.answer(status, body);

    QCOMPARE(f.state.screen(), screen);
    QCOMPARE(f.visibleScreen(), screen);
    switch (screen) {
    case PageScreen::Empty: QCOMPARE(f.state.emptyBox()->titleText(), title); break;
    case PageScreen::Error:
        QCOMPARE(f.state.errorBox()->box()->titleText(), title);
        QVERIFY(f.tryAgain()); // every failure but a pause can be tried again
        break;
    case PageScreen::Locked: QCOMPARE(f.state.lockedBox()->box()->titleText(), title); break;
    case PageScreen::Loading:
    case PageScreen::Content: break;
    }
}

// A 429 with Retry-After 3 shows a countdown instead of a Try again button. After 1000 ms it reads
// 2s, and once 3000 ms have passed in total the loader sends its second request unprompted and
// shows Loading again.
void PageStateTest::rateLimitCountsDownAndResumesWithoutRetry()
{
    PageFixture f;
    bindToLoader(f.state, f.loader);
    f.loader.start();
    f.transport.answer(429, errorBody("rate_limited", "too many requests"), {{"Retry-After", "3"}});

    QCOMPARE(f.visibleScreen(), PageScreen::Error);
    QVERIFY(f.state.errorBox()->isRateLimitStatus());
    QVERIFY(!f.tryAgain());
    QCOMPARE(f.state.errorBox()->box()->bodyText(), QStringLiteral("Resuming in 3s."));
    f.timers.advance(1000);
    QCOMPARE(f.state.errorBox()->box()->bodyText(), QStringLiteral("Resuming in 2s."));

    f.timers.advance(2000); // the pause ends: the loader asks again by itself
    QCOMPARE(f.transport.sentCount(), 2);
    QCOMPARE(f.visibleScreen(), PageScreen::Loading);
    f.transport.answerJson(QJsonArray{1});
    QCOMPARE(f.visibleScreen(), PageScreen::Content);
}

// Once data has arrived, neither a reload in flight nor a failed reload replaces it: the skeleton
// and error box appear only while there is no data.
void PageStateTest::skeletonAndErrorBoxOnlyWithoutData()
{
    PageFixture f;
    bindToLoader(f.state, f.loader);
    f.loader.start();
    f.transport.answerJson(QJsonArray{1});
    QCOMPARE(f.visibleScreen(), PageScreen::Content);

    f.loader.reload();
    QVERIFY(f.loader.loading());
    QCOMPARE(f.visibleScreen(), PageScreen::Content); // the data stays while it reloads
    f.transport.answer(500, errorBody("internal", "boom"));
    QVERIFY(f.loader.error());
    QCOMPARE(f.visibleScreen(), PageScreen::Content); // and after the reload failed
}

// With an empty request, start sends nothing and the page goes straight to the empty notice.
void PageStateTest::loaderWithNothingToLoadShowsTheEmptyNotice()
{
    PageFixture f;
    f.loader.setRequest(QString());
    bindToLoader(f.state, f.loader);
    f.loader.start();
    QCOMPARE(f.transport.sentCount(), 0);
    QCOMPARE(f.visibleScreen(), PageScreen::Empty);
}

void PageStateTest::lockedScreenNamesThePlanAndOffersPlans()
{
    PageFixture f;
    // The lambda captures plan by reference, so the value set below is the one the locked box
    // shows.
    std::optional<QString> plan;
    f.state.setLockedText(fixedText(QStringLiteral("Not in your plan")), fixedText(QStringLiteral("Upgrade.")),
                          [&plan] { return plan; });
    QSignalSpy plans(&f.state, &PageState::comparePlansRequested);
    plan = QStringLiteral("Pro"); // read when the failure arrives, not when the page was built
    // A 403 forbidden API error reaches the Locked screen here because locked texts were set
    // above.
    f.state.showFailure(net::RequestError::fromApi({403, QStringLiteral("forbidden"), {}, {}, {}}));

    QCOMPARE(f.visibleScreen(), PageScreen::Locked);
    // The body joins the locked text and the plan sentence with a space.
    QCOMPARE(f.state.lockedBox()->box()->bodyText(), QStringLiteral("Upgrade. Your plan: Pro."));
    QPushButton* compare = f.state.lockedBox()->box()->actionButton();
    QVERIFY(compare);
    QCOMPARE(compare->text(), QStringLiteral("Compare plans"));
    compare->click();
    QCOMPARE(plans.size(), 1);
}

// A fresh state already shows Loading, so showLoading emits nothing. The second identical
// showError emits nothing either, which leaves exactly two signals: Error, then Content.
void PageStateTest::screenChangesAreReportedOnce()
{
    PageFixture f;
    QSignalSpy changes(&f.state, &PageState::screenChanged);
    f.state.showLoading(); // already loading
    QCOMPARE(changes.size(), 0);
    const net::RequestError failure = net::RequestError::network(QStringLiteral("connection refused"));
    f.state.showError(failure);
    f.state.showError(failure);
    f.state.showContent();
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes.at(0).at(0).value<PageScreen>(), PageScreen::Error);
    QCOMPARE(changes.at(1).at(0).value<PageScreen>(), PageScreen::Content);
}

void PageStateTest::boxesStandCentredAtTheStateWidth_data()
{
    QTest::addColumn<PageScreen>("screen");
    QTest::newRow("loading") << PageScreen::Loading;
    QTest::newRow("empty") << PageScreen::Empty;
    QTest::newRow("error") << PageScreen::Error;
    QTest::newRow("locked") << PageScreen::Locked;
}

// Each state box must be kmetrics::kStateBoxWidthPx wide with its centre at (500, 300) in a
// 1000×600 widget. The 1 px tolerance allows for rounding when the leftover space is odd. No data
// row uses Content, so box is never null at the checks.
void PageStateTest::boxesStandCentredAtTheStateWidth()
{
    QFETCH(PageScreen, screen);
    PageFixture f;
    // Set for every row; only the locked row needs a title for its box.
    f.state.setLockedText(fixedText(QStringLiteral("Not in your plan")), {});
    QWidget* box = nullptr;
    switch (screen) {
    case PageScreen::Loading:
        f.state.showLoading();
        box = f.state.skeleton();
        break;
    case PageScreen::Empty:
        f.state.showEmpty();
        box = f.state.emptyBox();
        break;
    case PageScreen::Error:
        f.state.showError(net::RequestError::network(QStringLiteral("connection refused")));
        box = f.state.errorBox();
        break;
    case PageScreen::Locked:
        f.state.showLocked(std::nullopt);
        box = f.state.lockedBox();
        break;
    case PageScreen::Content: break;
    }
    f.state.resize(1000, 600);
    f.state.show();
    // Geometry is read only after the window is exposed, since layouts are applied once the widget
    // is shown.
    QVERIFY(QTest::qWaitForWindowExposed(&f.state));
    QCOMPARE(box->width(), metrics::kStateBoxWidthPx);
    const QPoint centre = box->mapTo(&f.state, box->rect().center());
    QVERIFY2(qAbs(centre.x() - 500) <= 1, qPrintable(QString::number(centre.x())));
    QVERIFY2(qAbs(centre.y() - 300) <= 1, qPrintable(QString::number(centre.y())));
}

// The skeleton is named "Loading" by default, and five lines take the fixed widths 40, 85, 70, 60
// and 90 percent. A catalogText name is looked up again after a locale change, so the Hungarian
// name differs from the English one.
void PageStateTest::skeletonTakesTheLinesAndNameOfThePage()
{
    PageFixture f;
    QCOMPARE(f.state.skeleton()->accessibleName(), QStringLiteral("Loading"));
    f.state.setSkeletonLines(5);
    QCOMPARE(f.state.skeleton()->widthsPercent(), (QList<int>{40, 85, 70, 60, 90}));
    f.state.setLoadingName(catalogText(QStringLiteral("chart.loadingChart")));
    const QString english = f.state.skeleton()->accessibleName();
    QCOMPARE(english, i18n::text(QStringLiteral("chart.loadingChart")));
    i18n::setLocale(QStringLiteral("hu"));
    QCOMPARE(f.state.skeleton()->accessibleName(), i18n::text(QStringLiteral("chart.loadingChart")));
    QVERIFY(f.state.skeleton()->accessibleName() != english);
    // Restores English for the tests that follow, as init would.
    i18n::setLocale(QStringLiteral("en"));
}

// Runs every slot of the test object and returns QTest's result code for a caller to combine with
// the other suites.
int runPageStateTests(int argc, char** argv)
{
    PageStateTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_page_state.moc"
