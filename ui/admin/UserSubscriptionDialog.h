#pragma once
// The manual subscription dialog: a narrow form dialog that grants a user a plan billed outside
// Stripe until a period end (POST /admin/subscriptions). The plan selector lists every admin
// plan, marked hidden, add-on or contract; once the plans are there and nothing is chosen, the
// first contract plan is chosen, else the first plan. The end starts at now + 365 days.

#include "ui/admin/UsersRecords.h"

class QComboBox;

namespace talvo::frame {
struct FrameServices;
}
namespace talvo::net {
class ResourceLoader;
}

namespace talvo::admin {

class FormDialog;
class UtcField;

// Opens the dialog over `host`; `plans` is the section's loader of GET /admin/plans. The dialog
// deletes itself when closed and reports `saved` after a grant.
FormDialog* openUserSubscriptionDialog(frame::FrameServices& services, QWidget* host, const UserRow& user,
                                       net::ResourceLoader* plans);

} // namespace talvo::admin
