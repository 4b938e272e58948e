// The Telegram tab over a scripted service: the locked box without the feature (with "Disconnect"
// while /me still names a link), the code state that follows the link every 4 s and only then,
// a code expiring between two ticks, the move from code to connected, a refused code request
// (409 reloads the status), what the copy button copies, which bot links open, the channel
// list, and the code forgotten when the tab is left.

#include "LinkingShots.h"
#include "tests/account/AccountFixture.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/Router.h"
#include "ui/linking/TelegramFollow.h"
#include "ui/linking/TelegramTab.h"
#include "ui/widgets/ConfirmDialog.h"
#include "ui/widgets/CopyButton.h"
#include "ui/widgets/LockedBox.h"
#include "ui/widgets/StateBox.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace talvo;
using linking::TelegramLinkState;

namespace {

// Route the fixture starts on; leavingTheTabForgetsTheCode also navigates back to it to build a
// fresh tab.
const QString kTab = QStringLiteral("/account/telegram");
// Deep link that code() serves by default. In copyAndOpen_data it is the only row whose link
// opens: https on the host t.me. The other rows change either the host or the scheme.
const QString kDeepLink = QStringLiteral("https://t.me/TalvoLinkBot?start=K7QX2M");

// Status body with no link and no channels. Answering GET /telegram with it leaves the follow
// state at None until Connect is pressed, which startCode checks before clicking.
QJsonObject pending()
{
    return QJsonObject{
        {"linked", false}, {"status", "pending"}, {"removed_reason", QJsonValue::Null}, {"channels", QJsonArray{}}};
}

// Linked status with three channels: a member, one removed with the subscription_expired reason,
// and one whose status is null and which has no invite link or bot. channels() expects a text for
// each of the three but a button and bot label only for the first two. The join time is written as
// a double because JSON numbers are doubles.
QJsonObject linkedWithChannels(qint64 joinedAtMs)
{
    return QJsonObject{{"linked", true},
                       {"status", "linked"},
                       {"removed_reason", QJsonValue::Null},
                       {"channels", QJsonArray{QJsonObject{{"channel", "core"},
                                                           {"status", "member"},
                                                           {"joined_at", double(joinedAtMs)},
                                                           {"invite_link", "https://t.me/+TalvoCore"},
                                                           {"bot", "TalvoCoreBot"}},
                                               QJsonObject{{"channel", "fractal"},
                                                           {"status", "removed"},
                                                           {"joined_at", double(joinedAtMs)},
                                                           {"removed_reason", "subscription_expired"},
                                                           {"invite_link", "https://t.me/+TalvoFractal"},
                                                           {"bot", "TalvoFractalBot"}},
                                               QJsonObject{{"channel", "signals"}, {"status", QJsonValue::Null}}}}};
}

// Answer to POST /telegram/link. expires_at is absolute milliseconds on the fixture clock, so
// callers pass nowMs() plus a validity. For example, 6'000 gives a code that lapses after the 4 s
// tick but before the 8 s tick.
QJsonObject code(qint64 expiresAtMs, const QString& deepLink = kDeepLink)
{
    return QJsonObject{
        {"deep_link", deepLink}, {"token", "K7QX2M"}, {"bot", "TalvoLinkBot"}, {"expires_at", double(expiresAtMs)}};
}

// Grants the telegram feature in the /me entitlements. Tests that skip this see the locked box and
// no GET /telegram, as lockedWithoutTheFeature checks.
void withTelegram(testing::AccountFixture& f)
{
    f.me.insert("entitlements", QJsonObject{{"features", QJsonObject{{"telegram", QJsonArray{"core", "fractal"}}}},
                                            {"view_days", 365}});
}

} // namespace

class TelegramTabTest final : public QObject {
    Q_OBJECT

private:
    // Returns null once the router has left the tab; leavingTheTabForgetsTheCode relies on this to
    // see the tab destroyed.
    static linking::TelegramTab* tab(const testing::AccountFixture& f) { return f.find<linking::TelegramTab>(); }

