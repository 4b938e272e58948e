#pragma once
// The plans card under the users list: every admin plan with its prices and Stripe price ids,
// and the dialog that sets a plan's monthly and yearly Stripe price (PUT /admin/plans/{code}).
// It shows the section's loader of GET /admin/plans and reloads it after a change.

#include "ui/admin/UsersRecords.h"

#include <QWidget>

namespace talvo::frame {
struct FrameServices;
}
namespace talvo::net {
class ResourceLoader;
}
namespace talvo::widgets {
class PageState;
}

namespace talvo::admin {

class FormDialog;

class UsersPlansCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSkeletonLines = 5;
    inline static const QString kPriceExample = QStringLiteral("price_…");

    UsersPlansCard(frame::FrameServices& services, net::ResourceLoader* plans, QWidget* parent = nullptr);

    widgets::PageState* state() const { return m_state; }
    FormDialog* openPricesDialog(const AdminPlan& plan);

private:
    void render();
    QWidget* makeTable(const QList<AdminPlan>& plans);

    frame::FrameServices& m_services;
    net::ResourceLoader* m_plans;
    widgets::PageState* m_state;
};

} // namespace talvo::admin
