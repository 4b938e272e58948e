// The account page frame and the profile tab: the tab row, the language round trip, the whole
// `notify` object, chart views, the export file and the deletion behind the code dialog.

#include "AccountFixture.h"
#include "ui/account/CodeDialog.h"
#include "ui/account/ProfileTab.h"
#include "ui/account/SessionsCard.h"
#include "ui/drawing/view/SavedChartViews.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Localisation.h"
#include "ui/widgets/CodeInput.h"
#include "ui/widgets/Switch.h"

#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace talvo;

// Drives the account page and its profile tab through the fixture; each test builds its own
// fixture, so no state carries over between rows.
class AccountProfileTest final : public QObject {
    Q_OBJECT

private slots:
    // Every test starts in English, since some switch the language and the expected texts are
    // English.
    void init() { i18n::setLocale(QStringLiteral("en")); }

    // Each row pairs a start path with the tab expected active; an unknown tab name still opens
    // the account page, but with no tab.
    void tabsFollowTheRoute_data()
    {
        QTest::addColumn<QString>("at");
        QTest::addColumn<int>("tab"); // -1: none active
        QTest::newRow("profile") << "/account" << int(account::AccountTab::Profile);
        QTest::newRow("security") << "/account/security" << int(account::AccountTab::Security);
        QTest::newRow("unknown tab") << "/account/nothing" << -1;
    }

    // With a known tab exactly one tab button carries the "current" property and a content area
    // exists; with an unknown tab there is neither.
    void tabsFollowTheRoute()
    {
        QFETCH(QString, at);
        QFETCH(int, tab);
        testing::AccountFixture f;
        f.start(at);
        QVERIFY(f.page());
        const std::optional<account::AccountTab> current = f.page()->currentTab();
        QCOMPARE(current ? int(*current) : -1, tab);
        QCOMPARE(f.page()->tabContent() != nullptr, tab >= 0);
        int active = 0;
        for (account::AccountTab each : account::kAccountTabs)
            active += f.page()->tabButton(each)->property("current").toBool() ? 1 : 0;
        QCOMPARE(active, tab >= 0 ? 1 : 0);
    }

    // Leaving the security tab must destroy its sessions card, and showing the tab again must
    // fetch the sessions again instead of reusing them.
    void leavingATabDropsItsData()
    {
        testing::AccountFixture f;
        f.answer("GET", QStringLiteral("/me/sessions"), 200, QJsonArray{});
        f.start(QStringLiteral("/account/security"));
        // A QPointer turns null when the card is deleted, which is how the test sees it go once
        // settle() runs the deferred deletions.
        QPointer<account::SessionsCard> card = f.find<account::SessionsCard>();
        QVERIFY(card);
        QCOMPARE(f.sentCount("GET", QStringLiteral("/me/sessions")), 1);
        f.page()->tabButton(account::AccountTab::Profile)->click();
        f.settle();
        QCOMPARE(f.path(), QStringLiteral("/account"));
        QVERIFY(!card);
        QVERIFY(f.find<account::ProfileTab>());
        // Shown again, it loads again.
        f.page()->tabButton(account::AccountTab::Security)->click();
        f.settle();
        // Two GETs in all, one for each time the security tab was shown.
        QCOMPARE(f.sentCount("GET", QStringLiteral("/me/sessions")), 2);
    }

