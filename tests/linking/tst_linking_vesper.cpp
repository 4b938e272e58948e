// The wallet-token card, its notice and its badge over a scripted service: no section without the
// offer, an address refused without a request, check → text to sign → link with the request order
// link → token refresh → status reload (also when the refresh fails), a text that expires while
// the user works, the service's expired and missing text, the chain-unavailable wait, unlinking
// into the re-link ban, the end-of-access notice (acknowledged once, remembered when the
// acknowledgement fails), the avatar menu's badge and the subscription card's line.

#include "LinkingShots.h"
#include "tests/account/AccountFixture.h"
#include "ui/account/SubscriptionCard.h"
#include "ui/account/SubscriptionTab.h"
#include "ui/frame/AvatarMenu.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/Router.h"
#include "ui/i18n/ZoneTime.h"
#include "ui/linking/VesperCard.h"
#include "ui/linking/VesperFlow.h"
#include "ui/linking/VesperNotice.h"
#include "ui/linking/VesperStatusLoad.h"
#include "ui/net/ServiceClient.h"
#include "ui/net/Session.h"
#include "ui/net/VesperStatus.h"
#include "ui/widgets/ConfirmDialog.h"
#include "ui/widgets/Dialog.h"
#include "ui/widgets/StateBox.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

using namespace talvo;
using linking::ErrorPlace;
using linking::VesperView;

namespace {

// The Vesper card lives on the subscription tab, so every test starts there except notice, which
// starts on /account.
const QString kTab = QStringLiteral("/account/subscription");
// 0x followed by 40 hex digits. badAddressSendsNothing uses 39 to be refused.
const QString kAddress = QStringLiteral("0x1234567890abcdef1234567890abcdef12345678");
// 130 hex digits without 0x. The link request is expected to carry them with 0x added in front.
const QString kHashDigits = QString(130, u'b');

// Status with state none and every other field null, which gives the Address view.
QJsonObject noLink()
{
    return QJsonObject{{"state", "none"},
                       {"address", QJsonValue::Null},
                       {"linked_at", QJsonValue::Null},
                       {"verify_sig_id", QJsonValue::Null},
                       {"last_checked_at", QJsonValue::Null},
                       {"relink_banned_until", QJsonValue::Null},
                       {"notice", QJsonValue::Null}};
}

// Linked status whose linked_at and last_checked_at are both atMs. It has no ban and no notice.
QJsonObject linkedStatus(qint64 atMs)
{
    return QJsonObject{{"state", "linked"},
                       {"address", kAddress},
                       {"linked_at", double(atMs)},
                       {"verify_sig_id", 123456},
                       {"last_checked_at", double(atMs)},
                       {"relink_banned_until", QJsonValue::Null},
                       {"notice", QJsonValue::Null}};
}

// Answer to the address check. An empty reason is sent as JSON null, a non-empty one as the
// refusal code.
QJsonObject checkAnswer(bool linkable, const QString& reason = {})
{
    return QJsonObject{{"address", kAddress},
                       {"vesper", 1250},
                       {"talvo_ai", 40},
                       {"linkable", linkable},
                       {"reason", reason.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(reason)},
                       {"relink_banned_until", QJsonValue::Null}};
}

// Text to sign. expires_at is absolute milliseconds on the fixture clock, so callers add the
// validity to nowMs().
QJsonObject challenge(qint64 expiresAtMs)
{
    return QJsonObject{{"message", "TALVO links this wallet.\nNonce: 5f1c"},
                       {"expires_at", double(expiresAtMs)},
                       {"sign_url", "https://etherscan.io/verifiedSignatures#"}};
}

// Lists "METHOD path" for each request sent from index from onward. The path has the /api/v1
// prefix cut by its length, so /api/v1/me/vesper/link becomes "/me/vesper/link". Subscription
// loads are dropped, so the list shows only the order of the linking requests.
QStringList requestLine(const testing::AccountFixture& f, int from)
{
    QStringList lines;
    for (int i = from; i < f.transport.sentCount(); ++i) {
        const QString path = f.transport.request(i).url.path().mid(QStringLiteral("/api/v1").size());
        if (path != u"/billing/subscription")
            lines << QString::fromLatin1(f.transport.request(i).method) + u' ' + path;
    }
    return lines;
}

} // namespace

