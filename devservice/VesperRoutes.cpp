/*
 * Links a user's wallet address to the account through a signed text, plus development routes that
 * publish signatures, end links and switch the feature per user. The user checks an address and
 * gets a challenge text holding a random nonce and an expiry. A signature of that text is
 * published under a number in m_signatures, and the user links by sending that number. link
 * matches the signature against the stored challenge and rechecks the linkability rules before
 * recording the address. m_holdings keeps each user's link, pending challenge, relink ban, notice
 * of how the last link ended and whether the feature is offered, and while linked the account
 * overlay adds the wallet plan's entitlements.
 */
#include "devservice/VesperRoutes.h"

#include "devservice/BillingCatalog.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>

namespace talvo::devservice {

namespace {

// Length of the generated signature text in hex digits after 0x.
constexpr int kHashHexDigits = 130;
// Returned as sign_url with every challenge.
const QString kSignUrl = QStringLiteral("https://etherscan.io/verifiedSignatures#");

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

bool isAddress(const QString& text)
{
    // Exactly 0x followed by 40 hex digits in either case; callers trim the input first.
    static const QRegularExpression form(QStringLiteral("^0x[0-9a-fA-F]{40}$"));
    return form.match(text).hasMatch();
}

bool sameAddress(const QString& a, const QString& b)
{
    // Case-insensitive, so mixed-case forms of one address compare equal.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Made-up balances: the last four hexadecimal digits decide the Vesper, the first six the old AI.
qint64 vesperOf(const QString& address)
{
    // An address ending in 0000 holds none; any other tail gives 100 to 999, for example tail 03e8
    // (1000) gives 100 + 1000 % 900 = 200.
    const QString tail = address.right(4);
    return tail == QStringLiteral("0000") ? 0 : 100 + tail.toLongLong(nullptr, 16) % 900;
}

qint64 oldAiOf(const QString& address)
{
    // The six hex digits after 0x, modulo 5000, so 0 to 4999; 0x0003e8… gives 1000.
    return address.mid(2, 6).toLongLong(nullptr, 16) % 5000;
}

QJsonValue msOrNull(qint64 ms)
{
    // Zero marks an unset time or number in Holding, so it comes out as null.
    return ms > 0 ? QJsonValue(static_cast<double>(ms)) : QJsonValue(QJsonValue::Null);
}

DevReply notOffered()
{
    return DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("not found"));
}

// Chains SHA-256 from the UTF-8 of message and address, appending 64 hex digits per round; three
// rounds give 192, cut to kHashHexDigits. The same message and address always give the same text.
QString madeUpHash(const QString& message, const QString& address)
{
    QByteArray hex;
    QByteArray seed = (message + address).toUtf8();
    while (hex.size() < kHashHexDigits) {
        seed = QCryptographicHash::hash(seed, QCryptographicHash::Sha256);
        hex += seed.toHex();
    }
    return QStringLiteral("0x") + QString::fromLatin1(hex.left(kHashHexDigits));
}

} // namespace

VesperRoutes::VesperRoutes(Accounts& accounts)
    : m_accounts(accounts)
{
    // A linked token grants the Vevez plan on top of what the user has.
    m_accounts.addMeOverlay([this](const DevUser& user, QJsonObject& me) {
        // Only a linked user whose feature is offered gets the grant; every other answer is left
        // untouched.
        if (!linked(user.id))
            return;
        // A plan missing from the catalogue becomes an empty object, which grants no features.
        const QJsonObject plan = billingPlan(kWalletPlanCode).value_or(QJsonObject{});
        QJsonObject entitlements = me.value("entitlements").toObject();
        QJsonObject features = entitlements.value("features").toObject();
        const QJsonObject granted = grantedFeatures(plan);
        // Unions each feature's scope list with the plan's, skipping scopes already present, so
        // the merge adds no duplicates.
        for (auto it = granted.begin(); it != granted.end(); ++it) {
            QJsonArray scopes = features.value(it.key()).toArray();
            for (const QJsonValue& scope : it.value().toArray()) {
                if (!scopes.contains(scope))
                    scopes.append(scope);
            }
            features.insert(it.key(), scopes);
        }
        entitlements.insert("features", features);
        // Keeps the larger of the user's own view_days and the plan's.
        entitlements.insert("view_days", std::max(entitlements.value("view_days").toInt(), grantedViewDays(plan)));
        me.insert("entitlements", entitlements);
        me.insert("plan", plan.value("name"));
        me.insert("plan_code", kWalletPlanCode);
    });
}

bool VesperRoutes::linked(int userId) const
{
    const auto found = m_holdings.find(userId);
    // A holding exists once any route touched the user; it counts as linked only while offered and
    // holding an address.
    return found != m_holdings.end() && found->second.offered && !found->second.address.isEmpty();
}

std::optional<QJsonObject> VesperRoutes::adminView(int userId) const
{
    const auto found = m_holdings.find(userId);
    // Hidden only for a user explicitly not offered; a user with no holding is reported as a
    // default, unlinked one.
    if (found != m_holdings.end() && !found->second.offered)
        return std::nullopt;
    const Holding holding = found == m_holdings.end() ? Holding{} : found->second;
    QJsonArray links;
    // At most one link entry, the current one; ended links leave no history here.
    if (!holding.address.isEmpty())
        links.append(QJsonObject{{"address", holding.address},
                                 {"state", "linked"},
                                 {"end_reason", QJsonValue::Null},
                                 {"verify_sig_id", msOrNull(holding.verifySigId)},
                                 {"page_checked", true},
                                 {"linked_at", msOrNull(holding.linkedAtMs)},
                                 {"ended_at", QJsonValue::Null},
                                 {"last_checked_at", msOrNull(holding.lastCheckedAtMs)}});
    return QJsonObject{{"status", statusJson(holding)}, {"links", links}};
}

bool VesperRoutes::endByAdmin(int userId)
{
    const auto found = m_holdings.find(userId);
    if (found == m_holdings.end() || found->second.address.isEmpty())
        return false;
    Holding& holding = found->second;
    const qint64 now = nowMs();
    // Copied before endLink clears it, for the notice.
    const QString address = holding.address;
    endLink(holding, now);
    holding.bannedUntilMs = 0; // an administrator's unlink does not hold the user back
    const DevUser* user = m_accounts.userById(userId);
    // The notice stays until the user acknowledges it or links again; plan carries the user's own
    // plan name, or null.
    holding.notice = QJsonObject{
        {"kind", "admin"},
        {"address", address},
        {"at", static_cast<double>(now)},
        {"plan", user && user->plan ? QJsonValue(QJsonObject{{"name", *user->plan}}) : QJsonValue(QJsonValue::Null)}};
    return true;
}

QJsonObject VesperRoutes::statusJson(const Holding& holding) const
{
    // An unlinked holding shows state none with null link fields, while the ban and any notice
    // still show.
    const bool isLinked = !holding.address.isEmpty();
    return QJsonObject{{"state", isLinked ? "linked" : "none"},
                       {"address", isLinked ? QJsonValue(holding.address) : QJsonValue(QJsonValue::Null)},
                       {"linked_at", isLinked ? msOrNull(holding.linkedAtMs) : QJsonValue(QJsonValue::Null)},
                       {"verify_sig_id", isLinked ? msOrNull(holding.verifySigId) : QJsonValue(QJsonValue::Null)},
                       {"last_checked_at", isLinked ? msOrNull(holding.lastCheckedAtMs) : QJsonValue(QJsonValue::Null)},
                       {"relink_banned_until", msOrNull(holding.bannedUntilMs)},
                       {"notice", holding.notice ? QJsonValue(*holding.notice) : QJsonValue(QJsonValue::Null)}};
}

QString VesperRoutes::refusal(int userId, const QString& address) const
{
    // Checks run in this order and the first hit wins: the same address already on this account,
    // another address on it, a running relink ban, the address on another account, then an empty
    // balance. An empty result means linkable.
    const auto own = m_holdings.find(userId);
    if (own != m_holdings.end()) {
        if (sameAddress(own->second.address, address))
            return QStringLiteral("already_linked");
        if (!own->second.address.isEmpty())
            return QStringLiteral("has_link");
        if (own->second.bannedUntilMs > nowMs())
            return QStringLiteral("relink_banned");
    }
    for (const auto& [otherId, holding] : m_holdings) {
        // Because the comparison ignores case, another account's mixed-case form of the same
        // address still blocks.
        if (otherId != userId && sameAddress(holding.address, address))
            return QStringLiteral("linked_elsewhere");
    }
    if (vesperOf(address) == 0)
        return QStringLiteral("no_vesper");
    return {};
}

QJsonObject VesperRoutes::checkJson(int userId, const QString& address) const
{
    const QString reason = refusal(userId, address);
    const auto own = m_holdings.find(userId);
    // The ban is reported only while it lies in the future.
    const qint64 banned = own != m_holdings.end() ? own->second.bannedUntilMs : 0;
    return QJsonObject{{"address", address},
                       {"vesper", static_cast<double>(vesperOf(address))},
                       {"talvo_ai", static_cast<double>(oldAiOf(address))},
                       {"linkable", reason.isEmpty()},
                       {"reason", reason.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(reason)},
                       {"relink_banned_until", banned > nowMs() ? msOrNull(banned) : QJsonValue(QJsonValue::Null)}};
}

DevReply VesperRoutes::challenge(const DevUser& user, const QJsonObject& body)
{
    const QString address = body.value("address").toString().trimmed();
    // Trimmed first, so blanks around the address in the body are accepted.
    if (!isAddress(address))
        return DevReply::error(400, QStringLiteral("invalid_address"), QStringLiteral("not a valid Ethereum address"));
    const QJsonObject check = checkJson(user.id, address);
    if (!check.value("linkable").toBool())
        return DevReply::error(409, QStringLiteral("vesper_not_linkable"),
                               QStringLiteral("this address cannot be linked"),
                               QJsonObject{{"reason", check.value("reason")},
                                           {"relink_banned_until", check.value("relink_banned_until")}});
    const qint64 now = nowMs();
    // Eight random bytes become a 16-digit hex nonce, so each challenge text differs even for the
    // same address and expiry.
    QByteArray nonce(8, Qt::Uninitialized);
    QRandomGenerator::global()->generate(nonce.begin(), nonce.end());
    Challenge issued;
    issued.address = address;
    issued.expiresAtMs = now + kChallengeLifetimeMs;
    issued.message =
        QStringLiteral("TALVO links this wallet to the account %1.\nAddress: %2\nNonce: %3\nValid until: %4")
            .arg(user.email, address, QString::fromLatin1(nonce.toHex()),
                 QDateTime::fromMSecsSinceEpoch(issued.expiresAtMs, QTimeZone::utc()).toString(Qt::ISODate));
    // Replaces any earlier challenge of the user, so only the latest text can be linked;
    // operator[] creates the holding if needed.
    m_holdings[user.id].challenge = issued;
    return DevReply::json(QJsonObject{
        {"message", issued.message}, {"expires_at", static_cast<double>(issued.expiresAtMs)}, {"sign_url", kSignUrl}});
}

DevReply VesperRoutes::link(const DevUser& user, const QJsonObject& body)
{
    // operator[] creates a holding for a user with none, so the missing-challenge check below
    // applies to them.
    Holding& holding = m_holdings[user.id];
    const qint64 now = nowMs();
    if (!holding.challenge)
        return DevReply::error(409, QStringLiteral("vesper_challenge_missing"),
                               QStringLiteral("get a text to sign first"));
    // The challenge is invalid from its expiry instant on: expiresAtMs equal to now already gets
    // 410.
    if (holding.challenge->expiresAtMs <= now)
        return DevReply::error(410, QStringLiteral("vesper_challenge_expired"),
                               QStringLiteral("the text to sign expired"));
    // A missing or non-numeric id reads as 0 and is refused below.
    const qint64 number = body.value("verify_sig_id").toInteger(0);
    const QString hash = body.value("signature").toString();
    if (number <= 0)
        return DevReply::error(422, QStringLiteral("invalid_request"),
                               QStringLiteral("verify_sig_id: a positive number"));
    const auto verifyFailed = [](const QString& reason) {
        return DevReply::error(422, QStringLiteral("vesper_verify_failed"),
                               QStringLiteral("the signature could not be verified"), QJsonObject{{"reason", reason}});
    };
    const auto found = m_signatures.find(number);
    if (found == m_signatures.end())
        return verifyFailed(QStringLiteral("not_found"));
    const Signature& signature = found->second;
    // The published signature must be verified, for the challenged address and for the exact
    // challenge text, so a signature of an earlier challenge fails with message_mismatch.
    if (!signature.verified)
        return verifyFailed(QStringLiteral("not_verified"));
    if (!sameAddress(signature.address, holding.challenge->address))
        return verifyFailed(QStringLiteral("address_mismatch"));
    if (signature.message != holding.challenge->message)
        return verifyFailed(QStringLiteral("message_mismatch"));
    // The signature text is optional; when sent it must equal the published one, ignoring case.
    if (!hash.isEmpty() && hash.compare(signature.hash, Qt::CaseInsensitive) != 0)
        return verifyFailed(QStringLiteral("bad_signature"));
    // Linkability is checked again because another account may have linked the address, or this
    // one another address, since the challenge was issued.
    const QString reason = refusal(user.id, holding.challenge->address);
    if (!reason.isEmpty())
        return DevReply::error(409, QStringLiteral("vesper_not_linkable"),
                               QStringLiteral("this address cannot be linked"), QJsonObject{{"reason", reason}});
    holding.address = holding.challenge->address;
    holding.linkedAtMs = now;
    holding.lastCheckedAtMs = now;
    holding.verifySigId = number;
    // The challenge is spent and any old notice cleared, so neither survives a successful link.
    holding.challenge.reset();
    holding.notice.reset();
    return DevReply::json(QJsonObject{{"address", holding.address},
                                      {"linked_at", static_cast<double>(now)},
                                      {"verify_sig_id", static_cast<double>(number)}});
}

void VesperRoutes::endLink(Holding& holding, qint64 now)
{
    holding.address.clear();
    holding.linkedAtMs = 0;
    holding.verifySigId = 0;
    holding.lastCheckedAtMs = 0;
    // Every ended link starts a ban of kRelinkBanMs from the end time; a caller that should not
    // ban clears it afterwards.
    holding.bannedUntilMs = now + kRelinkBanMs;
}

DevReply VesperRoutes::unlink(const DevUser& user)
{
    Holding& holding = m_holdings[user.id];
    // Unlike an administrator's end, a user's unlink keeps the ban and sets no notice.
    if (holding.address.isEmpty())
        return DevReply::error(409, QStringLiteral("vesper_not_linked"), QStringLiteral("no Vesper is linked"));
    endLink(holding, nowMs());
    return DevReply::json(QJsonObject{{"relink_banned_until", static_cast<double>(holding.bannedUntilMs)}});
}

DevReply VesperRoutes::publish(const QJsonObject& body)
{
    const QString address = body.value("address").toString().trimmed();
    if (!isAddress(address))
        return DevReply::error(422, QStringLiteral("invalid_request"), QStringLiteral("address: 0x and 40 hex digits"));
    QString message = body.value("message").toString();
    // Without a message, takes the challenge text for this address with the latest expiry across
    // all users, expired or not.
    if (message.isEmpty()) {
        qint64 latest = 0;
        for (const auto& [userId, holding] : m_holdings) {
            if (holding.challenge && sameAddress(holding.challenge->address, address) &&
                holding.challenge->expiresAtMs > latest) {
                latest = holding.challenge->expiresAtMs;
                message = holding.challenge->message;
            }
        }
    }
    if (message.isEmpty())
        return DevReply::error(409, QStringLiteral("conflict"), QStringLiteral("no text to sign for this address"));
    const qint64 number =
        body.value("verify_sig_id").toInteger(0) > 0 ? body.value("verify_sig_id").toInteger() : m_nextSignature++;
    Signature signature;
    signature.address = address;
    signature.message = message;
    // Defaults are a deterministic generated signature text and verified true; sending verified
    // false lets link be tried against an unverified signature.
    signature.hash = body.value("signature").toString(madeUpHash(message, address));
    signature.verified = body.value("verified").toBool(true);
    m_signatures[number] = signature;
    return DevReply::json(QJsonObject{
        {"verify_sig_id", static_cast<double>(number)}, {"signature", signature.hash}, {"address", address}});
}

DevReply VesperRoutes::lose(const QJsonObject& body)
{
    const DevUser* user = m_accounts.userByEmail(body.value("email").toString());
    if (!user)
        return DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("unknown user"));
    // Ends the link like a user's unlink, ban included, and leaves a notice whose kind defaults to
    // lost.
    Holding& holding = m_holdings[user->id];
    if (holding.address.isEmpty())
        return DevReply::error(409, QStringLiteral("vesper_not_linked"), QStringLiteral("no Vesper is linked"));
    const qint64 now = nowMs();
    const QString address = holding.address;
    endLink(holding, now);
    holding.notice = QJsonObject{
        {"kind", body.value("kind").toString(QStringLiteral("lost"))},
        {"address", address},
        {"at", static_cast<double>(now)},
        {"plan", user->plan ? QJsonValue(QJsonObject{{"name", *user->plan}}) : QJsonValue(QJsonValue::Null)}};
    return DevReply::empty(204);
}

