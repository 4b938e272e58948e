#pragma once
// The wallet-token answers as plain records (check, challenge, link, unlink), the linking card's
// step machine with the state it shows, and how each refusal of the service reads: its text,
// where it shows (a field or the card) and whether it sends the card back a step.

#include "ui/net/ApiError.h"
#include "ui/net/VesperStatus.h"
#include "ui/widgets/LiveText.h"

#include <QJsonValue>
#include <QString>

#include <memory>
#include <optional>

namespace talvo::linking {

// POST /me/vesper/check.
struct VesperCheck final {
    QString address;
    double vesper = 0;
    double talvoAi = 0;
    bool linkable = false;
    QString reason;
    std::optional<qint64> relinkBannedUntilMs;
};

// POST /me/vesper/challenge.
struct VesperChallenge final {
    QString message;
    qint64 expiresAtMs = 0;
    QString signUrl;
};

VesperCheck vesperCheckFromJson(const QJsonValue& value);
// None without a text to sign or an expiry.
std::optional<VesperChallenge> vesperChallengeFromJson(const QJsonValue& value);
// The shared status after POST /me/vesper/link answered: linked, checked at the link, no notice.
net::VesperStatus linkedStatusFromJson(const QJsonValue& value, const std::optional<net::VesperStatus>& before);
// The shared status after DELETE /me/vesper/link answered: nothing linked, the ban's end.
net::VesperStatus unlinkedStatusFromJson(const QJsonValue& value);

enum class VesperStepKind { Address, Checked, Signing };

// The check answer and the challenge are shared, not copied, between the steps.
struct VesperStep final {
    VesperStepKind kind = VesperStepKind::Address;
    std::shared_ptr<const VesperCheck> check;
    std::shared_ptr<const VesperChallenge> challenge;
};

// The step machine's events: a check answer → checked; a challenge → signing (ignored while in
// the address step); the challenge gone → back to checked (only when signing); reset → address.
VesperStep stepChecked(const VesperCheck& check);
VesperStep stepChallenge(const VesperStep& step, const VesperChallenge& challenge);
VesperStep stepChallengeGone(const VesperStep& step);

enum class VesperView { Linked, Banned, Address, Checked, Signing };

// Linked when the status says so; else banned while a re-link ban runs at `nowMs`; else the step.
VesperView vesperView(const std::optional<net::VesperStatus>& status, const VesperStep& step, qint64 nowMs);

// Whole minutes left until `expiresAtMs`, rounded up, never below 0.
qint64 minutesLeft(qint64 expiresAtMs, qint64 nowMs);

// The reason a check refuses an address, with the ban's end when it is known.
widgets::TextSource reasonText(const QString& reason, std::optional<qint64> bannedUntilMs);
// "You can link one again from {date}." in the system zone.
QString banUntilText(qint64 bannedUntilMs);

enum class VesperRequest { Check, Challenge, Link };
enum class ErrorPlace { Card, Address, VerifyId, Signature };

struct VesperErrorView final {
    widgets::TextSource text;
    ErrorPlace place = ErrorPlace::Card;
    bool backToChecked = false;
};

// Seconds to wait while the chain cannot be read: `details.retry_after_s`, else the answer's
// Retry-After; only above 0, rounded up.
std::optional<qint64> chainWaitS(const net::ApiError& error);
VesperErrorView vesperErrorView(const net::RequestError& error, VesperRequest request);

} // namespace talvo::linking
