#pragma once
// Brings the user back to the subscription tab after a checkout in the system browser. The
// browser cannot navigate this window, so the return is recognised in two ways: the service's
// page hands back a return link of the program's own scheme (the deep-link listener navigates),
// or the program comes back to the front after it had left it with a checkout open. Either way
// the interface goes to the subscription tab with `checkout=success` and the plan, once.

#include <QObject>
#include <QString>

namespace talvo::frame {
class Router;
struct Location;
} // namespace talvo::frame

namespace talvo::billing {

class CheckoutReturn final : public QObject {
    Q_OBJECT
public:
    // Follows the application's activation by itself; tests call applicationStateChanged().
    explicit CheckoutReturn(frame::Router& router, QObject* parent = nullptr);

    // A checkout of `planCode` has just been opened in the browser.
    void arm(const QString& planCode);
    void disarm();
    // The plan of the open checkout, or empty.
    const QString& pendingPlan() const { return m_planCode; }

    void applicationStateChanged(Qt::ApplicationState state);

private:
    void routeChanged(const frame::Location& location);

    frame::Router& m_router;
    QString m_planCode;
    bool m_leftProgram = false; // the program lost the front after the checkout opened
};

} // namespace talvo::billing