    // Connect pressed with the status pending and a code valid for `validMs`.
    static void startCode(testing::AccountFixture& f, qint64 validMs, const QString& deepLink = kDeepLink)
    {
        // Both answers are scripted before the tab starts, so the status load and the code request
        // both find a reply.
        withTelegram(f);
        f.answer("GET", "/telegram", 200, pending());
        f.answer("POST", "/telegram/link", 200, code(f.timers.nowMs() + validMs, deepLink));
        f.start(kTab);
        // With the pending status alone the state is None, so the Code state seen after the click
        // comes from the Connect button.
        QCOMPARE(tab(f)->follow()->state(), TelegramLinkState::None);
        QTest::mouseClick(tab(f)->button(QStringLiteral("telegramConnect")), Qt::LeftButton);
        // Lets the POST answer arrive so the follow is already in Code when the caller inspects
        // it.
        f.settle();
    }

private slots:
    // Runs before every test function, so each one compares against the English texts.
    void init() { i18n::setLocale(QStringLiteral("en")); }

    void lockedWithoutTheFeature_data()
    {
        QTest::addColumn<QJsonValue>("telegram");
        QTest::addColumn<bool>("stillLinked");
        QTest::newRow("no link") << QJsonValue(QJsonValue::Null) << false;
        // Status "linked" with linked false still counts as linked for the box. The last row shows
        // that a user_unlinked reason hides the box even with status "linked".
        QTest::newRow("still linked") << QJsonValue(QJsonObject{{"status", "linked"}, {"linked", false}}) << true;
        QTest::newRow("removed") << QJsonValue(QJsonObject{{"status", "removed"}}) << false;
        QTest::newRow("linked but unlinked by the user")
            << QJsonValue(QJsonObject{{"status", "linked"}, {"removed_reason", "user_unlinked"}}) << false;
    }

    void lockedWithoutTheFeature()
    {
        QFETCH(QJsonValue, telegram);
        QFETCH(bool, stillLinked);
        testing::AccountFixture f;
        // Only the telegram field of /me is set and withTelegram is not called, so the feature is
        // absent in every row.
        f.me.insert("telegram", telegram);
        f.start(kTab);
        QVERIFY(tab(f)->lockedBox());
        QCOMPARE(tab(f)->lockedBox()->box()->titleText(), QStringLiteral("Telegram channels"));
        // The locked tab never asks for the link status.
        QCOMPARE(f.sentCount("GET", "/telegram"), 0);
        QWidget* still = tab(f)->findChild<QWidget*>(QStringLiteral("telegramStillLinked"));
        QCOMPARE(still->isVisible(), stillLinked);
        // Only the still-linked row has a Disconnect button to exercise.
        if (!stillLinked)
            return;
        testing::shootBoth(f.frame.get(), f.frame->services().theme, QStringLiteral("telegram-locked"));
        QTest::mouseClick(tab(f)->button(QStringLiteral("telegramDisconnect")), Qt::LeftButton);
        QVERIFY(tab(f)->disconnectDialog());
        // /me loads are counted before confirming, so the check below sees exactly one reload
        // caused by the disconnect.
        const int meLoads = f.sentCount("GET", "/me");
        // /me is changed before the confirmation, so the reload it triggers returns a removed link
        // and the still-linked box must hide.
        f.me.insert("telegram", QJsonObject{{"status", "removed"}, {"removed_reason", "user_unlinked"}});
        // Emitting confirmed directly takes the dialog's accept path without locating its button.
        emit tab(f)->disconnectDialog()->confirmed();
        f.settle();
        QCOMPARE(f.sentCount("DELETE", "/telegram/link"), 1);
        QCOMPARE(f.sentCount("GET", "/me"), meLoads + 1);
        // In the locked state the disconnect reloads /me and still sends no GET /telegram.
        QCOMPARE(f.sentCount("GET", "/telegram"), 0);
        QVERIFY(f.toastTexts().contains(QStringLiteral("Telegram disconnected")));
        QVERIFY(!still->isVisible());
    }

