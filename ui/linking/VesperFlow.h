#pragma once
// The wallet-token card's work without its widgets: the step (address → checked → signing), the
// errors shown per field or on the card, the busy flag, and the requests: check, text to sign,
// link and unlink. After a link or an unlink it patches the shared status, refreshes the token
// (the new token carries the plan) and then, whatever the refresh gave, reloads the status.

#include "ui/core/AsyncSteps.h"
#include "ui/linking/VesperRecords.h"

#include <QObject>

#include <array>

namespace talvo::frame {
struct FrameServices;
}

namespace talvo::linking {

class VesperStatusLoad;

class VesperFlow final : public QObject {
    Q_OBJECT
public:
    VesperFlow(frame::FrameServices& services, VesperStatusLoad& load, QObject* parent = nullptr);

    const VesperStep& step() const { return m_step; }
    bool busy() const { return m_busy; }
    // The error shown at `place`; an empty source when none.
    const widgets::TextSource& error(ErrorPlace place) const { return m_errors.at(static_cast<size_t>(place)); }
    QString errorText(ErrorPlace place) const;

    // Checks the address (nothing is sent when it fails the input check).
    void check(const QString& addressInput);
    // Asks for a text to sign for the checked address.
    void requestText();
    // Links with the published signature (nothing is sent when an input fails its check).
    void link(const QString& verifyInput, const QString& hashInput);
    void unlink();
    // Back to the address step, with every error cleared.
    void reset();
    // The text to sign expired while the user worked: back to checked.
    void challengeGone();

signals:
    void changed();
    // The link is in place: the card empties its fields and says so.
    void linked();
    // A new text to sign: the card empties the signature's number and hash.
    void challengeReceived();
    void unlinked();
    void unlinkFailed(const QString& text);

private:
    using Steps = core::AsyncSteps<net::RequestError>;

    void setBusy(bool busy);
    void clearErrors();
    void setError(ErrorPlace place, widgets::TextSource text);
    void showFailure(const net::RequestError& error, VesperRequest request);
    // Refreshes the token, then reloads the status even when the refresh failed.
    void refreshThenReload();

    frame::FrameServices& m_services;
    VesperStatusLoad& m_load;
    VesperStep m_step;
    std::array<widgets::TextSource, 4> m_errors;
    bool m_busy = false;
    Steps m_after;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::linking