class VesperCardTest final : public QObject {
    Q_OBJECT

private:
    static linking::VesperCard* card(const testing::AccountFixture& f) { return f.find<linking::VesperCard>(); }

    // On the subscription tab in the signing step, the text valid for `validMs`.
    static void toSigning(testing::AccountFixture& f, qint64 validMs)
    {
        f.answer("GET", "/me/vesper", 200, noLink());
        f.answer("POST", "/me/vesper/check", 200, checkAnswer(true));
        f.answer("POST", "/me/vesper/challenge", 200, challenge(f.timers.nowMs() + validMs));
        f.start(kTab);
        // A session token, so that the token can be refreshed.
        f.frame->services().client.credentials().setSessionToken(QStringLiteral("t1"));
        QCOMPARE(card(f)->view(), VesperView::Address);
        // The address is typed with two leading spaces. The check body must still equal kAddress,
        // so input is trimmed before sending.
        card(f)->addressInput()->setText(QStringLiteral("  ") + kAddress);
        QTest::mouseClick(card(f)->checkButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(card(f)->view(), VesperView::Checked);
        QCOMPARE(f.lastBody("POST", "/me/vesper/check").value("address").toString(), kAddress);
        QTest::mouseClick(card(f)->getTextButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(card(f)->view(), VesperView::Signing);
    }

private slots:
    void init() { i18n::setLocale(QStringLiteral("en")); }

    void notOffered()
    {
        testing::AccountFixture f;
        // A 404 for the status means the offer is absent.
        f.answerError("GET", "/me/vesper", 404, QStringLiteral("not_found"), QStringLiteral("not found"));
        f.start(kTab);
        QVERIFY(card(f));
        QVERIFY(!card(f)->isVisible());
        // The shared status in the frame services stays empty after the 404.
        QVERIFY(!f.frame->services().vesper.value());
        frame::AvatarMenu menu(f.frame->services());
        // The avatar menu shows no Vesper badge without the offer.
        for (QLabel* label : menu.findChildren<QLabel*>())
            QVERIFY(label->text() != QStringLiteral("Vesper"));
    }

    void badAddressSendsNothing()
    {
        testing::AccountFixture f;
        f.answer("GET", "/me/vesper", 200, noLink());
        f.start(kTab);
        // One hex digit short, so the card refuses the address locally and sends no check.
        card(f)->addressInput()->setText(QStringLiteral("0x") + QString(39, u'a'));
        QTest::mouseClick(card(f)->checkButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.sentCount("POST", "/me/vesper/check"), 0);
        QCOMPARE(card(f)->fieldErrorText(ErrorPlace::Address),
                 QStringLiteral("Enter an Ethereum address: 0x and 40 hexadecimal digits."));
        testing::shootBoth(f.frame.get(), f.frame->services().theme, QStringLiteral("vesper-address"));
    }

    void refusedAddress()
    {
        testing::AccountFixture f;
        f.answer("GET", "/me/vesper", 200, noLink());
        // linkable false with the linked_elsewhere reason: the card reaches Checked but hides the
        // get-text button and shows the refusal box instead.
        f.answer("POST", "/me/vesper/check", 200, checkAnswer(false, QStringLiteral("linked_elsewhere")));
        f.start(kTab);
        card(f)->addressInput()->setText(kAddress);
        QTest::mouseClick(card(f)->checkButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(card(f)->view(), VesperView::Checked);
        QVERIFY(!card(f)->getTextButton()->isVisible());
        QVERIFY(card(f)->refusalBox()->isVisible());
        QCOMPARE(card(f)->refusalBox()->titleText(),
                 QStringLiteral("This address is linked to another TALVO account."));
        testing::shootBoth(f.frame.get(), f.frame->services().theme, QStringLiteral("vesper-refused"));
    }

    void linkRefreshesThenReloads_data()
    {
        // The request order and the Linked outcome are expected to be the same whether the token
        // refresh succeeds or fails.
        QTest::addColumn<int>("refreshStatus");
        QTest::newRow("refresh succeeds") << 200;
        QTest::newRow("refresh fails") << 503;
    }

    void linkRefreshesThenReloads()
    {
        QFETCH(int, refreshStatus);
        testing::AccountFixture f;
        toSigning(f, 15 * 60'000);
        // right(14) is exactly the length of "(15 min left)."
        QCOMPARE(card(f)->validityText().right(14), QStringLiteral("(15 min left)."));
        testing::shootBoth(f.frame.get(), f.frame->services().theme, QStringLiteral("vesper-signing"));

        // Bad inputs send nothing and say why, each on its field.
        card(f)->verifyInput()->setText(QStringLiteral("1234567890123"));
        card(f)->signatureInput()->setText(QString(129, u'b'));
        QTest::mouseClick(card(f)->linkButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.sentCount("POST", "/me/vesper/link"), 0);
        QCOMPARE(card(f)->fieldErrorText(ErrorPlace::VerifyId),
                 QStringLiteral("Enter the signature's number (for example #123456) or the address of its Etherscan "
                                "page."));
        QCOMPARE(card(f)->fieldErrorText(ErrorPlace::Signature),
                 QStringLiteral("Paste the whole Signature Hash: 0x and 130 hexadecimal digits."));
        // The screenshots are taken in only one row, since both rows render the same.
        if (refreshStatus == 200)
            testing::shootBoth(card(f), f.frame->services().theme, QStringLiteral("vesper-signing-card"));

        const qint64 now = f.timers.nowMs();
        f.answer("POST", "/me/vesper/link", 200,
                 QJsonObject{{"address", kAddress}, {"linked_at", double(now)}, {"verify_sig_id", 123456}});
        if (refreshStatus == 200)
            f.answer("POST", "/auth/refresh", 200, QJsonObject{{"token", "t2"}, {"token_expires_in_s", 7200}});
        else
            f.answerError("POST", "/auth/refresh", refreshStatus, QStringLiteral("unavailable"),
                          QStringLiteral("try later"));
        f.answer("GET", "/me/vesper", 200, linkedStatus(now));
        const int from = f.transport.sentCount();
        // An Etherscan page URL is accepted as the verify id. The body below must carry the number
        // 123456 taken from it.
        card(f)->verifyInput()->setText(QStringLiteral("https://etherscan.io/verifySig/123456/"));
        card(f)->signatureInput()->setText(kHashDigits);
        QTest::mouseClick(card(f)->linkButton(), Qt::LeftButton);
        f.settle();
        const QJsonObject sent = f.lastBody("POST", "/me/vesper/link");
        QCOMPARE(sent.value("verify_sig_id").toDouble(), 123456.0);
        QCOMPARE(sent.value("signature").toString(), QStringLiteral("0x") + kHashDigits);
        QStringList order = requestLine(f, from);
        // A renewed token reloads /me. Those loads are removed so the check covers only the link,
        // refresh and status requests.
        order.removeAll(QStringLiteral("GET /me")); // the renewed token reloads the user
        QVERIFY2(order == (QStringList{"POST /me/vesper/link", "POST /auth/refresh", "GET /me/vesper"}),
                 qPrintable(order.join(u',')));
        QCOMPARE(card(f)->view(), VesperView::Linked);
        QVERIFY(f.frame->services().vesper.linked());
        // After linking, all three inputs are emptied.
        QVERIFY(card(f)->addressInput()->text().isEmpty());
        QVERIFY(card(f)->verifyInput()->text().isEmpty());
        QVERIFY(card(f)->signatureInput()->text().isEmpty());
        QVERIFY(f.toastTexts().contains(QStringLiteral("Vesper linked: you have Vevez access")));
        QCOMPARE(card(f)->badgeText(), QStringLiteral("Vevez (Vesper)"));
        if (refreshStatus == 200)
            testing::shootBoth(f.frame.get(), f.frame->services().theme, QStringLiteral("vesper-linked"));
    }

    void textExpiresWhileSigning()
    {
        testing::AccountFixture f;
        // With 65 s left the line rounds up to 2 min. After 60 s, 5 s remain and it shows 1 min.
        toSigning(f, 65'000);
        QVERIFY(card(f)->linkButton()->isEnabled());
        QCOMPARE(card(f)->newTextButton()->property("variant").toString(), QStringLiteral("ghost"));
        QCOMPARE(card(f)->validityText().right(13), QStringLiteral("(2 min left)."));
        f.timers.advance(60'000);
        QCOMPARE(card(f)->validityText().right(13), QStringLiteral("(1 min left)."));
        // Expired at 65 s: within the next 10 s the line says so and "Link" is off.
        f.timers.advance(10'000);
        QCOMPARE(card(f)->validityText(), QStringLiteral("The text has expired: get a new one and sign that."));
        QVERIFY(!card(f)->linkButton()->isEnabled());
        // Before expiry "New text" has the ghost variant; after expiry the property is empty,
        // which gives the default look.
        QCOMPARE(card(f)->newTextButton()->property("variant").toString(), QString()); // the default look
        // A new text enables it again.
        f.answer("POST", "/me/vesper/challenge", 200, challenge(f.timers.nowMs() + 600'000));
        card(f)->verifyInput()->setText(QStringLiteral("#123456"));
        card(f)->signatureInput()->setText(kHashDigits);
        // Clicking "New text" requests a fresh challenge valid for 600 s.
        QTest::mouseClick(card(f)->newTextButton(), Qt::LeftButton);
        f.settle();
        QVERIFY(card(f)->linkButton()->isEnabled());
        // A new text needs a new signature: both fields are emptied.
        QVERIFY(card(f)->verifyInput()->text().isEmpty());
        QVERIFY(card(f)->signatureInput()->text().isEmpty());
    }

    void serviceRefusesTheText_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        // The expired text (410) and the missing text (409) each have their own card message.
        QTest::newRow("expired") << 410 << "vesper_challenge_expired"
                                 << "The text has expired: get a new one and sign that.";
        QTest::newRow("missing") << 409 << "vesper_challenge_missing"
                                 << "This text is no longer valid: get a new one and sign that.";
    }

    void serviceRefusesTheText()
    {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, text);
        testing::AccountFixture f;
        toSigning(f, 600'000);
        f.answerError("POST", "/me/vesper/link", status, code, QStringLiteral("no"));
        card(f)->verifyInput()->setText(QStringLiteral("#123456"));
        card(f)->signatureInput()->setText(kHashDigits);
        QTest::mouseClick(card(f)->linkButton(), Qt::LeftButton);
        f.settle();
        // A refused text sends the card back to Checked, where "Get text" is visible again.
        QCOMPARE(card(f)->view(), VesperView::Checked);
        QCOMPARE(card(f)->cardErrorText(), text);
        QVERIFY(card(f)->getTextButton()->isVisible());
    }

    void chainUnavailable()
    {
        testing::AccountFixture f;
        f.answer("GET", "/me/vesper", 200, noLink());
        // 503 with retry_after_s 44.5 is shown as 45 seconds: the wait is rounded up to whole
        // seconds.
        f.answer("POST", "/me/vesper/check", 503,
                 QJsonObject{{"error", QJsonObject{{"code", "vesper_chain_unavailable"},
                                                   {"message", "chain"},
                                                   {"details", QJsonObject{{"retry_after_s", 44.5}}}}}});
        f.start(kTab);
        card(f)->addressInput()->setText(kAddress);
        QTest::mouseClick(card(f)->checkButton(), Qt::LeftButton);
        f.settle();
        // The card stays on Address with Check enabled, so the user can retry.
        QCOMPARE(card(f)->view(), VesperView::Address);
        QCOMPARE(card(f)->cardErrorText(),
                 QStringLiteral("TALVO cannot read the Ethereum network right now. Try again in 45 seconds."));
        QVERIFY(card(f)->checkButton()->isEnabled());
    }

    void unlinkIntoTheBan()
    {
        testing::AccountFixture f;
        const qint64 now = f.timers.nowMs();
        // Linked an hour earlier (3'600'000 ms).
        f.answer("GET", "/me/vesper", 200, linkedStatus(now - 3'600'000));
        f.start(kTab);
        f.frame->services().client.credentials().setSessionToken(QStringLiteral("t1"));
        QCOMPARE(card(f)->view(), VesperView::Linked);
        auto* address = card(f)->findChild<QLabel*>(QStringLiteral("vesperLinkedAddress"));
        // The label shows the first six and last four characters around an ellipsis; the tooltip
        // carries the full address.
        QVERIFY(address->text().contains(QStringLiteral("0x1234…5678")));
        QCOMPARE(address->toolTip(), kAddress);
        QTest::mouseClick(card(f)->unlinkButton(), Qt::LeftButton);
        QVERIFY(card(f)->unlinkDialog());
        testing::shootBoth(f.frame.get(), f.frame->services().theme, QStringLiteral("vesper-unlink"));

        // The ban ends 30 days later, counted in milliseconds; 30LL keeps the product in 64 bits.
        const qint64 banEnd = now + 30LL * 24 * 3600 * 1000;
        f.answer("DELETE", "/me/vesper/link", 200, QJsonObject{{"relink_banned_until", double(banEnd)}});
        // The refresh fails, yet the status reload still follows it in the order checked below.
        f.answerError("POST", "/auth/refresh", 503, QStringLiteral("unavailable"), QStringLiteral("later"));
        QJsonObject banned = noLink();
        banned.insert("relink_banned_until", double(banEnd));
        f.answer("GET", "/me/vesper", 200, banned);
        const int from = f.transport.sentCount();
        QTest::mouseClick(card(f)->unlinkDialog()->confirmButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(requestLine(f, from), (QStringList{"DELETE /me/vesper/link", "POST /auth/refresh", "GET /me/vesper"}));
        QVERIFY(!card(f)->unlinkDialog());
        QVERIFY(f.toastTexts().contains(QStringLiteral("Vesper unlinked")));
        QCOMPARE(card(f)->view(), VesperView::Banned);
        QCOMPARE(card(f)->badgeText(), QStringLiteral("On hold"));
        // The ban end is formatted in the system time zone at the end of the banned box's body.
        QVERIFY(card(f)->bannedBox()->bodyText().endsWith(QStringLiteral("You can link one again from ") +
                                                          i18n::formatDateTime(banEnd, QTimeZone::systemTimeZone()) +
                                                          u'.'));
        testing::shootBoth(f.frame.get(), f.frame->services().theme, QStringLiteral("vesper-banned"));
    }

    void unlinkFails()
    {
        testing::AccountFixture f;
        f.answer("GET", "/me/vesper", 200, linkedStatus(f.timers.nowMs()));
        // A failed unlink closes the dialog, keeps the Linked view, shows one toast and skips the
        // token refresh.
        f.answerError("DELETE", "/me/vesper/link", 500, QStringLiteral("internal"), QStringLiteral("boom"));
        f.start(kTab);
        QTest::mouseClick(card(f)->unlinkButton(), Qt::LeftButton);
        QTest::mouseClick(card(f)->unlinkDialog()->confirmButton(), Qt::LeftButton);
        f.settle();
        QVERIFY(!card(f)->unlinkDialog());
        QCOMPARE(card(f)->view(), VesperView::Linked);
        QCOMPARE(f.toastTexts().size(), 1);
        QCOMPARE(f.sentCount("POST", "/auth/refresh"), 0);
    }

    void notice_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("withPlan");
        QTest::addColumn<int>("ackStatus");
        QTest::addColumn<QString>("first");
        // First row: the plan applies and the acknowledgement fails. Second row: no plan, and the
        // acknowledgement gets 204.
        QTest::newRow("lost, plan applies, ack fails") << "lost" << true << 500 << "The Vesper is no longer on";
        QTest::newRow("admin, no plan") << "admin" << false << 204 << "An administrator unlinked the Vesper on";
    }

    void notice()
    {
        QFETCH(QString, kind);
        QFETCH(bool, withPlan);
        QFETCH(int, ackStatus);
        QFETCH(QString, first);
        testing::AccountFixture f;
        QJsonObject status = noLink();
        // A ban one day ahead, so the third notice line names when a new link is allowed.
        status.insert("relink_banned_until", double(f.timers.nowMs() + 86'400'000));
        status.insert("notice", QJsonObject{{"kind", kind},
                                            {"address", "0x1234…5678"},
                                            {"at", 1'699'999'000'000.0},
                                            {"plan", withPlan ? QJsonValue(QJsonObject{{"name", "Pro"}})
                                                              : QJsonValue(QJsonValue::Null)}});
        f.answer("GET", "/me/vesper", 200, status);
        // Only the failing row scripts an error for the acknowledgement.
        if (ackStatus >= 400)
            f.answerError("POST", "/me/vesper/notice/ack", ackStatus, QStringLiteral("internal"), QStringLiteral("x"));
        f.start(QStringLiteral("/account"));
        // The notice host is built over the frame on /account. Settling lets it load the status
        // and open the dialog.
        linking::VesperNoticeHost host(f.frame->services(), f.frame.get());
        f.settle();
        QVERIFY(host.dialog());
        QCOMPARE(host.dialog()->titleText(), QStringLiteral("Your Vevez access has ended"));
        QStringList texts;
        for (QLabel* label : host.dialog()->body()->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY2(texts.at(0).startsWith(first), qPrintable(texts.join(u'|')));
        // The address is wrapped in a span inside the rich text of the first line.
        QVERIFY(texts.at(0).contains(QStringLiteral("0x1234…5678</span>")));
        QCOMPARE(texts.at(1).contains(QStringLiteral("From now on your Pro plan applies.")), withPlan);
        QVERIFY(texts.at(2).contains(QStringLiteral("You can link one again from")));
        auto* choose = host.dialog()->findChild<QPushButton*>(QStringLiteral("vesperNoticeChoosePlan"));
        // "Choose plan" appears only when the notice has no plan.
        QCOMPARE(choose != nullptr, !withPlan);
        testing::shootBoth(f.frame.get(), f.frame->services().theme, QStringLiteral("vesper-notice-") + kind);

        // Either button acknowledges. "Choose plan" also goes to /pricing, while OK leaves the
        // route at /account.
        if (choose)
            QTest::mouseClick(choose, Qt::LeftButton);
        else
            QTest::mouseClick(host.dialog()->findChild<QPushButton*>(QStringLiteral("vesperNoticeOk")), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.sentCount("POST", "/me/vesper/notice/ack"), 1);
        QVERIFY(!host.dialog());
        QCOMPARE(f.path(), choose ? QStringLiteral("/pricing") : QStringLiteral("/account"));
        // The notice stays in the shared status only when the acknowledgement failed.
        QCOMPARE(f.frame->services().vesper.value()->notice.has_value(), ackStatus >= 400);
        // Loaded again (a new plan): the dismissed notice stays closed for this run.
        host.load()->load();
        f.settle();
        QVERIFY(!host.dialog());
        // The reload shows no dialog and sends no second acknowledgement.
        QCOMPARE(f.sentCount("POST", "/me/vesper/notice/ack"), 1);
    }

    void statusIsForgottenWithTheUser()
    {
        testing::AccountFixture f;
        f.answer("GET", "/me/vesper", 200, linkedStatus(f.timers.nowMs()));
        f.start(kTab);
        QVERIFY(f.frame->services().vesper.linked());
        // The menu is built after the status reports linked, so it shows the Vesper badge.
        frame::AvatarMenu menu(f.frame->services(), f.frame.get());
        menu.adjustSize();
        QLabel* badge = nullptr;
        for (QLabel* label : menu.findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("Vesper"))
                badge = label;
        }
        QVERIFY(badge);
        QCOMPARE(badge->toolTip(), QStringLiteral("Vevez access from the Vesper token"));
        testing::shootBoth(&menu, f.frame->services().theme, QStringLiteral("vesper-menu"));
        // Giving /me a different id and reloading the session counts as another user, and the
        // Vesper status is cleared.
        f.me.insert("id", 8);
        f.frame->services().session.reload();
        f.settle();
        QVERIFY(!f.frame->services().vesper.value());
    }

    void subscriptionCardLine_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("badges");
        QTest::addColumn<bool>("paidBeside");
        QTest::newRow("a paid plan beside the token") << "stripe"
                                                      << "Pro|Active" << false;
        QTest::newRow("the plan comes from the token") << "vesper"
                                                       << "Vevez (Vesper)|Active" << true;
    }

    void subscriptionCardLine()
    {
        QFETCH(QString, source);
        QFETCH(QString, badges);
        QFETCH(bool, paidBeside);
        testing::AccountFixture f;
        f.answer("GET", "/me/vesper", 200, linkedStatus(f.timers.nowMs()));
        // The plan and its name follow the source: the vesper source gets Vevez, any other gets
        // Pro.
        QJsonObject sub{{"plan", source == u"vesper" ? "VEVEZ" : "PRO"},
                        {"plan_name", source == u"vesper" ? "Vevez" : "Pro"},
                        {"status", "active"},
                        {"source", source},
                        {"current_period_end", QJsonValue::Null},
                        {"paid", QJsonValue::Null},
                        {"addons", QJsonArray{}}};
        // Only the vesper row has a paid Core plan beside the token; its line is checked below.
        if (paidBeside)
            sub.insert("paid", QJsonObject{{"plan_name", "Core"}, {"current_period_end", double(f.timers.nowMs())}});
        f.answer("GET", "/billing/subscription", 200, sub);
        f.start(kTab);
        account::SubscriptionCard* subscription = f.find<account::SubscriptionCard>();
        // The badges for a paid source name the paid plan; those for the vesper source name the
        // token's plan.
        QCOMPARE(subscription->badgeTexts().join(u'|'), badges);
        auto* line = subscription->findChild<QLabel*>(QStringLiteral("vesperLine"));
        QVERIFY(line);
        QVERIFY(line->text().contains(QStringLiteral("0x1234…5678")));
        QVERIFY(line->text().contains(QStringLiteral("gives you Vevez access.")));
        // The line saying the paid Core plan can be cancelled appears only when a paid plan sits
        // beside the token.
        QCOMPARE(subscription->lineTexts().contains(QStringLiteral(
                     "The Vesper's Vevez includes everything in your paid Core plan: you can cancel it in Billing "
                     "and invoices.")),
                 paidBeside);
        if (paidBeside)
            testing::shootBoth(f.frame.get(), f.frame->services().theme, QStringLiteral("vesper-subscription"));
    }
};

int runVesperCardTests(int argc, char** argv)
{
    // QTest::qExec runs every private slot as a test and returns nonzero when any of them fails.
    VesperCardTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_linking_vesper.moc"