    void codeIsFollowedUntilLinked()
    {
        testing::AccountFixture f;
        startCode(f, 600'000);
        linking::TelegramFollow* follow = tab(f)->follow();
        QCOMPARE(follow->state(), TelegramLinkState::Code);
        QCOMPARE(tab(f)->badgeText(), QStringLiteral("Waiting for the bot"));
        QCOMPARE(tab(f)->buttonTexts(), (QStringList{"Check status", "New code", "Cancel"}));
        QVERIFY(follow->polling());
        testing::shootBoth(f.frame.get(), f.frame->services().theme, QStringLiteral("telegram-code"));

        const int loads = f.sentCount("GET", "/telegram");
        // 3'999 ms is one short of the first tick: no poll yet. The single extra millisecond then
        // triggers exactly one.
        f.timers.advance(3'999);
        f.settle();
        QCOMPARE(f.sentCount("GET", "/telegram"), loads);
        f.timers.advance(1);
        f.settle();
        QCOMPARE(f.sentCount("GET", "/telegram"), loads + 1);

        // Scripted before the next tick, so the poll after kPollMs returns the linked status. That
        // moves the follow to Linked, drops the code and stops polling.
        f.answer("GET", "/telegram", 200, linkedWithChannels(f.timers.nowMs()));
        f.timers.advance(linking::TelegramFollow::kPollMs);
        f.settle();
        QCOMPARE(follow->state(), TelegramLinkState::Linked);
        QVERIFY(!follow->code());
        QVERIFY(!follow->polling());
        // Exactly one toast, so the move to Linked is announced once.
        QCOMPARE(f.toastTexts().count(QStringLiteral("Telegram connected")), 1);
        QCOMPARE(tab(f)->badgeText(), QStringLiteral("Connected"));

        // No following once linked.
        const int linkedLoads = f.sentCount("GET", "/telegram");
        // 20 s would cover five ticks at 4 s; an unchanged count shows that polling stopped.
        f.timers.advance(20'000);
        f.settle();
        QCOMPARE(f.sentCount("GET", "/telegram"), linkedLoads);
    }

    void codeExpiringBetweenTwoTicks()
    {
        testing::AccountFixture f;
        // A code valid for 6 s is still alive at the 4 s tick and lapses at 6 s, before the tick
        // at 8 s.
        startCode(f, 6'000);
        linking::TelegramFollow* follow = tab(f)->follow();
        const int loads = f.sentCount("GET", "/telegram");
        f.timers.advance(4'000);
        f.settle();
        // The 4 s tick polled once and the code is still in force.
        QCOMPARE(f.sentCount("GET", "/telegram"), loads + 1);
        QCOMPARE(follow->state(), TelegramLinkState::Code);
        // Expired before the next tick: the tab shows none at once, without a request.
        f.timers.advance(2'000);
        f.settle();
        QCOMPARE(follow->state(), TelegramLinkState::None);
        QCOMPARE(tab(f)->badgeText(), QStringLiteral("Not connected"));
        QCOMPARE(tab(f)->buttonTexts(), QStringList{QStringLiteral("Connect Telegram")});
        QVERIFY(!tab(f)->findChild<QWidget*>(QStringLiteral("telegramCodeDetails")));
        // Reaching 8 s passes the tick that would have come next; the unchanged count shows no
        // poll happened after expiry.
        f.timers.advance(2'000);
        f.settle();
        QVERIFY(!follow->code());
        QVERIFY(!follow->polling());
        QCOMPARE(f.sentCount("GET", "/telegram"), loads + 1);
    }

    void refusedCodeRequest_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("reloads");
        // Each toast is the service message with its first letter capitalised and a full stop
        // added. Only the 409 rows expect a status reload.
        QTest::newRow("a link exists") << 409 << "a Telegram account is linked; unlink it first"
                                       << "A Telegram account is linked; unlink it first." << true;
        QTest::newRow("still unlinking") << 409
                                         << "the previous Telegram account is still being unlinked; try again shortly"
                                         << "The previous Telegram account is still being unlinked; try again "
                                            "shortly."
                                         << true;
        QTest::newRow("bot not started") << 503 << "the Core channel's Telegram bot has not started yet"
                                         << "The Core channel's Telegram bot has not started yet." << false;
    }

    void refusedCodeRequest()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, toast);
        QFETCH(bool, reloads);
        testing::AccountFixture f;
        withTelegram(f);
        f.answer("GET", "/telegram", 200, pending());
        // The error code is "conflict" in every row, so only the HTTP status tells the rows apart:
        // 409 reloads, 503 does not.
        f.answerError("POST", "/telegram/link", status, QStringLiteral("conflict"), message);
        f.start(kTab);
        // Counted after start, so the initial status load is not part of the comparison.
        const int loads = f.sentCount("GET", "/telegram");
        QTest::mouseClick(tab(f)->button(QStringLiteral("telegramConnect")), Qt::LeftButton);
        f.settle();
        QVERIFY(f.toastTexts().contains(toast));
        QCOMPARE(f.sentCount("GET", "/telegram"), loads + (reloads ? 1 : 0));
        QCOMPARE(tab(f)->follow()->state(), TelegramLinkState::None);
        // After a refused request Connect stays enabled for another try.
        QVERIFY(tab(f)->button(QStringLiteral("telegramConnect"))->isEnabled());
    }

    void copyAndOpen_data()
    {
        QTest::addColumn<QString>("deepLink");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Telegram's own link") << kDeepLink << true;
        // A host that merely begins with t.me must not open, nor must a plain http link to t.me.
        QTest::newRow("another host") << "https://t.me.example/TalvoLinkBot?start=K7QX2M" << false;
        QTest::newRow("plain http") << "http://t.me/TalvoLinkBot?start=K7QX2M" << false;
    }

    void copyAndOpen()
    {
        QFETCH(QString, deepLink);
        QFETCH(bool, opens);
        testing::AccountFixture f;
        startCode(f, 600'000, deepLink);
        auto* copyBoth = tab(f)->findChild<widgets::CopyButton*>(QStringLiteral("telegramCopyLinkAndCode"));
        QVERIFY(copyBoth);
        // The combined copy joins the deep link and the token with a newline; the second button
        // copies the token alone.
        QCOMPARE(copyBoth->textToCopy(), deepLink + QStringLiteral("\nK7QX2M"));
        QCOMPARE(tab(f)->findChild<widgets::CopyButton*>(QStringLiteral("telegramCopyCode"))->textToCopy(),
                 QStringLiteral("K7QX2M"));
        QPushButton* open = tab(f)->findChild<QPushButton*>(QStringLiteral("telegramOpenBot"));
        // The label names the bot from the code answer's bot field.
        QCOMPARE(open->text(), QStringLiteral("Open @TalvoLinkBot ↗"));
        QCOMPARE(open->isEnabled(), opens);
        // The click happens in every row. A disabled QPushButton receives no mouse click, so
        // f.opened stays empty when opens is false.
        QTest::mouseClick(open, Qt::LeftButton);
        // f.opened records each URL the tab asked the platform to open.
        QCOMPARE(f.opened, opens ? QList<QUrl>{QUrl(deepLink)} : QList<QUrl>{});
    }

    void leavingTheTabForgetsTheCode()
    {
        testing::AccountFixture f;
        startCode(f, 600'000);
        QCOMPARE(tab(f)->follow()->state(), TelegramLinkState::Code);
        // Leaving the route destroys the tab and, with it, the follow that polled.
        f.frame->services().router.navigate(QStringLiteral("/account/security"));
        f.settle();
        QVERIFY(!tab(f));
        // Nothing follows the link any more.
        const int loads = f.sentCount("GET", "/telegram");
        // 12 s would cover three 4 s ticks.
        f.timers.advance(12'000);
        f.settle();
        QCOMPARE(f.sentCount("GET", "/telegram"), loads);
        // The code was valid for 600 s, yet the rebuilt tab starts at None: the code does not
        // outlive the tab.
        f.frame->services().router.navigate(kTab);
        f.settle();
        QCOMPARE(tab(f)->follow()->state(), TelegramLinkState::None);
    }

    void channels()
    {
        testing::AccountFixture f;
        withTelegram(f);
        // Joined a day earlier (86'400'000 ms), so the member text gets a past date.
        f.answer("GET", "/telegram", 200, linkedWithChannels(f.timers.nowMs() - 86'400'000));
        f.start(kTab);
        QCOMPARE(tab(f)->bodyText(),
                 QStringLiteral("Your Telegram account is linked. The private channels of your plan:"));
        QStringList texts;
        for (QLabel* label : tab(f)->findChildren<QLabel*>(QStringLiteral("telegramChannelText")))
            texts << label->text();
        // One text per channel, in the order the status lists them.
        QCOMPARE(texts.size(), 3);
        QVERIFY(texts.at(0).startsWith(QStringLiteral("In the channel since ")));
        QCOMPARE(texts.at(1), QStringLiteral("You were removed from the channel when your subscription ended. You "
                                             "can join again now."));
        QCOMPARE(texts.at(2), QStringLiteral("The channel is not open yet; its link appears here when it is."));
        QStringList buttons;
        for (QPushButton* button : tab(f)->findChildren<QPushButton*>(QStringLiteral("telegramOpenChannel")))
            buttons << button->text();
        // The channel with a null status has no button. The member gets "Open", the removed one
        // gets "Join".
        QCOMPARE(buttons, (QStringList{"Open the channel", "Join the channel"}));
        QCOMPARE(tab(f)->findChildren<QLabel*>(QStringLiteral("telegramChannelBot")).size(), 2);
        testing::shootBoth(f.frame.get(), f.frame->services().theme, QStringLiteral("telegram-linked"));

        QTest::mouseClick(tab(f)->button(QStringLiteral("telegramDisconnect")), Qt::LeftButton);
        QVERIFY(tab(f)->disconnectDialog());
        // After the disconnect the status still says "linked" but linked is false; the tab shows
        // this as Unlinking.
        f.answer("GET", "/telegram", 200,
                 QJsonObject{{"linked", false}, {"status", "linked"}, {"channels", QJsonArray{}}});
        emit tab(f)->disconnectDialog()->confirmed();
        f.settle();
        QCOMPARE(f.sentCount("DELETE", "/telegram/link"), 1);
        QVERIFY(f.toastTexts().contains(QStringLiteral("Telegram disconnected")));
        QCOMPARE(tab(f)->follow()->state(), TelegramLinkState::Unlinking);
        QCOMPARE(tab(f)->badgeText(), QStringLiteral("Disconnecting"));
        // While unlinking, "Check status" is the only action offered.
        QCOMPARE(tab(f)->buttonTexts(), QStringList{QStringLiteral("Check status")});
    }

    void removedNamesTheReason()
    {
        testing::AccountFixture f;
        withTelegram(f);
        // The admin reason is worded into the body text.
        f.answer("GET", "/telegram", 200, QJsonObject{{"status", "removed"}, {"removed_reason", "admin"}});
        f.start(kTab);
        QCOMPARE(tab(f)->bodyText(), QStringLiteral("Removed from the channels: an administrator removed you. Connect "
                                                    "again to rejoin."));
        testing::shootBoth(f.frame.get(), f.frame->services().theme, QStringLiteral("telegram-none"));
    }
};

int runTelegramTabTests(int argc, char** argv)
{
    // QTest::qExec runs every private slot as a test and returns nonzero when any of them fails.
    TelegramTabTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_linking_telegram.moc"