    // A 204 save keeps Hungarian and expects the row's toast text; a 500 brings English back and
    // expects some toast whose text is not compared.
    void languageRoundTrip_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("toast");
        QTest::newRow("saved") << 204 << "hu"
                               << "Mentve";
        QTest::newRow("service fails") << 500 << "en"
                                       << "";
    }

    void languageRoundTrip()
    {
        QFETCH(int, status);
        QFETCH(QString, locale);
        QFETCH(QString, toast);
        testing::AccountFixture f;
        if (status != 204)
            f.answerError("PATCH", QStringLiteral("/me"), status, QStringLiteral("internal"), QStringLiteral("boom"));
        f.start(QStringLiteral("/account"));
        auto* profile = f.find<account::ProfileTab>();
        QVERIFY(profile);
        // The PATCH stays pending while the interface already speaks the new language.
        f.transport.setAutoAnswer({});
        profile->changeLanguage(QStringLiteral("hu"));
        // The interface and the stored locale switch before the service replies, while the tab
        // stays busy and its language box disabled.
        QCOMPARE(i18n::locale(), QStringLiteral("hu"));
        QCOMPARE(f.store.text(i18n::kStoredLocaleKey), std::optional<QString>(QStringLiteral("hu")));
        QVERIFY(profile->busy());
        QVERIFY(!profile->languageBox()->isEnabled());
        // The PATCH body carries only the locale.
        QCOMPARE(f.lastBody("PATCH", QStringLiteral("/me")), (QJsonObject{{"locale", "hu"}}));
        if (status == 204) {
            // A successful save is followed by a reload of the user, so `me` gets the new locale
            // and the 204 and the GET /me are answered one after another, with settle() between
            // them.
            f.me.insert("locale", "hu");
            f.transport.answer(204);
            f.settle();
            f.transport.answer(200, QJsonDocument(f.me).toJson()); // the user is reloaded after a save
        } else {
            // The error answer is expected to bring English back in the interface, the store and
            // the language box.
            f.transport.answer(status, R"({"error":{"code":"internal","message":"boom"}})");
        }
        f.settle();
        QCOMPARE(i18n::locale(), locale);
        QCOMPARE(f.store.text(i18n::kStoredLocaleKey), std::optional<QString>(locale));
        QVERIFY(!profile->busy());
        // Either way a toast appears; only a row with a non-empty toast compares its text.
        QVERIFY(!f.toastTexts().isEmpty());
        if (!toast.isEmpty())
            QCOMPARE(f.toastTexts().last(), toast);
        QCOMPARE(profile->languageBox()->currentData().toString(), locale);
    }

    // Flipping one switch must send the whole notify object, with the untouched weekly_digest kept
    // at its fixture value true.
    void productUpdatesSendTheWholeNotifyObject()
    {
        testing::AccountFixture f;
        f.start(QStringLiteral("/account"));
        auto* profile = f.find<account::ProfileTab>();
        QVERIFY(!profile->productUpdatesSwitch()->isChecked());
        profile->productUpdatesSwitch()->click();
        f.settle();
        const QJsonObject notify = f.lastBody("PATCH", QStringLiteral("/me")).value("notify").toObject();
        QCOMPARE(notify, (QJsonObject{{"product_updates", true}, {"weekly_digest", true}}));
        QCOMPARE(f.toastTexts().last(), QStringLiteral("Saved"));
    }

    // Views saved before start show in the tab, listed 5m before 4h although 4h was saved first;
    // reset empties them and disables the button.
    void chartViews()
    {
        testing::AccountFixture f;
        // Uses the fixture's memory store, the same store the frame reads, so the tab sees these
        // views.
        view::SavedChartViews views(f.store);
        views.save(market::TimeFrame::H4, view::ChartView{});
        views.save(market::TimeFrame::M5, view::ChartView{});
        f.start(QStringLiteral("/account"));
        auto* profile = f.find<account::ProfileTab>();
        QVERIFY(profile->resetViewsButton()->isEnabled());
        QCOMPARE(profile->viewsText()->text(), QStringLiteral("Your own views: 5m, 4h."));
        // The reset takes effect at once, without settle(): the saved list is empty and the button
        // disabled right after the click.
        profile->resetViewsButton()->click();
        QVERIFY(views.savedTimeFrames().isEmpty());
        QVERIFY(!profile->resetViewsButton()->isEnabled());
        QCOMPARE(profile->viewsText()->text(), QStringLiteral("Every time frame shows its default view."));
        QCOMPARE(f.toastTexts().last(), QStringLiteral("Chart views reset to the defaults"));
    }

    // The save dialog is replaced to record the proposed file name and answer a path in a
    // temporary folder that is removed with the test.
    void exportIsSavedWhereTheUserChose()
    {
        QTemporaryDir folder;
        testing::AccountFixture f;
        f.answer("GET", QStringLiteral("/me/export"), 200, QJsonObject{{"user", QJsonObject{{"id", 7}}}});
        f.start(QStringLiteral("/account"));
        auto* profile = f.find<account::ProfileTab>();
        QString proposed;
        f.frame->services().files.setSaveDialog([&](const QString& name) -> std::optional<QString> {
            proposed = name;
            return folder.filePath(name);
        });
        profile->exportData();
        f.settle();
        QCOMPARE(proposed, QStringLiteral("talvo-account-export.json"));
        QFile file(folder.filePath(proposed));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The export is written as JSON indented by two blanks, ending with a newline.
        QCOMPARE(file.readAll(), QByteArray("{\n  \"user\": {\n    \"id\": 7\n  }\n}\n"));
    }

    // A failed export fetch shows one toast and never asks where to save.
    void exportFailureToasts()
    {
        testing::AccountFixture f;
        f.answerError("GET", QStringLiteral("/me/export"), 500, QStringLiteral("internal"), QStringLiteral("boom"));
        f.start(QStringLiteral("/account"));
        auto* profile = f.find<account::ProfileTab>();
        bool asked = false;
        f.frame->services().files.setSaveDialog([&](const QString&) -> std::optional<QString> {
            asked = true;
            return std::nullopt;
        });
        profile->exportData();
        f.settle();
        QVERIFY(!asked);
        QCOMPARE(f.toastTexts().size(), 1);
    }

    // Both 422 rows hold "wrong" in some case and show the incorrect-code text; the 409 row
    // expects the service message with a capital letter and a closing full stop.
    void codeDialogSubmitsOnTheSixthDigit_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("wrong code") << 422 << "wrong code"
                                    << "Incorrect code. Try again.";
        QTest::newRow("Wrong in another case") << 422 << "Wrong or used code"
                                               << "Incorrect code. Try again.";
        QTest::newRow("other refusal") << 409 << "no authenticator is set up"
                                       << "No authenticator is set up.";
    }

    void codeDialogSubmitsOnTheSixthDigit()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        testing::AccountFixture f;
        f.answerError("DELETE", QStringLiteral("/me"), status, QStringLiteral("x"), message);
        f.start(QStringLiteral("/account"));
        account::CodeDialog* dialog = f.find<account::ProfileTab>()->askToDelete();
        QVERIFY(dialog->isOpen());
        QCOMPARE(dialog->codeInput()->focusedIndex(), 0);
        // Five digits fill the boxes without sending anything and leave the confirm button
        // disabled.
        dialog->codeInput()->paste(QStringLiteral("12345"));
        f.settle();
        QCOMPARE(f.sentCount("DELETE", QStringLiteral("/me")), 0);
        QVERIFY(!dialog->confirmButton()->isEnabled());
        // Typing the sixth digit into the last box submits at once, without the confirm button.
        QTest::keyClick(dialog->codeInput()->box(5), Qt::Key_6);
        f.settle();
        QCOMPARE(f.sentCount("DELETE", QStringLiteral("/me")), 1);
        QCOMPARE(f.lastBody("DELETE", QStringLiteral("/me")), (QJsonObject{{"totp", "123456"}}));
        QVERIFY(dialog->isOpen());
        QCOMPARE(dialog->errorText(), shown);
        // After a refusal the dialog stays open with the error and empties the code for another
        // try.
        QCOMPARE(dialog->codeInput()->value(), QString());
    }

    // With the default 204 for DELETE /me, pasting six digits submits, the dialog reports success,
    // the program signs out and the route becomes /login.
    void deletionSignsOutAndGoesToSignIn()
    {
        testing::AccountFixture f;
        f.start(QStringLiteral("/account"));
        account::CodeDialog* dialog = f.find<account::ProfileTab>()->askToDelete();
        QSignalSpy succeeded(dialog, &account::CodeDialog::succeeded);
        dialog->codeInput()->paste(QStringLiteral("654321"));
        f.settle();
        QCOMPARE(succeeded.count(), 1);
        QCOMPARE(f.sentCount("POST", QStringLiteral("/auth/logout")), 1);
        QCOMPARE(f.path(), QStringLiteral("/login"));
    }
};

// Runner called by the shared main; returns the number of failed tests.
int runAccountProfileTests(int argc, char** argv)
{
    AccountProfileTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_account_profile.moc"
