/*
 * Pure helpers for the wallet-token card. They turn service replies into records, move the step
 * between address, checked and signing, choose the view, and map a failed request to an error text
 * and the place it is shown. Texts are returned as sources that are built when read. Missing JSON
 * fields fall back to zero, false or empty; only the challenge refuses a reply that lacks its
 * expiry or its message.
 */
#include "ui/linking/VesperRecords.h"

#include "ui/i18n/Localisation.h"
#include "ui/i18n/ZoneTime.h"
#include "ui/net/ErrorText.h"
#include "ui/net/HttpStatus.h"

#include <QJsonObject>
#include <QTimeZone>

#include <cmath>

namespace talvo::linking {

namespace {

constexpr qint64 kMinuteMs = 60'000;

const QString kEtherscanDown = QStringLiteral("vesper_etherscan_unavailable");
const QString kChainDown = QStringLiteral("vesper_chain_unavailable");
const QString kChallengeExpired = QStringLiteral("vesper_challenge_expired");
const QString kChallengeMissing = QStringLiteral("vesper_challenge_missing");
const QString kNotLinkable = QStringLiteral("vesper_not_linkable");
const QString kVerifyFailed = QStringLiteral("vesper_verify_failed");

// An unknown or empty reason maps to the generic text instead of failing.
QString reasonKey(const QString& reason)
{
    if (reason == QStringLiteral("no_vesper"))
        return QStringLiteral("vesper.reason.noVesper");
    if (reason == QStringLiteral("linked_elsewhere"))
        return QStringLiteral("vesper.reason.linkedElsewhere");
    if (reason == QStringLiteral("already_linked"))
        return QStringLiteral("vesper.reason.alreadyLinked");
    if (reason == QStringLiteral("relink_banned"))
        return QStringLiteral("vesper.reason.relinkBanned");
    return QStringLiteral("vesper.reason.unknown");
}

// Any verification reason not listed gets the generic failure text.
QString verifyKey(const QString& reason)
{
    if (reason == QStringLiteral("address_mismatch"))
        return QStringLiteral("vesper.verify.addressMismatch");
    if (reason == QStringLiteral("message_mismatch"))
        return QStringLiteral("vesper.verify.messageMismatch");
    if (reason == QStringLiteral("bad_signature"))
        return QStringLiteral("vesper.verify.badSignature");
    if (reason == QStringLiteral("not_verified"))
        return QStringLiteral("vesper.verify.notVerified");
    if (reason == QStringLiteral("not_found"))
        return QStringLiteral("vesper.verify.notFound");
    return QStringLiteral("vesper.verify.failed");
}

// back asks the flow to drop the text to sign and return to checked.
VesperErrorView at(widgets::TextSource text, ErrorPlace place, bool back = false)
{
    VesperErrorView view;
    view.text = std::move(text);
    view.place = place;
    view.backToChecked = back;
    return view;
}

} // namespace

VesperCheck vesperCheckFromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    VesperCheck check;
    check.address = object.value("address").toString();
    // Missing balances read as 0 and a missing linkable flag as false.
    check.vesper = object.value("vesper").toDouble();
    check.talvoAi = object.value("talvo_ai").toDouble();
    check.linkable = object.value("linkable").toBool();
    check.reason = object.value("reason").toString();
    check.relinkBannedUntilMs = net::epochMsOf(object.value("relink_banned_until"));
    return check;
}

std::optional<VesperChallenge> vesperChallengeFromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const std::optional<qint64> expires = net::epochMsOf(object.value("expires_at"));
    const QString message = object.value("message").toString();
    // Without both an expiry and a message there is nothing to sign, so the caller treats the
    // reply as bad.
    if (!expires || message.isEmpty())
        return std::nullopt;
    VesperChallenge challenge;
    challenge.message = message;
    challenge.expiresAtMs = *expires;
    challenge.signUrl = object.value("sign_url").toString();
    return challenge;
}

net::VesperStatus linkedStatusFromJson(const QJsonValue& value, const std::optional<net::VesperStatus>& before)
{
    const QJsonObject object = value.toObject();
    net::VesperStatus status;
    status.state = QStringLiteral("linked");
    if (object.value("address").isString())
        status.address = object.value("address").toString();
    status.linkedAtMs = net::epochMsOf(object.value("linked_at"));
    status.verifySigId = net::epochMsOf(object.value("verify_sig_id"));
    status.lastCheckedAtMs = status.linkedAtMs;
    // The link reply carries no ban end, so the one already known is kept.
    if (before)
        status.relinkBannedUntilMs = before->relinkBannedUntilMs;
    return status;
}

net::VesperStatus unlinkedStatusFromJson(const QJsonValue& value)
{
    net::VesperStatus status;
    status.state = QStringLiteral("none");
    status.relinkBannedUntilMs = net::epochMsOf(value.toObject().value("relink_banned_until"));
    return status;
}

VesperStep stepChecked(const VesperCheck& check)
{
    VesperStep step;
    step.kind = VesperStepKind::Checked;
    // The check is shared as const among copies of the step, so copying a step never changes it.
    step.check = std::make_shared<const VesperCheck>(check);
    return step;
}

