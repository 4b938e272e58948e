// The rules of linking as tables: the Telegram link state (first match wins, a code expiring at
// `now`), each channel's state, the safe outside addresses, the wallet address, signature number
// and hash parsers (every accepted and refused form), the short address, the wallet-token step
// machine and the state it shows, the minutes left, the chain-unavailable wait and where each
// refusal of the service shows.

#include "ui/i18n/Localisation.h"
#include "ui/linking/SafeLinks.h"
#include "ui/linking/TelegramRecords.h"
#include "ui/linking/VesperInput.h"
#include "ui/linking/VesperRecords.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace talvo;
using namespace talvo::linking;

// QTest data columns and QFETCH only accept registered metatypes, so each non-builtin column type
// is declared here.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(talvo::linking::TelegramLinkState)
Q_DECLARE_METATYPE(talvo::linking::ChannelState)
Q_DECLARE_METATYPE(talvo::linking::ErrorPlace)

namespace {

// A fixed clock in milliseconds, passed as `now` to every rule, so expiries and bans can be set
// just before, at or after it.
constexpr qint64 kNow = 1'700'000'000'000;

// Returns `digits` copies of one character, 'a' by default, to build addresses and hashes of an
// exact length, such as hex(40) for the 40 digits of an address.
QString hex(int digits, QChar digit = u'a')
{
    return QString(digits, digit);
}

// Builds a refusal the way the service would send it, so the rules under test see a real
// RequestError rather than a hand-made view.
net::RequestError apiError(int status, const QString& code, const QJsonObject& details = {},
                           std::optional<double> retryAfterS = std::nullopt)
{
    net::ApiError error;
    error.status = status;
    error.code = code;
    error.message = QStringLiteral("refused");
    // Empty details become JSON null rather than an empty object, so a row without details tests
    // the null case the service sends.
    error.details = details.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(details);
    error.retryAfterS = retryAfterS;
    return net::RequestError::fromApi(error);
}

} // namespace

