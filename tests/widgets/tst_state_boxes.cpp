// The error box in its three forms, the rate-limit line and the locked box.

#include "ui/core/ManualTimers.h"
#include "ui/core/NetworkStatus.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ErrorText.h"
#include "ui/net/RateLimitCountdown.h"
#include "ui/net/RateLimitGate.h"
#include "ui/widgets/ErrorBox.h"
#include "ui/widgets/LockedBox.h"
#include "ui/widgets/RateLimitLine.h"
#include "ui/widgets/StateBox.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace talvo;
using namespace talvo::widgets;

namespace {
// Exercises ErrorBox, RateLimitLine and LockedBox on their own, without a page around them. Each
// test gets a Pause: a RateLimitGate and RateLimitCountdown over ManualTimers, plus a
// ManualNetworkStatus. Closing the gate for some seconds starts a pause, and advancing the timers
// moves it on by hand. The tests expect ErrorBox to choose its title and body from the error, the
// pause and the network state, and to offer Try again only for a non-rate-limit error that has a
// retry action. apiError builds an API RequestError from just a status, code and message.
net::RequestError apiError(int status, const QString& code = {}, const QString& message = {})
{
    return net::RequestError::fromApi({status, code, message, {}, {}});
}

// Declared in construction order: the gate and countdown take the timers declared above them.
struct Pause {
    core::ManualTimers timers;
    core::ManualNetworkStatus network;
    net::RateLimitGate gate{timers};
    net::RateLimitCountdown countdown{gate, timers};
};
} // namespace

class StateBoxTest final : public QObject {
    Q_OBJECT

private slots:
    void init() { i18n::setLocale(QStringLiteral("en")); }
    // cleanup also resets the locale, because textsFollowTheLocale switches to Hungarian and does
    // not switch back.
    void cleanup() { i18n::setLocale(QStringLiteral("en")); }
    void rateLimitShowsLiveCountdownWithoutRetry();
    void alerts_data();
    void alerts();
    void goingOfflineChangesTheText();
    void retryButtonRunsTheAction();
    void textsFollowTheLocale();
    void rateLimitLineCountsDown();
    void lockedBoxNamesThePlan();
};

// Remaining time is shown rounded up to whole seconds. With 3 s left, 1000 ms gives 2s, and 2999
// ms in total leaves 1 ms, which still reads 1s. At exactly 3000 ms it reads "Resuming…". No
// button appears, even though a retry action is set.
void StateBoxTest::rateLimitShowsLiveCountdownWithoutRetry()
{
    Pause pause;
    pause.gate.close(3);
    ErrorBox box(pause.countdown, pause.network);
    box.setRetryAction([] {});
    box.setError(apiError(429, QStringLiteral("rate_limited")));
    QVERIFY(box.isRateLimitStatus());
    QCOMPARE(box.box()->titleText(), QStringLiteral("Too many requests"));
    QCOMPARE(box.box()->bodyText(), QStringLiteral("Resuming in 3s."));
    QVERIFY(!box.box()->actionButton());
    pause.timers.advance(1000);
    QCOMPARE(box.box()->bodyText(), QStringLiteral("Resuming in 2s."));
    pause.timers.advance(1999);
    QCOMPARE(box.box()->bodyText(), QStringLiteral("Resuming in 1s."));
    pause.timers.advance(1);
    QCOMPARE(box.box()->bodyText(), QStringLiteral("Resuming…"));
}

void StateBoxTest::alerts_data()
{
    QTest::addColumn<net::RequestError>("error");
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("title");
    // An empty text means the body is expected to be the errorText of the error itself.
    QTest::addColumn<QString>("text"); // empty: errorText(error)
    const QString offlineText = QStringLiteral("No connection to the server. The data shown may be out of date.");
    // Being offline overrides a server error's title and text, as the second row shows.
    QTest::newRow("no answer") << net::RequestError::network(QStringLiteral("connection refused")) << true
                               << "You are offline" << offlineText;
    QTest::newRow("server error while offline") << apiError(500, QStringLiteral("internal"), QStringLiteral("boom"))
                                                << false << "You are offline" << offlineText;
    QTest::newRow("server error") << apiError(500, QStringLiteral("internal"), QStringLiteral("boom")) << true
                                  << "Something went wrong" << QString();
    QTest::newRow("not found") << apiError(404, QStringLiteral("not_found"), QStringLiteral("no such export")) << true
                               << "Something went wrong" << QString();
}