VesperStep stepChallenge(const VesperStep& step, const VesperChallenge& challenge)
{
    // A reply that arrives after a reset finds the address step and is ignored; from checked or
    // signing, the new text replaces any old one and the check is kept.
    if (step.kind == VesperStepKind::Address)
        return step;
    VesperStep next = step;
    next.kind = VesperStepKind::Signing;
    next.challenge = std::make_shared<const VesperChallenge>(challenge);
    return next;
}

VesperStep stepChallengeGone(const VesperStep& step)
{
    // Only signing goes back; the checked address and its balances stay.
    if (step.kind != VesperStepKind::Signing)
        return step;
    VesperStep next = step;
    next.kind = VesperStepKind::Checked;
    next.challenge.reset();
    return next;
}

VesperView vesperView(const std::optional<net::VesperStatus>& status, const VesperStep& step, qint64 nowMs)
{
    // A linked token comes before a ban, and a ban still running comes before any step. Example: a
    // ban end of 1000 with now at 999 gives Banned; at 1000 the step decides.
    if (status && status->linked())
        return VesperView::Linked;
    if (status && status->relinkBannedUntilMs && *status->relinkBannedUntilMs > nowMs)
        return VesperView::Banned;
    switch (step.kind) {
    case VesperStepKind::Address: return VesperView::Address;
    case VesperStepKind::Checked: return VesperView::Checked;
    case VesperStepKind::Signing: return VesperView::Signing;
    }
    return VesperView::Address;
}

qint64 minutesLeft(qint64 expiresAtMs, qint64 nowMs)
{
    const qint64 leftMs = expiresAtMs - nowMs;
    // Rounds up to whole minutes: 61000 ms left gives (61000 + 59999) / 60000 = 2, exactly 60000
    // gives 1, and zero or less gives 0.
    return leftMs <= 0 ? 0 : (leftMs + kMinuteMs - 1) / kMinuteMs;
}

QString banUntilText(qint64 bannedUntilMs)
{
    // The date is formatted in the system time zone.
    return i18n::text(QStringLiteral("vesper.ban.until"),
                      {{"date", i18n::formatDateTime(bannedUntilMs, QTimeZone::systemTimeZone())}});
}

widgets::TextSource reasonText(const QString& reason, std::optional<qint64> bannedUntilMs)
{
    const QString key = reasonKey(reason);
    // The date is appended only for a re-link ban with a known end; the lambda builds both parts
    // again each time the text is read.
    if (reason != QStringLiteral("relink_banned") || !bannedUntilMs)
        return widgets::catalogText(key);
    const qint64 until = *bannedUntilMs;
    return [key, until] {
        QString text = i18n::text(key);
        text += u' ';
        text += banUntilText(until);
        return text;
    };
}

std::optional<qint64> chainWaitS(const net::ApiError& error)
{
    // The wait in the error's details is used over error.retryAfterS when it is a number.
    const QJsonValue fromDetails = error.details.toObject().value("retry_after_s");
    const std::optional<double> wait =
        fromDetails.isDouble() ? std::optional<double>(fromDetails.toDouble()) : error.retryAfterS;
    if (!wait || !std::isfinite(*wait) || *wait <= 0)
        return std::nullopt;
    // Rounded up to whole seconds, so 2.1 gives 3; NaN, infinities, zero and negatives give none.
    return static_cast<qint64>(std::ceil(*wait));
}

VesperErrorView vesperErrorView(const net::RequestError& error, VesperRequest request)
{
    // An error without an API body goes to the card with the generic text.
    if (!error.isApi())
        return at([error] { return net::errorText(error); }, ErrorPlace::Card);
    const net::ApiError& api = error.api;
    const QJsonObject details = api.details.toObject();
    const QString reason = details.value("reason").toString();
    // Codes are tested in a fixed order, and the first match decides the text and the place.
    if (api.code == kEtherscanDown)
        return at(widgets::catalogText(QStringLiteral("vesper.etherscanDown")), ErrorPlace::Signature);
    if (api.code == kChainDown) {
        if (const std::optional<qint64> wait = chainWaitS(api))
            return at(widgets::catalogText(QStringLiteral("vesper.error.chainDownIn"), {{"s", *wait}}),
                      ErrorPlace::Card);
        return at(widgets::catalogText(QStringLiteral("vesper.error.chainDown")), ErrorPlace::Card);
    }
    if (api.code == kChallengeExpired)
        return at(widgets::catalogText(QStringLiteral("vesper.textExpired")), ErrorPlace::Card, true);
    if (api.code == kChallengeMissing)
        return at(widgets::catalogText(QStringLiteral("vesper.error.challengeMissing")), ErrorPlace::Card, true);
    if (api.code == kNotLinkable)
        return at(reasonText(reason, net::epochMsOf(details.value("relink_banned_until"))), ErrorPlace::Card);
    if (api.code == kVerifyFailed)
        return at(widgets::catalogText(verifyKey(reason)),
                  reason == QStringLiteral("bad_signature") ? ErrorPlace::Signature : ErrorPlace::VerifyId);
    // A 400 on the address check is shown on the address field; a 400 on any other request falls
    // through to the card.
    if (request == VesperRequest::Check && api.status == net::http::kBadRequest)
        return at(widgets::catalogText(QStringLiteral("vesper.addressRefused")), ErrorPlace::Address);
    return at([error] { return net::errorText(error); }, ErrorPlace::Card);
}

} // namespace talvo::linking
