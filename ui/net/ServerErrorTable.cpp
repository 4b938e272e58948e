/*
 * Maps a server's English error message to a translation key. It first looks up the trimmed text
 * exactly, then tries the templated patterns in order, and returns the key with the values
 * captured from the template's placeholders. Both tables are built once, on first use, as
 * function-local statics. The first matching pattern wins, and a message that matches neither
 * table gives no result.
 */
#include "ui/net/ServerErrorTable.h"

#include <QHash>
#include <QRegularExpression>

#include <vector>

namespace talvo::net {

namespace {

// Maps exact messages to translation keys; the table is built on the first call and shared by
// every later one.
const QHash<QString, QString>& exactMessages()
{
    // Keys are the messages exactly as sent, with case and punctuation included, so any other
    // spelling misses here and falls through to the patterns. The timeout text equals
    // kTimedOutMessage, so a transport timeout gets a key too.
    static const QHash<QString, QString> table{
        {"invalid e-mail address", "api.invalidEmail"},
        {"cannot send the e-mail; try again later", "api.emailNotSent"},
        {"the link is expired, already used or unknown", "api.linkDead"},
        {"this account cannot sign in", "api.cannotSignIn"},
        {"unknown user", "api.unknownUser"},
        {"start the TOTP setup first", "api.totpStartFirst"},
        {"the TOTP setup expired; start it again", "api.totpSetupExpired"},
        {"wrong code", "api.wrongCode"},
        {"no authenticator is set up", "api.noAuthenticator"},
        {"this code was already used; wait for the next one", "api.codeUsed"},
        {"wrong or used recovery code", "api.wrongRecovery"},
        {"no session to renew", "api.noSessionToRenew"},
        {"signed out", "api.signedOut"},
        {"authentication required", "api.authRequired"},
        {"open the e-mail link again", "api.openLinkAgain"},
        {"invalid pending token", "api.invalidPending"},
        {"the sign-in step expired; open a new e-mail link", "api.signInStepExpired"},
        {"no active subscription", "api.noSubscription"},
        {"admin role required", "api.adminRequired"},
        {"this address is already in use", "api.addressInUse"},
        {"the link expired", "api.linkExpired"},
        {"the link was already used", "api.linkUsed"},
        {"unknown link", "api.unknownLink"},
        {"no such session", "api.noSuchSession"},
        {"cannot cancel the Stripe subscription; try again later", "api.cannotCancelStripe"},
        {"the payment provider is not reachable", "api.paymentUnreachable"},
        {"unexpected answer from the payment provider", "api.paymentUnexpected"},
        {"the payment provider refused the request", "api.paymentRefused"},
        {"the payment provider refused the cancellation", "api.paymentRefusedCancel"},
        {"unknown plan", "api.unknownPlan"},
        {"this plan has no yearly Stripe price yet", "api.noYearlyPrice"},
        {"this plan has no Stripe price yet", "api.noPrice"},
        {"no payment account yet; subscribe first", "api.noPaymentAccount"},
        {"the subscription has no data exports", "api.noExports"},
        {"no such export", "api.noSuchExport"},
        {"the export has expired; request it again", "api.exportExpired"},
        {"the export failed", "api.exportFailed"},
        {"the export is not ready yet", "api.exportNotReady"},
        {"exports belong to a user", "api.exportsOfUser"},
        {"period must be a quarter (2026-Q3) or a month (2026-07)", "api.exportPeriod"},
        {"spec.codes: choose at least one indicator", "api.specNoCodes"},
        {"downloads are not available", "api.downloadsUnavailable"},
        {"the export store is not reachable", "api.exportStoreDown"},
        {"the export was interrupted too many times", "api.exportInterrupted"},
        {"the export failed (internal error); request it again later", "api.exportInternal"},
        {"the instrument no longer exists", "api.instrumentGone"},
        {"market unavailable", "api.marketDown"},
        {"unexpected answer from the market", "api.marketUnexpected"},
        {"the subscription has no API access", "api.noApiAccess"},
        {"the name must be 1-64 characters", "api.keyName"},
        {"no such active key", "api.noSuchActiveKey"},
        {"no such key", "api.noSuchKey"},
        {"the subscription has no Telegram access", "api.noTelegram"},
        {"the Core channel's Telegram bot has not started yet", "api.botNotStarted"},
        {"the previous Telegram account is still being unlinked; try again shortly", "api.telegramUnlinking"},
        {"a Telegram account is linked; unlink it first", "api.telegramLinked"},
        {"replay is not part of your plan", "api.replayNotInPlan"},
        {"bad cursor", "api.badCursor"},
        {"role is user or admin", "api.roleFilter"},
        {"sort is created_at or last_login_at", "api.sortFilter"},
        {"order is asc or desc", "api.orderFilter"},
        {"no such user", "api.noSuchUser"},
        {"no such plan", "api.noSuchPlan"},
        {"no such indicator", "api.noSuchIndicator"},
        {"the account is deleted", "api.accountDeleted"},
        {"the user is not blocked", "api.userNotBlocked"},
        {"period_end must be in the future", "api.periodEndFuture"},
        {"archive must be true or false", "api.archiveFlag"},
        {"the request timed out", "api.timedOut"},
    };
    return table;
}

// A compiled template and the translation key it yields.
struct Pattern {
    QRegularExpression expression;
    QString key;
};

// "{name:kind}" placeholders become named groups; everything else matches literally.
QRegularExpression compilePattern(const QString& pattern)
{
    // Only the four kinds text, word, digits and date are recognised; any other braces in a
    // template, such as "{x:number}", stay literal text.
    static const QRegularExpression placeholder(QStringLiteral(R"(\{(\w+):(text|word|digits|date)\})"));
    // Starts with ^, then adds escaped literals and named groups in turn as the template is
    // scanned from left to right.
    QString expression = QStringLiteral("^");
    qsizetype at = 0;
    auto matches = placeholder.globalMatch(pattern);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // Escapes the literal run between the previous placeholder and this one, so characters
        // like "." or "(" in a message match themselves.
        expression += QRegularExpression::escape(pattern.mid(at, match.capturedStart() - at));
        const QString kind = match.captured(2);
        // text is one or more of any character, word is non-space characters, digits is decimal
        // digits, and date is four, two and two digits joined by hyphens, such as 2026-07-01.
        const QString body = kind == u"text"     ? QStringLiteral(".+")
                             : kind == u"word"   ? QStringLiteral(R"(\S+)")
                             : kind == u"digits" ? QStringLiteral(R"(\d+)")
                                                 : QStringLiteral(R"(\d{4}-\d{2}-\d{2})");
        // Example: "{plan:text}" becomes "(?<plan>.+)", so its capture can later be read back by
        // the name plan.
        expression += QStringLiteral("(?<%1>%2)").arg(match.captured(1), body);
        // The literal scan resumes right after the placeholder's closing brace.
        at = match.capturedEnd();
    }
    // Anchored at both ends, so a pattern must cover the whole trimmed message, not just part of
    // it.
    expression += QRegularExpression::escape(pattern.mid(at)) + u'$';
    // DotMatchesEverything lets a text placeholder span line breaks inside a message.
    return QRegularExpression(expression, QRegularExpression::DotMatchesEverythingOption);
}

// Compiled once, on the first call, in the listed order, which is the order matchServerError tries
// them in.
const std::vector<Pattern>& patterns()
{
    static const std::vector<Pattern> table = [] {
        // Placeholder names become the keys of the captured values returned with a match.
        const std::vector<std::pair<QString, QString>> source{
            {"you have the {plan:text} plan already: change it in the billing portal", "api.planInPortal"},
            {"you have the {plan:text} plan already, set up by us: contact us at {contact:text} to change it",
             "api.planSetByUs"},
            {"the {addon:text} add-on goes with a plan: choose a plan first", "api.addonNeedsPlan"},
            {"your subscription already includes the {addon:text} add-on", "api.addonIncluded"},
            {"this plan is sold by contract; contact us at {contact:text}", "api.planByContract"},
            {"instrument {instrument:word} not found", "api.instrumentNotFound"},
            {"exports of {instrument:word} are not part of your plan", "api.exportNotInPlan"},
            {"{instrument:word} has no indicators", "api.noIndicators"},
            {"{instrument:word} has no data in {period:word}", "api.noDataIn"},
            {"your plan shows the last {days:digits} days; {period:word} starts earlier", "api.planShowsDays"},
            {"the export includes {code:word}, which your plan does not", "api.exportIncludes"},
            {"at most {n:digits} exports at a time: wait until one is ready", "api.tooManyExports"},
            {"the order book of {instrument:word} is not part of your plan", "api.bookNotInPlan"},
            {"{instrument:word} collects no order book", "api.collectsNoBook"},
            {"the indicator {code:word} of the export is not active", "api.indicatorNotActive"},
            {"the 1-minute order book is only kept from {date:date} on: {period:word} has none of it; choose 5 "
             "minutes or more, or a later period",
             "api.book1mNone"},
            {"spec.codes: {code:word} is not an indicator of the export", "api.specUnknownCode"},
            {"spec.resolution_min must be one of {list:text}", "api.specResolution"},
            {"spec.step_mult must be one of {list:text}", "api.specStepMult"},
            {"spec.levels must be 1 … {max:digits}", "api.specLevels"},
            {"spec: {detail:text}", "api.specInvalid"},
            {"this version cannot make the export: {detail:text}", "api.exportVersion"},
            {"invalid period {period:word}", "api.invalidPeriod"},
            {"{instrument:word} has no candles yet", "api.noCandlesYet"},
            {"no data of {instrument:word} in {period:word}", "api.noDataOf"},
            {"no 5m candle of {instrument:word} closed in {period:word} yet", "api.no5mYet"},
            {"no order book data of {instrument:word} in {period:word}", "api.noBookDataOf"},
            {"the request needs {days:digits} days from the archive, at most {limit:digits} at once",
             "api.archiveTooLarge"},
            {"loading days from the archive: {left:digits} of {needed:digits} left, send the request again",
             "api.archiveLoading"},
        };
        std::vector<Pattern> compiled;
        // Compiles every template and keeps its key beside it, in the same order.
        for (const auto& [pattern, key] : source)
            compiled.push_back({compilePattern(pattern), key});
        // Returned from the immediately invoked lambda, so the static starts out as the finished
        // vector.
        return compiled;
    }();
    return table;
}

} // namespace

std::optional<ServerErrorMatch> matchServerError(const QString& message)
{
    // Trimming first lets a message with surrounding whitespace or a trailing newline still hit
    // either table.
    const QString trimmed = message.trimmed();
    // An exact hit returns with no values and skips the pattern search.
    if (const auto exact = exactMessages().constFind(trimmed); exact != exactMessages().cend())
        return ServerErrorMatch{*exact, {}};
    // Example: "instrument XYZ not found" misses the exact table and matches the sixth template,
    // giving api.instrumentNotFound with instrument = "XYZ".
    for (const Pattern& pattern : patterns()) {
        const QRegularExpressionMatch match = pattern.expression.match(trimmed);
        if (!match.hasMatch())
            continue;
        // Only the first matching template counts; later ones are never tried.
        ServerErrorMatch result{pattern.key, {}};
        // namedCaptureGroups gives an empty name for the whole match, so skipping empty names
        // keeps only the placeholders.
        for (const QString& name : pattern.expression.namedCaptureGroups()) {
            if (!name.isEmpty())
                result.values.insert(name, match.captured(name));
        }
        return result;
    }
    // An unknown message gives no match.
    return std::nullopt;
}

} // namespace talvo::net