void VesperRoutes::addRoutes(DevRouter& router)
{
    // Users without a holding are offered by default; only /dev/vesper/offer turns the feature
    // off.
    const auto offered = [this](const DevUser& user) {
        const auto found = m_holdings.find(user.id);
        return found == m_holdings.end() || found->second.offered;
    };
    const auto body = [](const DevRequest& request) { return QJsonDocument::fromJson(request.http.body()).object(); };
    router.add("GET", QStringLiteral("/me/vesper"),
               requireSignIn(m_accounts, [this, offered](const DevRequest&, const DevUser& user) {
                   return offered(user) ? DevReply::json(statusJson(m_holdings[user.id])) : notOffered();
               }));
    router.add("POST", QStringLiteral("/me/vesper/check"),
               requireSignIn(m_accounts, [this, offered, body](const DevRequest& request, const DevUser& user) {
                   if (!offered(user))
                       return notOffered();
                   const QString address = body(request).value("address").toString().trimmed();
                   if (!isAddress(address))
                       return DevReply::error(400, QStringLiteral("invalid_address"),
                                              QStringLiteral("not a valid Ethereum address"));
                   return DevReply::json(checkJson(user.id, address));
               }));
    router.add("POST", QStringLiteral("/me/vesper/challenge"),
               requireSignIn(m_accounts, [this, offered, body](const DevRequest& request, const DevUser& user) {
                   return offered(user) ? challenge(user, body(request)) : notOffered();
               }));
    router.add("POST", QStringLiteral("/me/vesper/link"),
               requireSignIn(m_accounts, [this, offered, body](const DevRequest& request, const DevUser& user) {
                   return offered(user) ? link(user, body(request)) : notOffered();
               }));
    router.add("DELETE", QStringLiteral("/me/vesper/link"),
               requireSignIn(m_accounts, [this, offered](const DevRequest&, const DevUser& user) {
                   return offered(user) ? unlink(user) : notOffered();
               }));
    // Not gated by the offer, and operator[] creates a holding for a user with none.
    router.add("POST", QStringLiteral("/me/vesper/notice/ack"),
               requireSignIn(m_accounts, [this](const DevRequest&, const DevUser& user) {
                   m_holdings[user.id].notice.reset();
                   return DevReply::empty(204);
               }));

    // The /dev routes are registered without requireSignIn.
    router.add("POST", QStringLiteral("/dev/vesper/signature"),
               [this, body](const DevRequest& request) { return publish(body(request)); });
    router.add("POST", QStringLiteral("/dev/vesper/lose"),
               [this, body](const DevRequest& request) { return lose(body(request)); });
    router.add("POST", QStringLiteral("/dev/vesper/offer"), [this, body](const DevRequest& request) {
        const QJsonObject values = body(request);
        const DevUser* user = m_accounts.userByEmail(values.value("email").toString());
        if (!user)
            return DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("unknown user"));
        // Sets the flag on the user's holding, creating it if needed; offered defaults to true
        // when omitted.
        m_holdings[user->id].offered = values.value("offered").toBool(true);
        return DevReply::empty(204);
    });
}

} // namespace talvo::devservice
