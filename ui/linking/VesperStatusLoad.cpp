/*
 * Fetches the wallet-token status and writes the outcome into the frame's shared vesper status. It
 * also records whether a load is pending, the last failure, whether the token is offered and
 * whether any answer came.
 */
#include "ui/linking/VesperStatusLoad.h"

#include "ui/frame/FrameServices.h"
#include "ui/net/HttpStatus.h"
#include "ui/net/ServiceClient.h"
#include "ui/net/Session.h"
#include "ui/net/VesperStatus.h"

namespace talvo::linking {

namespace {

const QString kPath = QStringLiteral("/me/vesper");

QString userIdOf(const net::Session& session)
{
    // With no signed-in user the id is empty, so a load started signed out and answered signed out
    // counts as the same user.
    return session.me() ? session.me()->idText() : QString();
}

} // namespace

VesperStatusLoad::VesperStatusLoad(frame::FrameServices& services, QObject* parent)
    : QObject(parent)
    , m_services(services)
{
}

VesperStatusLoad::~VesperStatusLoad()
{
    if (m_inFlight)
        m_inFlight->abort();
}

void VesperStatusLoad::load()
{
    if (m_inFlight)
        m_inFlight->abort();
    // Each load gets a fresh controller, and the callback resets it, so a later load() or the
    // destructor aborts only a request still pending.
    m_inFlight.emplace();
    m_loading = true;
    const QString userId = userIdOf(m_services.session);
    m_services.client.get(kPath, {}, m_inFlight->signal(), [this, userId](const net::RequestResult& result) {
        m_inFlight.reset();
        m_loading = false;
        m_answered = true;
        // On a user mismatch the answer is dropped, but the flags above are already updated and
        // finished still fires.
        if (userIdOf(m_services.session) != userId) {
            emit finished();
            return;
        }
        if (result.ok()) {
            m_error.reset();
            m_offered = true;
            m_services.vesper.replace(net::vesperStatusFromJson(result.value));
        } else if (result.error->status() == net::http::kNotFound) {
            m_error.reset();
            m_offered = false;
            m_services.vesper.replace(std::nullopt);
        } else {
            m_error = result.error;
        }
        emit finished();
    });
}

} // namespace talvo::linking