void StateBoxTest::alerts()
{
    QFETCH(net::RequestError, error);
    QFETCH(bool, online);
    QFETCH(QString, title);
    QFETCH(QString, text);
    Pause pause;
    pause.network.setOnline(online);
    ErrorBox box(pause.countdown, pause.network);
    box.setError(error);
    QVERIFY(!box.isRateLimitStatus());
    QCOMPARE(box.box()->kind(), StateKind::Error);
    QCOMPARE(box.box()->titleText(), title);
    QCOMPARE(box.box()->bodyText(), text.isEmpty() ? net::errorText(error) : text);
    QVERIFY(!box.box()->actionButton()); // no retry action given
}

// Going offline changes the title on its own, without another setError call.
void StateBoxTest::goingOfflineChangesTheText()
{
    Pause pause;
    ErrorBox box(pause.countdown, pause.network);
    box.setError(apiError(503, QStringLiteral("unavailable"), QStringLiteral("down")));
    QCOMPARE(box.box()->titleText(), QStringLiteral("Something went wrong"));
    pause.network.setOnline(false);
    QCOMPARE(box.box()->titleText(), QStringLiteral("You are offline"));
}

void StateBoxTest::retryButtonRunsTheAction()
{
    Pause pause;
    ErrorBox box(pause.countdown, pause.network);
    int retries = 0;
    box.setError(apiError(500, QStringLiteral("internal"), QStringLiteral("boom")));
    // The retry action may be set after the error; clearing it with an empty function removes the
    // button again.
    box.setRetryAction([&retries] { ++retries; });
    QPushButton* button = box.box()->actionButton();
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Try again"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(retries, 1);
    box.setRetryAction({});
    QVERIFY(!box.box()->actionButton());
}

// After the switch to Hungarian, the title and the 4-second body are read again from the
// catalogue, with the seconds passed as the parameter s.
void StateBoxTest::textsFollowTheLocale()
{
    Pause pause;
    pause.gate.close(4);
    ErrorBox box(pause.countdown, pause.network);
    box.setError(apiError(429));
    i18n::setLocale(QStringLiteral("hu"));
    QCOMPARE(box.box()->titleText(), i18n::text(QStringLiteral("error.tooMany")));
    QCOMPARE(box.box()->bodyText(), i18n::text(QStringLiteral("error.resumingIn"), {{QStringLiteral("s"), 4}}));
    QVERIFY(box.box()->titleText() != QStringLiteral("Too many requests"));
}

// The one-line form counts down from 2s and reads "resuming…" once the 2000 ms have passed.
void StateBoxTest::rateLimitLineCountsDown()
{
    Pause pause;
    pause.gate.close(2);
    RateLimitLine line(pause.countdown);
    QCOMPARE(line.text(), QStringLiteral("Too many requests — resuming in 2s"));
    pause.timers.advance(2000);
    QCOMPARE(line.text(), QStringLiteral("Too many requests — resuming…"));
}

// The body stays empty until there is a plan. A plan alone gives "Your plan: Pro.", and a text is
// placed before the plan sentence. The Compare plans button is present and emits once per click.
void StateBoxTest::lockedBoxNamesThePlan()
{
    LockedBox box;
    box.setTitle([] { return QStringLiteral("Exports are not in your plan"); });
    QCOMPARE(box.box()->bodyText(), QString());
    box.setPlan(QStringLiteral("Pro"));
    QCOMPARE(box.box()->bodyText(), QStringLiteral("Your plan: Pro."));
    box.setText([] { return QStringLiteral("Exports come with Max."); });
    QCOMPARE(box.box()->bodyText(), QStringLiteral("Exports come with Max. Your plan: Pro."));
    QCOMPARE(box.box()->kind(), StateKind::Locked);
    QSignalSpy compare(&box, &LockedBox::comparePlansRequested);
    QCOMPARE(box.box()->actionButton()->text(), QStringLiteral("Compare plans"));
    QTest::mouseClick(box.box()->actionButton(), Qt::LeftButton);
    QCOMPARE(compare.count(), 1);
}

int runStateBoxTests(int argc, char** argv)
{
    StateBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_state_boxes.moc"
