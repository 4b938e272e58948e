/*
 * Tracks one armed checkout. It returns the user to that checkout when the application is
 * reactivated after being left, or drops it when a success return route arrives first.
 */
#include "ui/billing/CheckoutReturn.h"

#include "ui/frame/RoutePaths.h"
#include "ui/frame/Router.h"
#include "ui/frame/SignInLinks.h"

#include <QGuiApplication>

namespace talvo::billing {

CheckoutReturn::CheckoutReturn(frame::Router& router, QObject* parent)
    : QObject(parent)
    , m_router(router)
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { applicationStateChanged(state); });
    }
    connect(&m_router, &frame::Router::changed, this,
            [this](const frame::Location& location) { routeChanged(location); });
}

void CheckoutReturn::arm(const QString& planCode)
{
    // An invalid plan code leaves any earlier checkout armed.
    if (!frame::isPlanCode(planCode))
        return;
    m_planCode = planCode;
    m_leftProgram = false;
}

void CheckoutReturn::disarm()
{
    m_planCode.clear();
    m_leftProgram = false;
}

void CheckoutReturn::applicationStateChanged(Qt::ApplicationState state)
{
    if (m_planCode.isEmpty())
        return;
    if (state != Qt::ApplicationActive) {
        m_leftProgram = true;
        return;
    }
    // Activation without a prior leave does nothing, and the checkout stays armed.
    if (!m_leftProgram)
        return;
    // The location is built before disarm() clears the plan. Disarming before navigating means
    // neither the route change this causes nor a later activation can return twice.
    const frame::Location back = frame::checkoutReturnLocation(m_planCode);
    disarm();
    m_router.navigate(back);
}

void CheckoutReturn::routeChanged(const frame::Location& location)
{
    // A return link got here first: the checkout is answered.
    if (location.path == frame::routes::kAccountSubscription &&
        location.queryValue(QStringLiteral("checkout")) == QStringLiteral("success"))
        disarm();
}

} // namespace talvo::billing
