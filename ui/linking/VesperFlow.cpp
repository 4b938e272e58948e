/*
 * Runs the wallet-token linking steps without widgets. Each action checks the busy flag, clears
 * the errors, checks its input locally and only then posts through the service client. Every reply
 * callback holds a weak copy of m_alive and returns at once if the flow is gone. Replies move
 * m_step through the pure step functions and send failures through vesperErrorView to a place and
 * a text. Link and unlink write the shared status first, emit their own signal, and then start the
 * token refresh followed by a status reload.
 */
#include "ui/linking/VesperFlow.h"

#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/linking/LinkingLog.h"
#include "ui/linking/VesperInput.h"
#include "ui/linking/VesperStatusLoad.h"
#include "ui/net/ErrorText.h"
#include "ui/net/ServiceClient.h"
#include "ui/net/VesperStatus.h"

#include <QJsonObject>

namespace talvo::linking {

namespace {

const QString kCheckPath = QStringLiteral("/me/vesper/check");
const QString kChallengePath = QStringLiteral("/me/vesper/challenge");
const QString kLinkPath = QStringLiteral("/me/vesper/link");
// An example signature number for the hint and the refusal.
const QString kExampleNumber = QStringLiteral("123456");

} // namespace

VesperFlow::VesperFlow(frame::FrameServices& services, VesperStatusLoad& load, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_load(load)
{
}

// The source is called here, so the text is built each time it is read, not when the error was
// set; an empty source gives an empty string.
QString VesperFlow::errorText(ErrorPlace place) const
{
    const widgets::TextSource& source = error(place);
    return source ? source() : QString();
}

void VesperFlow::setBusy(bool busy)
{
    m_busy = busy;
    emit changed();
}

void VesperFlow::clearErrors()
{
    for (widgets::TextSource& each : m_errors)
        each = {};
}

void VesperFlow::setError(ErrorPlace place, widgets::TextSource text)
{
    // at() bounds-checks the place's index into the four error slots.
    m_errors.at(static_cast<size_t>(place)) = std::move(text);
}

void VesperFlow::showFailure(const net::RequestError& error, VesperRequest request)
{
    const VesperErrorView view = vesperErrorView(error, request);
    setError(view.place, view.text);
    // An expired or missing text to sign sends a signing step back to checked; stepChallengeGone
    // leaves any other step as it is.
    if (view.backToChecked)
        m_step = stepChallengeGone(m_step);
    qCDebug(lcLinking) << "wallet-token request failed with status" << error.status();
}

void VesperFlow::check(const QString& addressInput)
{
    // A click while a request is out is dropped, so only one of these requests runs at a time.
    if (m_busy)
        return;
    clearErrors();
    const std::optional<QString> address = parseWalletAddress(addressInput);
    // A malformed address fails here and nothing is sent; changed is emitted by hand because busy
    // never changed.
    if (!address) {
        setError(ErrorPlace::Address, widgets::catalogText(QStringLiteral("vesper.addressInvalid")));
        emit changed();
        return;
    }
    setBusy(true);
    // The flow holds the only strong reference to m_alive, so once the flow is destroyed lock()
    // fails and the callback leaves without using this.
    std::weak_ptr<bool> alive = m_alive;
    m_services.client.post(kCheckPath, QJsonObject{{"address", *address}},
                           [this, alive](const net::RequestResult& result) {
                               if (!alive.lock())
                                   return;
                               if (result.ok())
                                   m_step = stepChecked(vesperCheckFromJson(result.value));
                               else
                                   showFailure(*result.error, VesperRequest::Check);
                               setBusy(false);
                           });
}

void VesperFlow::requestText()
{
    if (m_busy || !m_step.check)
        return;
    clearErrors();
    setBusy(true);
    std::weak_ptr<bool> alive = m_alive;
    m_services.client.post(
        kChallengePath, QJsonObject{{"address", m_step.check->address}},
        [this, alive](const net::RequestResult& result) {
            if (!alive.lock())
                return;
            if (!result.ok()) {
                showFailure(*result.error, VesperRequest::Challenge);
            } else if (const std::optional<VesperChallenge> challenge = vesperChallengeFromJson(result.value)) {
                // stepChallenge leaves an address step unchanged, so a reply that arrives after
                // reset does not reopen signing.
                m_step = stepChallenge(m_step, *challenge);
                emit challengeReceived();
            } else {
                // A successful reply with no expiry or with an empty message is reported through
                // the same failure mapping as a bad body.
                showFailure(net::RequestError::badBody(QStringLiteral("no text to sign")), VesperRequest::Challenge);
            }
            setBusy(false);
        });
}

void VesperFlow::link(const QString& verifyInput, const QString& hashInput)
{
    if (m_busy || m_step.kind != VesperStepKind::Signing)
        return;
    clearErrors();
    const std::optional<qint64> number = parseSignatureNumber(verifyInput);
    const std::optional<QString> hash = parseSignatureHash(hashInput);
    // Both inputs are checked before returning, so the user sees both field errors at once.
    if (!number)
        setError(ErrorPlace::VerifyId,
                 widgets::catalogText(QStringLiteral("vesper.verifyIdInvalid"), {{"example", kExampleNumber}}));
    if (!hash)
        setError(ErrorPlace::Signature, widgets::catalogText(QStringLiteral("vesper.signatureInvalid")));
    if (!number || !hash) {
        emit changed();
        return;
    }
    setBusy(true);
    std::weak_ptr<bool> alive = m_alive;
    m_services.client.post(kLinkPath,
                           QJsonObject{{"verify_sig_id", static_cast<double>(*number)}, {"signature", *hash}},
                           [this, alive](const net::RequestResult& result) {
                               if (!alive.lock())
                                   return;
                               if (!result.ok()) {
                                   showFailure(*result.error, VesperRequest::Link);
                                   setBusy(false);
                                   return;
                               }
                               // The shared status is patched from the reply at once, keeping the
                               // ban end already known, before the slower reload.
                               m_services.vesper.replace(linkedStatusFromJson(result.value, m_services.vesper.value()));
                               m_step = {};
                               // Busy is lowered without setBusy so that linked reaches the card
                               // before the single changed that follows.
                               m_busy = false;
                               emit linked();
                               emit changed();
                               refreshThenReload();
                           });
}

void VesperFlow::unlink()
{
    if (m_busy)
        return;
    setBusy(true);
    std::weak_ptr<bool> alive = m_alive;
    m_services.client.del(kLinkPath, std::nullopt, [this, alive](const net::RequestResult& result) {
        if (!alive.lock())
            return;
        m_busy = false;
        if (!result.ok()) {
            emit unlinkFailed(net::errorText(*result.error));
            emit changed();
            return;
        }
        // The status now holds the ban end from the reply, and vesperView uses it to choose the
        // ban view.
        m_services.vesper.replace(unlinkedStatusFromJson(result.value));
        m_step = {};
        clearErrors();
        emit unlinked();
        emit changed();
        refreshThenReload();
    });
}

void VesperFlow::reset()
{
    m_step = {};
    clearErrors();
    emit changed();
}

void VesperFlow::challengeGone()
{
    m_step = stepChallengeGone(m_step);
    emit changed();
}

void VesperFlow::refreshThenReload()
{
    net::ServiceClient& client = m_services.client;
    VesperStatusLoad& load = m_load;
    m_after.run(Steps::sequence({
        [&client](const Steps::Done& done) {
            // The refreshed token carries the plan; its outcome does not stop the reload.
            client.refreshToken([done](const net::RefreshOutcome&) { done(); });
        },
        [&load](const Steps::Done& done) {
            // The load is only started; the step finishes at once and does not wait for its
            // result.
            load.load();
            done();
        },
    }));
}

} // namespace talvo::linking
