/*
 * Follows the Telegram link for the tab. A resource loader fetches the status, a POST stores a
 * one-time code and a DELETE ends the link. Every change goes through evaluate(), which spots the
 * moment a held code turns into a link, re-arms the timers and emits changed(). m_busy keeps a
 * second request from starting while one is in flight. Each callback holds only a weak_ptr to
 * m_alive, so a reply that arrives after destruction touches nothing. Nothing loads until start()
 * is called, and the destructor cancels both timers.
 */
#include "ui/linking/TelegramFollow.h"

#include "ui/frame/FrameServices.h"
#include "ui/linking/LinkingLog.h"
#include "ui/net/ErrorText.h"
#include "ui/net/HttpStatus.h"
#include "ui/net/ResourceLoader.h"
#include "ui/net/ServiceClient.h"
#include "ui/net/Session.h"

namespace talvo::linking {

namespace {

const QString kStatusPath = QStringLiteral("/telegram");
const QString kLinkPath = QStringLiteral("/telegram/link");

} // namespace

TelegramFollow::TelegramFollow(frame::FrameServices& services, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_loader(new net::ResourceLoader(services.client, this))
{
    // The status is replaced only when the loader has data, so a failed reload keeps the last
    // status. evaluate() still runs so the tab can show the loader's new state.
    connect(m_loader, &net::ResourceLoader::changed, this, [this] {
        if (m_loader->hasData())
            m_status = telegramStatusFromJson(m_loader->data());
        evaluate();
    });
}

TelegramFollow::~TelegramFollow()
{
    cancelTimers();
}

void TelegramFollow::start()
{
    m_loader->setRequest(kStatusPath);
    m_loader->start();
}

void TelegramFollow::reload()
{
    m_loader->reload();
}

TelegramLinkState TelegramFollow::state() const
{
    return telegramLinkState(m_status, m_code, m_services.timers.nowMs());
}

void TelegramFollow::setBusy(bool busy)
{
    m_busy = busy;
    emit changed();
}

void TelegramFollow::requestCode()
{
    if (m_busy)
        return;
    setBusy(true);
    // m_alive dies with this object, so lock() fails for a reply that arrives after destruction
    // and the callback returns before touching any member.
    std::weak_ptr<bool> alive = m_alive;
    m_services.client.post(kLinkPath, std::nullopt, [this, alive](const net::RequestResult& result) {
        if (!alive.lock())
            return;
        // The flag is cleared directly rather than through setBusy(), so changed() is emitted
        // once, by the evaluate() at the end of the callback.
        m_busy = false;
        if (result.ok()) {
            m_code = linkCodeFromJson(result.value);
            // The status is fetched again at once, so a link the bot has already made is seen
            // without waiting for the first poll.
            reload();
        } else {
            // A conflict means a link exists or is still being removed: show what the service says.
            if (result.error->status() == net::http::kConflict)
                reload();
            emit failed(net::errorText(*result.error));
        }
        evaluate();
    });
}

void TelegramFollow::dropCode()
{
    if (!m_code)
        return;
    m_code.reset();
    evaluate();
}

void TelegramFollow::disconnect(bool withFeature)
{
    if (m_busy)
        return;
    setBusy(true);
    std::weak_ptr<bool> alive = m_alive;
    m_services.client.del(kLinkPath, std::nullopt, [this, alive, withFeature](const net::RequestResult& result) {
        if (!alive.lock())
            return;
        m_busy = false;
        if (!result.ok()) {
            emit failed(net::errorText(*result.error));
            evaluate();
            return;
        }
        m_code.reset();
        emit disconnected();
        if (withFeature)
            reload();
        else
            m_services.session.reload();
        evaluate();
    });
}

void TelegramFollow::evaluate()
{
    const TelegramLinkState now = state();
    // connected() fires only on the Code to Linked step. A status that is already linked when it
    // first loads gives no signal, and the code is thrown away once the link exists.
    if (m_lastState == TelegramLinkState::Code && now == TelegramLinkState::Linked) {
        m_code.reset();
        qCDebug(lcLinking) << "the bot linked the Telegram account";
        emit connected();
    }
    // Recomputed after the reset so m_lastState matches what state() now returns. The reset does
    // not change a Linked result, because Linked is tested before the code.
    m_lastState = state();
    armTimers();
    emit changed();
}

void TelegramFollow::armTimers()
{
    core::Timers& timers = m_services.timers;
    // A code that expired between two looks is dropped at the next one.
    const bool expiredCode = m_code && m_code->expiresAtMs <= timers.nowMs();
    // Timers run only while a code is held and either the last state was Code or the code has
    // expired. A code still held in the Unlinking state cancels them.
    if (!m_code || (m_lastState != TelegramLinkState::Code && !expiredCode)) {
        cancelTimers();
        return;
    }
    if (m_poll == 0) {
        m_poll = timers.every(kPollMs, [this] {
            // Expiry is checked before reloading. dropCode() then evaluates with no code, which
            // cancels both timers.
            if (m_code && m_code->expiresAtMs <= m_services.timers.nowMs()) {
                dropCode();
                return;
            }
            reload();
        });
    }
    // The moment the code expires the tab no longer shows it, poll or not.
    if (!expiredCode && (m_expiry == 0 || m_expiryAtMs != m_code->expiresAtMs)) {
        // A new code with another expiry replaces the pending one-shot rather than adding a second
        // one.
        timers.cancel(m_expiry);
        m_expiryAtMs = m_code->expiresAtMs;
        // The delay is positive here because the code has not expired. Example: expiry at 60 000
        // ms with now at 45 000 ms gives a one-shot in 15 000 ms.
        m_expiry = timers.once(m_expiryAtMs - timers.nowMs(), [this] {
            // The id is cleared first, because the fired timer is finished. The state then becomes
            // None. The code itself stays held, since an expired code skips this block, until the
            // next poll tick drops it.
            m_expiry = 0;
            evaluate();
        });
    }
}

void TelegramFollow::cancelTimers()
{
    m_services.timers.cancel(m_poll);
    m_services.timers.cancel(m_expiry);
    // Zeroed so polling() reports false and the next armTimers() creates fresh timers.
    m_poll = 0;
    m_expiry = 0;
}

} // namespace talvo::linking
