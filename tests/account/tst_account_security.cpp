// The security tab: the e-mail change form, new recovery codes behind the code dialog, and the
// sessions list with sign-out per row and everywhere.

#include "AccountFixture.h"
#include "ui/account/CodeDialog.h"
#include "ui/account/SecurityTab.h"
#include "ui/account/SessionsCard.h"
#include "ui/auth/RecoveryCodesView.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ResourceLoader.h"
#include "ui/widgets/CodeInput.h"
#include "ui/widgets/ConfirmDialog.h"
#include "ui/widgets/Dialog.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/StateBox.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

using namespace talvo;

namespace {

// Three sessions as the service sends them: the current desktop one, a web one whose sid holds a
// slash and whose ip and refresh count are null, and one with no user agent and few fields.
QJsonArray threeSessions()
{
    return QJsonArray{QJsonObject{{"sid", "this"},
                                  {"current", true},
                                  {"client", "desktop"},
                                  {"user_agent", "Mozilla/5.0 (Windows NT 10.0)"},
                                  {"ip", "127.0.0.1"},
                                  {"created_at", 1.7e12},
                                  {"last_seen_at", 1.7e12},
                                  {"refresh_count", 1},
                                  {"token_expires_at", 1.7e12 + 3.6e6},
                                  {"token_issued_at", 1.7e12},
                                  {"renew_until", 1.7e12 + 7.2e6}},
                      QJsonObject{{"sid", "phone/1"},
                                  {"current", false},
                                  {"client", "web"},
                                  {"user_agent", "Mozilla/5.0 (iPhone; CPU iPhone OS 17_1 like Mac OS X) Safari/604.1"},
                                  {"ip", QJsonValue::Null},
                                  {"created_at", 1.6e12},
                                  {"last_seen_at", 1.6e12},
                                  {"refresh_count", QJsonValue::Null}},
                      QJsonObject{{"sid", "laptop"},
                                  {"current", false},
                                  {"client", "web"},
                                  {"user_agent", QJsonValue::Null},
                                  {"created_at", 1.6e12},
                                  {"last_seen_at", 1.6e12}}};
}

// Texts of the labels named deviceText under the card, in the order findChildren returns them.
QStringList deviceTexts(const account::SessionsCard& card)
{
    QStringList texts;
    for (QLabel* label : card.findChildren<QLabel*>(QStringLiteral("deviceText")))
        texts << label->text();
    return texts;
}

} // namespace

// Drives the security tab and its sessions card through the fixture, scripting each service path
// it calls.
class AccountSecurityTest final : public QObject {
    Q_OBJECT

private slots:
    // Texts are compared in English.
    void init() { i18n::setLocale(QStringLiteral("en")); }