// Data-driven suite: each `_data` slot fills a table of rows, and the slot of the same name
// fetches one row at a time and compares the rule's answer with the expected column.
class LinkingRulesTest final : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function; the error and ban texts are compared as English strings, so
    // each test must start in the English locale.
    void init() { i18n::setLocale(QStringLiteral("en")); }

    void telegramState_data()
    {
        QTest::addColumn<QJsonValue>("status");
        QTest::addColumn<qint64>("codeExpiresAt"); // 0: no code held
        QTest::addColumn<TelegramLinkState>("state");

        // An Undefined `linked` leaves the key out of the object entirely, which the rules treat
        // differently from an explicit false.
        const auto status = [](QJsonValue linked, QJsonValue state, QJsonValue reason) {
            QJsonObject object{{"status", state}, {"removed_reason", reason}};
            if (!linked.isUndefined())
                object.insert("linked", linked);
            return QJsonValue(object);
        };
        const QJsonValue none = QJsonValue::Null;
        const QJsonValue absent = QJsonValue::Undefined;
        QTest::newRow("no status, no code") << none << qint64(0) << TelegramLinkState::None;
        QTest::newRow("linked says true") << status(true, "pending", none) << qint64(0) << TelegramLinkState::Linked;
        // An explicit linked true decides the state even while a live code is held.
        QTest::newRow("linked true wins over a code")
            << status(true, "linked", none) << kNow + 60'000 << TelegramLinkState::Linked;
        // Status linked with linked false means the link is being removed, and this also overrides
        // the held code.
        QTest::newRow("status linked, linked false: the bots remove it")
            << status(false, "linked", none) << kNow + 60'000 << TelegramLinkState::Unlinking;
        QTest::newRow("without linked: status linked")
            << status(absent, "linked", none) << qint64(0) << TelegramLinkState::Linked;
        // Without the linked key, a status the rules do not know still counts as linked.
        QTest::newRow("without linked: an unknown live status")
            << status(absent, "active", none) << qint64(0) << TelegramLinkState::Linked;
        QTest::newRow("without linked: linked but unlinked by the user is unlinking")
            << status(absent, "linked", "user_unlinked") << qint64(0) << TelegramLinkState::Unlinking;
        QTest::newRow("without linked: removed by an administrator")
            << status(absent, "linked", "admin") << qint64(0) << TelegramLinkState::Unlinking;
        // Of the removal reasons, subscription_expired keeps the state Linked, while user_unlinked
        // and admin turn it into Unlinking.
        QTest::newRow("without linked: subscription ended still counts")
            << status(absent, "linked", "subscription_expired") << qint64(0) << TelegramLinkState::Linked;
        QTest::newRow("pending with a live code")
            << status(absent, "pending", none) << kNow + 1 << TelegramLinkState::Code;
        // The code expires exactly at kNow, so a code counts only when its expiry is strictly
        // later than now; kNow + 1 in the row before gives Code.
        QTest::newRow("a code expiring now shows none")
            << status(absent, "pending", none) << kNow << TelegramLinkState::None;
        // A removed status with no code falls through to None rather than Unlinking.
        QTest::newRow("removed without a code")
            << status(false, "removed", "user_unlinked") << qint64(0) << TelegramLinkState::None;
        // With no status at all, a live code alone gives Code.
        QTest::newRow("no status but a code") << none << kNow + 4'000 << TelegramLinkState::Code;
    }

    void telegramState()
    {
        QFETCH(QJsonValue, status);
        QFETCH(qint64, codeExpiresAt);
        QFETCH(TelegramLinkState, state);
        std::optional<LinkCode> code;
        // Zero in the table means no code; otherwise the code is parsed from JSON with the expiry
        // as a double, the way JSON carries numbers.
        if (codeExpiresAt > 0)
            code = linkCodeFromJson(QJsonObject{{"token", "ABC"}, {"expires_at", double(codeExpiresAt)}});
        QCOMPARE(telegramLinkState(telegramStatusFromJson(status), code, kNow), state);
    }

    void channel_data()
    {
        QTest::addColumn<QJsonObject>("channel");
        QTest::addColumn<ChannelState>("state");
        QTest::addColumn<bool>("invite");

        // `open` carries both an invite link and a bot; the rows below show that a channel missing
        // either is Closed or shows no invite.
        const QJsonObject open{{"invite_link", "https://t.me/+x"}, {"bot", "CoreBot"}};
        const auto with = [](QJsonObject object, const QJsonObject& more) {
            for (auto it = more.begin(); it != more.end(); ++it)
                object.insert(it.key(), it.value());
            return object;
        };
        // Only a member whose channel has the link and the bot shows the invite; the bare member
        // in the next row is still Member but shows none.
        QTest::newRow("member") << with(open, {{"status", "member"}, {"joined_at", 5.0}}) << ChannelState::Member
                                << true;
        QTest::newRow("member without a join time")
            << QJsonObject{{"status", "member"}} << ChannelState::Member << false;
        // A removal for subscription_expired after a join offers Rejoin, while an admin removal
        // stays Removed.
        QTest::newRow("removed when the subscription ended: rejoin")
            << with(open, {{"status", "removed"}, {"joined_at", 5.0}, {"removed_reason", "subscription_expired"}})
            << ChannelState::Rejoin << true;
        QTest::newRow("removed by an administrator")
            << with(open, {{"status", "removed"}, {"joined_at", 5.0}, {"removed_reason", "admin"}})
            << ChannelState::Removed << true;
        // Without a join time a removed channel is treated as never joined, so the reason no
        // longer matters and the state is Join.
        QTest::newRow("removed without a join time: join")
            << with(open, {{"status", "removed"}, {"removed_reason", "admin"}}) << ChannelState::Join << true;
        QTest::newRow("removed for an unknown reason: join")
            << with(open, {{"status", "removed"}, {"joined_at", 5.0}, {"removed_reason", "other"}})
            << ChannelState::Join << true;
        QTest::newRow("not yet a member") << open << ChannelState::Join << true;
        // An invite link without a bot is Closed and shows no invite, so the invite needs the bot
        // as well as the link.
        QTest::newRow("invite link without a bot: closed")
            << QJsonObject{{"invite_link", "https://t.me/+x"}} << ChannelState::Closed << false;
        QTest::newRow("neither link nor bot: closed")
            << QJsonObject{{"status", QJsonValue::Null}} << ChannelState::Closed << false;
    }

    void channel()
    {
        QFETCH(QJsonObject, channel);
        QFETCH(ChannelState, state);
        QFETCH(bool, invite);
        // The channel is wrapped in a status object so it goes through the same parser the
        // service's answers use.
        const std::optional<TelegramStatus> status =
            telegramStatusFromJson(QJsonObject{{"channels", QJsonArray{channel}}});
        QVERIFY(status);
        QCOMPARE(channelState(status->channels.at(0)), state);
        QCOMPARE(showsInvite(status->channels.at(0)), invite);
    }

    void safeLinks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("telegram");
        QTest::addColumn<bool>("etherscan");

        // Only https on t.me itself counts: plain http, a longer host, any user part before the
        // host and a non-default port are all refused, as are other schemes and the empty string.
        QTest::newRow("bot link") << "https://t.me/TalvoLinkBot?start=ABC" << true << false;
        QTest::newRow("Telegram over http") << "http://t.me/TalvoLinkBot" << false << false;
        QTest::newRow("Telegram look-alike") << "https://t.me.evil.example/x" << false << false;
        QTest::newRow("user part pointing elsewhere") << "https://t.me@evil.example/x" << false << false;
        QTest::newRow("user part on Telegram") << "https://someone@t.me/x" << false << false;
        QTest::newRow("other port") << "https://t.me:8443/x" << false << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false << false;
        QTest::newRow("tg scheme") << "tg://resolve?domain=x" << false << false;
        QTest::newRow("empty") << "" << false << false;
        // Etherscan accepts www and any letter case in the host, but only over https and with no
        // other subdomain or suffix.
        QTest::newRow("Etherscan") << "https://etherscan.io/verifiedSignatures#" << false << true;
        QTest::newRow("Etherscan with www") << "https://www.etherscan.io/verifiedSignatures" << false << true;
        QTest::newRow("Etherscan in capitals") << "https://ETHERSCAN.IO/verifiedSignatures" << false << true;
        QTest::newRow("Etherscan over http") << "http://etherscan.io/verifiedSignatures" << false << false;
        QTest::newRow("Etherscan subdomain") << "https://sepolia.etherscan.io/x" << false << false;
        QTest::newRow("Etherscan suffix") << "https://etherscan.io.evil.example/x" << false << false;
    }

    void safeLinks()
    {
        QFETCH(QString, url);
        QFETCH(bool, telegram);
        QFETCH(bool, etherscan);
        QCOMPARE(isTelegramLink(url), telegram);
        QCOMPARE(isEtherscanLink(url), etherscan);
        // signPage passes an Etherscan address through unchanged and replaces anything else with
        // the verified signatures page.
        QCOMPARE(signPage(url), etherscan ? url : verifiedSignaturesPage());
    }

    void outsideAddresses()
    {
        // The bot name is percent-encoded as one path segment: the blank becomes %20 and the slash
        // %2F, so the name cannot add a path.
        QCOMPARE(botAddress(QStringLiteral("Talvo Bot/1")), QStringLiteral("https://t.me/Talvo%20Bot%2F1"));
        QCOMPARE(signaturePage(123456), QStringLiteral("https://etherscan.io/verifySig/123456"));
        QVERIFY(isEtherscanLink(verifiedSignaturesPage()));
        // The built address page must itself pass the Etherscan check, so the app's own links are
        // never refused.
        QVERIFY(isEtherscanLink(addressPage(QStringLiteral("0x") + hex(40))));
    }

    void address_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("address"); // empty: refused

        // A valid address keeps its letter case as typed; only blanks around it are trimmed.
        const QString good = QStringLiteral("0xAbCdEf0123456789abcdef0123456789ABCDEF01");
        QTest::newRow("mixed case, kept as typed") << good << good;
        QTest::newRow("blanks around are trimmed") << "  " + good + "\n" << good;
        // Exactly 40 hexadecimal digits after a lower-case 0x are required; 39 or 41, a missing or
        // capital prefix, a non-digit or a blank inside are all refused.
        QTest::newRow("39 digits") << "0x" + hex(39) << "";
        QTest::newRow("41 digits") << "0x" + hex(41) << "";
        QTest::newRow("no 0x") << hex(40) << "";
        QTest::newRow("capital 0X") << "0X" + hex(40) << "";
        QTest::newRow("not hexadecimal") << "0x" + hex(39) + "g"
                                         << "";
        QTest::newRow("a blank inside") << "0x" + hex(20) + " " + hex(20) << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void address()
    {
        QFETCH(QString, input);
        QFETCH(QString, address);
        QCOMPARE(parseWalletAddress(input).value_or(QString()), address);
    }

    void signatureNumber_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<std::optional<qint64>>("number");

        // Every accepted form below, whether a bare number, a number after #, the Etherscan
        // heading or the page address, must give the same value 123456.
        const std::optional<qint64> n = 123456;
        const std::optional<qint64> refused;
        QTest::newRow("the number") << "123456" << n;
        QTest::newRow("#number") << "#123456" << n;
        QTest::newRow("# and a blank") << "# 123456" << n;
        QTest::newRow("blanks around") << "  #123456  " << n;
        // The heading is matched in any letter case and with any number of blanks between words,
        // with or without the #.
        QTest::newRow("heading") << "Verified Message Signature #123456" << n;
        QTest::newRow("heading in capitals") << "VERIFIED MESSAGE SIGNATURE #123456" << n;
        QTest::newRow("heading in lower case without #") << "verified message signature 123456" << n;
        QTest::newRow("heading with more blanks") << "Verified  Message   Signature  # 123456" << n;
        // The page address may lack a scheme or use http, may have www, capitals, a trailing
        // slash, a query or a fragment, and still gives the number.
        QTest::newRow("page") << "https://etherscan.io/verifySig/123456" << n;
        QTest::newRow("page with a trailing /") << "https://etherscan.io/verifySig/123456/" << n;
        QTest::newRow("page over http with www") << "http://www.etherscan.io/verifySig/123456" << n;
        QTest::newRow("page without a scheme") << "etherscan.io/verifySig/123456" << n;
        QTest::newRow("page in capitals") << "HTTPS://WWW.ETHERSCAN.IO/VERIFYSIG/123456" << n;
        QTest::newRow("page with a query") << "https://etherscan.io/verifySig/123456?utm=x" << n;
        QTest::newRow("page with a fragment after /") << "https://etherscan.io/verifySig/123456/#top" << n;
        // Twelve digits is the largest accepted number; the thirteen-digit rows below are refused,
        // bare or inside a page address.
        QTest::newRow("12 digits") << "999999999999" << std::optional<qint64>(999'999'999'999);
        // Leading zeros are dropped, but a number that is zero after that is refused, as the two
        // zero rows show.
        QTest::newRow("leading zeros") << "#000123456" << n;
        QTest::newRow("13 digits") << "1234567890123" << refused;
        QTest::newRow("page with 13 digits") << "https://etherscan.io/verifySig/1234567890123" << refused;
        QTest::newRow("zero") << "#0" << refused;
        QTest::newRow("zeros") << "000000" << refused;
        QTest::newRow("negative") << "-5" << refused;
        // A page address must be on Etherscan under verifySig over http or https, and the number
        // must end the path segment; text after it is refused.
        QTest::newRow("another host") << "https://evil.example/verifySig/123456" << refused;
        QTest::newRow("another path") << "https://etherscan.io/tx/123456" << refused;
        QTest::newRow("ftp scheme") << "ftp://etherscan.io/verifySig/123456" << refused;
        QTest::newRow("text after the page's number") << "https://etherscan.io/verifySig/123456abc" << refused;
        // Only one # is allowed, and the heading must be complete: "signature" alone is refused.
        QTest::newRow("two #") << "##123456" << refused;
        QTest::newRow("other words") << "signature #123456" << refused;
        // Only ASCII digits count; digits from other scripts are refused even though they are
        // numbers.
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\u0661\u0662\u0663") << refused;
        QTest::newRow("empty") << "" << refused;
    }

    void signatureNumber()
    {
        QFETCH(QString, input);
        QFETCH(std::optional<qint64>, number);
        QCOMPARE(parseSignatureNumber(input), number);
    }

    void signatureHash_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("sent"); // empty: refused

        // 64 lower-case and 66 upper-case digits make 130 hexadecimal digits, the one accepted
        // length, and the mixed case shows that the digits are sent as typed.
        const QString digits = hex(64, u'a') + hex(66, u'F');
        QTest::newRow("0x and 130 digits") << "0x" + digits << "0x" + digits;
        // The prefix is always sent as lower-case 0x: a capital 0X is rewritten and a missing one
        // is added.
        QTest::newRow("0X") << "0X" + digits << "0x" + digits;
        QTest::newRow("130 digits without 0x get it") << digits << "0x" + digits;
        QTest::newRow("trimmed") << " 0x" + digits + "\t"
                                 << "0x" + digits;
        QTest::newRow("129 digits") << "0x" + digits.left(129) << "";
        QTest::newRow("131 digits") << digits + "a"
                                    << "";
        QTest::newRow("not hexadecimal") << "0x" + digits.left(129) + "z"
                                         << "";
        // Only one prefix is removed, so the x of a second 0x is a non-digit and the hash is
        // refused.
        QTest::newRow("0x0x") << "0x0x" + digits.left(128) << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void signatureHash()
    {
        QFETCH(QString, input);
        QFETCH(QString, sent);
        QCOMPARE(parseSignatureHash(input).value_or(QString()), sent);
    }

    void shortForm()
    {
        // A 42-character address keeps its first six characters and last four around an ellipsis.
        QCOMPARE(shortAddress(QStringLiteral("0x1234567890abcdef1234567890abcdef12345678")),
                 QStringLiteral("0x1234…5678"));
        // Twelve characters are kept whole, while thirteen, as in the next line, are already
        // shortened to six, ellipsis and four.
        QCOMPARE(shortAddress(QStringLiteral("0x1234567890")), QStringLiteral("0x1234567890"));
        QCOMPARE(shortAddress(QStringLiteral("0x12345678901")), QStringLiteral("0x1234…8901"));
    }

    // Walks the wallet-token step machine: a default step is Address, a check moves it to Checked,
    // a challenge to Signing, and a lost challenge back to Checked.
    void steps()
    {
        VesperCheck check;
        check.address = QStringLiteral("0x") + hex(40);
        check.linkable = true;
        VesperChallenge challenge;
        challenge.message = QStringLiteral("sign me");
        challenge.expiresAtMs = kNow + 60'000;

        const VesperStep start;
        QCOMPARE(start.kind, VesperStepKind::Address);
        // A challenge that arrives in the address step is ignored.
        QCOMPARE(stepChallenge(start, challenge).kind, VesperStepKind::Address);
        // Losing a challenge before any check is done leaves the step unchanged, as it does in the
        // Checked step just below.
        QCOMPARE(stepChallengeGone(start).kind, VesperStepKind::Address);
        const VesperStep checked = stepChecked(check);
        QCOMPARE(checked.kind, VesperStepKind::Checked);
        QCOMPARE(stepChallengeGone(checked).kind, VesperStepKind::Checked);
        // The Signing step carries both the check and the challenge, so the address and the text
        // stay available while signing.
        const VesperStep signing = stepChallenge(checked, challenge);
        QCOMPARE(signing.kind, VesperStepKind::Signing);
        QCOMPARE(signing.check->address, check.address);
        QCOMPARE(signing.challenge->message, challenge.message);
        // A new text while signing replaces the old one.
        VesperChallenge newer = challenge;
        newer.message = QStringLiteral("sign me again");
        QCOMPARE(stepChallenge(signing, newer).challenge->message, newer.message);
        // Dropping the challenge returns to Checked with the challenge cleared but the check kept,
        // so the user need not check the address again.
        const VesperStep back = stepChallengeGone(signing);
        QCOMPARE(back.kind, VesperStepKind::Checked);
        QVERIFY(!back.challenge);
        QCOMPARE(back.check->address, check.address);
    }

    void view_data()
    {
        QTest::addColumn<QJsonValue>("status");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("view");

        const int address = static_cast<int>(VesperView::Address);
        const int signing = static_cast<int>(VesperView::Signing);
        // The step column is cast straight to VesperStepKind, so 0, 1 and 2 stand for Address,
        // Checked and Signing in declaration order.
        QTest::newRow("no status: the step") << QJsonValue(QJsonValue::Null) << 2 << signing;
        // A linked state shows Linked even with a ban still running and a Signing step.
        QTest::newRow("linked wins over the step")
            << QJsonValue(QJsonObject{{"state", "linked"}, {"relink_banned_until", double(kNow + 1)}}) << 2
            << static_cast<int>(VesperView::Linked);
        QTest::newRow("banned while the ban runs")
            << QJsonValue(QJsonObject{{"state", "none"}, {"relink_banned_until", double(kNow + 1)}}) << 0
            << static_cast<int>(VesperView::Banned);
        // A ban ending exactly at kNow is over, so the view falls back to the step, here Address;
        // the row before shows one millisecond more is still Banned.
        QTest::newRow("a ban ending now is over")
            << QJsonValue(QJsonObject{{"state", "none"}, {"relink_banned_until", double(kNow)}}) << 0 << address;
        QTest::newRow("checked") << QJsonValue(QJsonObject{{"state", "none"}}) << 1
                                 << static_cast<int>(VesperView::Checked);
    }

    void view()
    {
        QFETCH(QJsonValue, status);
        QFETCH(int, step);
        QFETCH(int, view);
        VesperStep current;
        current.kind = static_cast<VesperStepKind>(step);
        std::optional<net::VesperStatus> shared;
        // Only an object is parsed into a status; the null row leaves `shared` empty, so the view
        // follows the step alone.
        if (status.isObject())
            shared = net::vesperStatusFromJson(status);
        QCOMPARE(static_cast<int>(vesperView(shared, current, kNow)), view);
    }

    void minutes_data()
    {
        QTest::addColumn<qint64>("leftMs");
        QTest::addColumn<qint64>("minutes");
        // Time left is rounded up to whole minutes: 14 minutes and 1 second gives 15, one
        // millisecond gives 1, and zero or less gives 0.
        QTest::newRow("a full quarter hour") << qint64(15 * 60'000) << qint64(15);
        QTest::newRow("one second over rounds up") << qint64(14 * 60'000 + 1'000) << qint64(15);
        QTest::newRow("one millisecond") << qint64(1) << qint64(1);
        QTest::newRow("expiring now") << qint64(0) << qint64(0);
        QTest::newRow("expired never below 0") << qint64(-90'000) << qint64(0);
    }

    void minutes()
    {
        QFETCH(qint64, leftMs);
        QFETCH(qint64, minutes);
        QCOMPARE(minutesLeft(kNow + leftMs, kNow), minutes);
    }

    void chainWait_data()
    {
        QTest::addColumn<QJsonObject>("details");
        QTest::addColumn<std::optional<double>>("retryAfter");
        QTest::addColumn<std::optional<qint64>>("wait");

        const std::optional<double> noHeader;
        // The wait in the details wins over the answer's retry-after, 30 over 5 here, and each is
        // rounded up to whole seconds: 12.2 becomes 13 and 7.5 becomes 8.
        QTest::newRow("from the details")
            << QJsonObject{{"retry_after_s", 30}} << std::optional<double>(5.0) << std::optional<qint64>(30);
        QTest::newRow("details rounded up")
            << QJsonObject{{"retry_after_s", 12.2}} << noHeader << std::optional<qint64>(13);
        QTest::newRow("else the answer's retry-after")
            << QJsonObject{} << std::optional<double>(7.5) << std::optional<qint64>(8);
        // Zero in the details means no wait at all rather than falling back to the header's 5, and
        // a negative header also gives no wait.
        QTest::newRow("zero in the details is no wait")
            << QJsonObject{{"retry_after_s", 0}} << std::optional<double>(5.0) << std::optional<qint64>();
        QTest::newRow("negative retry-after")
            << QJsonObject{} << std::optional<double>(-3.0) << std::optional<qint64>();
        // A text where the number should be is ignored, so the header's 4 is used.
        QTest::newRow("a text in the details falls back")
            << QJsonObject{{"retry_after_s", "soon"}} << std::optional<double>(4.0) << std::optional<qint64>(4);
        QTest::newRow("nothing") << QJsonObject{} << noHeader << std::optional<qint64>();
    }

    void chainWait()
    {
        QFETCH(QJsonObject, details);
        QFETCH(std::optional<double>, retryAfter);
        QFETCH(std::optional<qint64>, wait);
        // The code must be vesper_chain_unavailable with status 503, and `.api` hands the rule the
        // refusal details and retry-after.
        QCOMPARE(chainWaitS(apiError(503, QStringLiteral("vesper_chain_unavailable"), details, retryAfter).api), wait);
    }

    void errors_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QJsonObject>("details");
        QTest::addColumn<int>("request");
        QTest::addColumn<QString>("text");
        QTest::addColumn<ErrorPlace>("place");
        QTest::addColumn<bool>("back");

        const int check = static_cast<int>(VesperRequest::Check);
        const int link = static_cast<int>(VesperRequest::Link);
        // Each row names the refusal, the request that got it, the English text shown, where it
        // shows and whether the flow returns to the Checked step.
        QTest::newRow("Etherscan down") << 503 << "vesper_etherscan_unavailable" << QJsonObject{} << link
                                        << "TALVO cannot read the Etherscan page right now: enter the Signature "
                                           "Hash from the same page as well."
                                        << ErrorPlace::Signature << false;
        // The 29.1-second wait is rounded up to 30 in the text; without a wait the next row says a
        // minute instead.
        QTest::newRow("chain down with a wait")
            << 503 << "vesper_chain_unavailable" << QJsonObject{{"retry_after_s", 29.1}} << check
            << "TALVO cannot read the Ethereum network right now. Try again in 30 seconds." << ErrorPlace::Card
            << false;
        QTest::newRow("chain down") << 503 << "vesper_chain_unavailable" << QJsonObject{} << check
                                    << "TALVO cannot read the Ethereum network right now. Try again in a minute."
                                    << ErrorPlace::Card << false;
        // Only an expired or missing challenge sends the user back to Checked to get a new text;
        // every other refusal stays where it is.
        QTest::newRow("text expired") << 410 << "vesper_challenge_expired" << QJsonObject{} << link
                                      << "The text has expired: get a new one and sign that." << ErrorPlace::Card
                                      << true;
        QTest::newRow("text missing") << 409 << "vesper_challenge_missing" << QJsonObject{} << link
                                      << "This text is no longer valid: get a new one and sign that."
                                      << ErrorPlace::Card << true;
        QTest::newRow("not linkable") << 409 << "vesper_not_linkable" << QJsonObject{{"reason", "linked_elsewhere"}}
                                      << link << "This address is linked to another TALVO account." << ErrorPlace::Card
                                      << false;
        QTest::newRow("not linkable, unknown reason")
            << 409 << "vesper_not_linkable" << QJsonObject{{"reason", "frozen"}} << link
            << "This address cannot be linked." << ErrorPlace::Card << false;
        // A verify failure shows under the hash for bad_signature, and under the number for
        // not_found, address_mismatch or no reason.
        QTest::newRow("bad signature goes to the hash")
            << 422 << "vesper_verify_failed" << QJsonObject{{"reason", "bad_signature"}} << link
            << "The signature does not match the text and the address." << ErrorPlace::Signature << false;
        QTest::newRow("not found goes to the number")
            << 422 << "vesper_verify_failed" << QJsonObject{{"reason", "not_found"}} << link
            << "There is no published signature with this number on Etherscan." << ErrorPlace::VerifyId << false;
        QTest::newRow("address mismatch")
            << 422 << "vesper_verify_failed" << QJsonObject{{"reason", "address_mismatch"}} << link
            << "This signature was made by another address than the one you checked." << ErrorPlace::VerifyId << false;
        QTest::newRow("another verify reason")
            << 422 << "vesper_verify_failed" << QJsonObject{} << link << "The signature could not be verified."
            << ErrorPlace::VerifyId << false;
        // Any 400 refusal of the check shows under the address, whatever its code, while a 400 of
        // the link shows on the card.
        QTest::newRow("any 400 of the check refuses the address")
            << 400 << "invalid_address" << QJsonObject{} << check
            << "This is not a valid Ethereum address. Check it, or paste it again from your wallet."
            << ErrorPlace::Address << false;
        QTest::newRow("a 400 of the link is the card's")
            << 400 << "invalid_request" << QJsonObject{} << link << "Refused." << ErrorPlace::Card << false;
    }

    void errors()
    {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QJsonObject, details);
        QFETCH(int, request);
        QFETCH(QString, text);
        QFETCH(ErrorPlace, place);
        QFETCH(bool, back);
        // The view's text is read after it is built, so it is produced in the locale set by init.
        const VesperErrorView view =
            vesperErrorView(apiError(status, code, details), static_cast<VesperRequest>(request));
        QCOMPARE(view.text(), text);
        QCOMPARE(view.place, place);
        QCOMPARE(view.backToChecked, back);
    }

    void banDateFollowsTheReason()
    {
        // With a ban end the reason text adds the date it can be linked again; without one that
        // sentence is left out.
        const widgets::TextSource text = reasonText(QStringLiteral("relink_banned"), kNow);
        QVERIFY(text().startsWith(QStringLiteral("You cannot link a Vesper yet")));
        QVERIFY(text().contains(QStringLiteral("You can link one again from ")));
        QVERIFY(!reasonText(QStringLiteral("relink_banned"), std::nullopt)().contains(QStringLiteral("again from")));
    }
};

// Runs this suite on its own object and returns the qExec result, which main adds to the results
// of the other suites.
int runLinkingRulesTests(int argc, char** argv)
{
    LinkingRulesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_linking_rules.moc"