    // Bad input is caught before any request: a blank address and new@example fail the address
    // check, and with a valid address a three-digit code fails the code check.
    void emailChangeChecksBeforeSending_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        QTest::newRow("no address") << "  "
                                    << "123456"
                                    << "Enter a valid email address.";
        QTest::newRow("not an address") << "new@example"
                                        << "123456"
                                        << "Enter a valid email address.";
        QTest::newRow("short code") << "new@example.com"
                                    << "123"
                                    << "Enter the 6-digit code.";
    }

    void emailChangeChecksBeforeSending()
    {
        QFETCH(QString, address);
        QFETCH(QString, code);
        QFETCH(QString, error);
        testing::AccountFixture f;
        f.start(QStringLiteral("/account/security"));
        auto* tab = f.find<account::SecurityTab>();
        tab->newEmailEdit()->setText(address);
        tab->codeInput()->setValue(code);
        tab->sendButton()->click();
        f.settle();
        QCOMPARE(tab->formError(), error);
        QCOMPARE(f.sentCount("POST", QStringLiteral("/me/email")), 0);
        QCOMPARE(tab->codeInput()->value(), code); // a failed check keeps the code
    }

    // A refused change empties the code as soon as it is sent, shows the incorrect-code text,
    // keeps the address as typed and lets the user send again.
    void emailChangeRefusedEmptiesTheCode()
    {
        testing::AccountFixture f;
        f.answerError("POST", QStringLiteral("/me/email"), 422, QStringLiteral("wrong_code"),
                      QStringLiteral("wrong code"));
        f.start(QStringLiteral("/account/security"));
        auto* tab = f.find<account::SecurityTab>();
        tab->newEmailEdit()->setText(QStringLiteral("  new@example.com "));
        tab->codeInput()->setValue(QStringLiteral("111111"));
        // Requests now wait for transport.answer(), so the disabled button and emptied code can be
        // checked while the request is pending.
        f.transport.setAutoAnswer({});
        tab->sendButton()->click();
        QVERIFY(!tab->sendButton()->isEnabled());
        QCOMPARE(tab->codeInput()->value(), QString()); // emptied with the request
        f.transport.answer(422, R"({"error":{"code":"wrong_code","message":"wrong code"}})");
        f.settle();
        // The address is sent trimmed, though the edit keeps its blanks.
        QCOMPARE(f.lastBody("POST", QStringLiteral("/me/email")),
                 (QJsonObject{{"new_email", "new@example.com"}, {"totp", "111111"}}));
        QCOMPARE(tab->formError(), QStringLiteral("Incorrect code. Try again."));
        QCOMPARE(tab->codeInput()->value(), QString());
        QCOMPARE(tab->newEmailEdit()->text(), QStringLiteral("  new@example.com "));
        QVERIFY(!tab->sent());
        QVERIFY(tab->sendButton()->isEnabled());
    }

    // An accepted change shows the sent box naming the new address and empties both fields.
    void emailChangeSentShowsTheNewInbox()
    {
        testing::AccountFixture f;
        f.start(QStringLiteral("/account/security"));
        auto* tab = f.find<account::SecurityTab>();
        tab->newEmailEdit()->setText(QStringLiteral("new@example.com"));
        tab->codeInput()->setValue(QStringLiteral("222222"));
        tab->sendButton()->click();
        f.settle();
        QVERIFY(tab->sent());
        QCOMPARE(tab->sentBox()->bodyText(),
                 QStringLiteral("Open the link we sent to new@example.com within 15 minutes."));
        QCOMPARE(tab->newEmailEdit()->text(), QString());
        QCOMPARE(tab->codeInput()->value(), QString());
    }

    // New recovery codes need a code through the dialog; the answered codes are shown in a second
    // dialog, which closes after the saved box is ticked and Done is pressed.
    void newRecoveryCodes()
    {
        testing::AccountFixture f;
        f.answer("POST", QStringLiteral("/me/recovery-codes"), 200,
                 QJsonObject{{"recovery_codes", QJsonArray{"aaaa-bbbb-cccc", "dddd-eeee-ffff"}}});
        f.start(QStringLiteral("/account/security"));
        auto* tab = f.find<account::SecurityTab>();
        account::CodeDialog* dialog = tab->askForNewCodes();
        QCOMPARE(dialog->titleText(), QStringLiteral("Generate new recovery codes"));
        dialog->codeInput()->paste(QStringLiteral("333333"));
        f.settle();
        // The code goes in the body as totp, as in the other code dialogs.
        QCOMPARE(f.lastBody("POST", QStringLiteral("/me/recovery-codes")), (QJsonObject{{"totp", "333333"}}));
        QVERIFY(tab->codesDialog());
        QCOMPARE(tab->codesDialog()->titleText(), QStringLiteral("New recovery codes"));
        auto* view = tab->codesDialog()->findChild<auth::RecoveryCodesView*>();
        QVERIFY(view);
        QCOMPARE(view->finishButton()->text(), QStringLiteral("Done"));
        view->savedBox()->click();
        view->finishButton()->click();
        f.settle();
        QVERIFY(!tab->codesDialog());
    }

    // All three rows load into the content screen with texts derived from client and agent, and
    // the current row has a child named thisSession.
    void sessionsList()
    {
        testing::AccountFixture f;
        f.answer("GET", QStringLiteral("/me/sessions"), 200, threeSessions());
        f.start(QStringLiteral("/account/security"));
        auto* card = f.find<account::SessionsCard>();
        QCOMPARE(card->state()->screen(), widgets::PageScreen::Content);
        // The desktop row names the app and its system, the iPhone agent gives Safari on iOS and
        // the row without an agent gives Unknown device.
        QCOMPARE(deviceTexts(*card), (QStringList{"TALVO app on Windows", "Safari on iOS", "Unknown device"}));
        QVERIFY(card->findChild<QWidget*>(QStringLiteral("thisSession")));
    }

    // A failed load shows the error screen; once the answer is scripted to succeed, reload()
    // brings the content screen with a label for the empty list.
    void sessionsLoadFailureShowsTheErrorWithRetry()
    {
        testing::AccountFixture f;
        f.answerError("GET", QStringLiteral("/me/sessions"), 500, QStringLiteral("internal"), QStringLiteral("boom"));
        f.start(QStringLiteral("/account/security"));
        auto* card = f.find<account::SessionsCard>();
        QCOMPARE(card->state()->screen(), widgets::PageScreen::Error);
        f.answer("GET", QStringLiteral("/me/sessions"), 200, QJsonArray{});
        card->loader()->reload();
        f.settle();
        QCOMPARE(card->state()->screen(), widgets::PageScreen::Content);
        QVERIFY(card->findChild<QLabel*>()); // "No other sessions."
    }

    // Signing out another session sends a DELETE with the sid escaped in the path, removes only
    // that row without loading the list again, and stays on the tab.
    void signingOutAnotherRowRemovesOnlyThatRow()
    {
        testing::AccountFixture f;
        f.answer("GET", QStringLiteral("/me/sessions"), 200, threeSessions());
        f.start(QStringLiteral("/account/security"));
        auto* card = f.find<account::SessionsCard>();
        // Requests now wait for transport.answer(), so the buttons can be checked while the DELETE
        // is pending.
        f.transport.setAutoAnswer({});
        card->signOutButton(QStringLiteral("phone/1"))->click();
        // Every row waits while one sign-out runs.
        for (const QString& sid : {QStringLiteral("this"), QStringLiteral("phone/1"), QStringLiteral("laptop")})
            QVERIFY(!card->signOutButton(sid)->isEnabled());
        // The slash in "phone/1" is sent as %2F, so the sid stays one path segment.
        QCOMPARE(f.transport.request(f.transport.sentCount() - 1).url.path(QUrl::FullyEncoded),
                 QStringLiteral("/api/v1/me/sessions/phone%2F1"));
        f.transport.answer(204);
        f.settle();
        QCOMPARE(card->rows().size(), 2);
        QVERIFY(!card->signOutButton(QStringLiteral("phone/1")));
        QVERIFY(card->signOutButton(QStringLiteral("laptop"))->isEnabled());
        // Still one GET: the list is updated in place, not reloaded.
        QCOMPARE(f.sentCount("GET", QStringLiteral("/me/sessions")), 1);
        QCOMPARE(f.toastTexts().last(), QStringLiteral("Signed out"));
        QCOMPARE(f.path(), QStringLiteral("/account/security"));
    }

    // A 404 for the row keeps all three rows, enables its button again and shows one toast.
    void signingOutAnotherRowCanFail()
    {
        testing::AccountFixture f;
        f.answer("GET", QStringLiteral("/me/sessions"), 200, threeSessions());
        f.answerError("DELETE", QStringLiteral("/me/sessions/laptop"), 404, QStringLiteral("not_found"),
                      QStringLiteral("unknown session"));
        f.start(QStringLiteral("/account/security"));
        auto* card = f.find<account::SessionsCard>();
        card->signOutButton(QStringLiteral("laptop"))->click();
        f.settle();
        QCOMPARE(card->rows().size(), 3);
        QVERIFY(card->signOutButton(QStringLiteral("laptop"))->isEnabled());
        QCOMPARE(f.toastTexts().size(), 1);
    }

    // The current session's button signs out through /auth/logout instead of deleting its sid,
    // then routes to /login.
    void signingOutThisRowGoesToSignIn()
    {
        testing::AccountFixture f;
        f.answer("GET", QStringLiteral("/me/sessions"), 200, threeSessions());
        f.start(QStringLiteral("/account/security"));
        f.find<account::SessionsCard>()->signOutButton(QStringLiteral("this"))->click();
        f.settle();
        QCOMPARE(f.sentCount("POST", QStringLiteral("/auth/logout")), 1);
        QCOMPARE(f.sentCount("DELETE", QStringLiteral("/me/sessions/this")), 0);
        QCOMPARE(f.path(), QStringLiteral("/login"));
    }

    // Whether the service accepts or refuses, the program signs out locally and goes to /login;
    // only the refusal adds a toast.
    void signOutEverywhere_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("toasts");
        QTest::newRow("done") << 204 << 0;
        QTest::newRow("refused") << 500 << 1;
    }

    void signOutEverywhere()
    {
        QFETCH(int, status);
        QFETCH(int, toasts);
        testing::AccountFixture f;
        f.answer("GET", QStringLiteral("/me/sessions"), 200, threeSessions());
        if (status != 204)
            f.answerError("POST", QStringLiteral("/auth/logout-all"), status, QStringLiteral("internal"),
                          QStringLiteral("boom"));
        f.start(QStringLiteral("/account/security"));
        // Nothing is sent until the confirm button is clicked.
        widgets::ConfirmDialog* dialog = f.find<account::SessionsCard>()->askToSignOutEverywhere();
        QCOMPARE(dialog->titleText(), QStringLiteral("Sign out everywhere?"));
        QCOMPARE(f.sentCount("POST", QStringLiteral("/auth/logout-all")), 0);
        dialog->confirmButton()->click();
        f.settle();
        QCOMPARE(f.sentCount("POST", QStringLiteral("/auth/logout-all")), 1);
        // The local sign-out follows logout-all even when logout-all was refused.
        QCOMPARE(f.sentCount("POST", QStringLiteral("/auth/logout")), 1);
        QCOMPARE(f.path(), QStringLiteral("/login"));
        QCOMPARE(f.toastTexts().size(), toasts);
    }
};

// Runner called by the shared main; returns the number of failed tests.
int runAccountSecurityTests(int argc, char** argv)
{
    AccountSecurityTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_account_security.moc"
