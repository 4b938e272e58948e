#pragma once
// The limits dialog of one user: loads GET /admin/users/{id}/limits, fills its form once from the
// override (later loads never refill it), shows the plan's and the override's value of each limit
// for the web and the API side ("No limit" on the two credit quotas; the API side disabled when
// the user's plans have no API access), "Until" and the note, and what is in effect now. It saves
// the override with PUT or removes it with DELETE; either way the list reloads and it closes.

#include "ui/admin/UsersRecords.h"
#include "ui/admin/UsersRules.h"
#include "ui/widgets/Dialog.h"

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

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

class UtcField;

class UserLimitsDialog final : public widgets::Dialog {
    Q_OBJECT
public:
    static constexpr int kSkeletonLines = 6;

    UserLimitsDialog(frame::FrameServices& services, QWidget* host, UserRow user);
    ~UserLimitsDialog() override;

    QLineEdit* field(LimitSide side, LimitKey key) const;
    QCheckBox* noLimitBox(LimitSide side, LimitKey key) const;
    UtcField* untilField() const { return m_until; }
    QLineEdit* noteField() const { return m_note; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* removeButton() const { return m_remove; }
    QString errorText() const;
    bool filled() const { return m_filled; }
    net::ResourceLoader* loader() const { return m_loader; }
    // What the form holds now.
    LimitsForm form() const;

    void save();
    void remove();

signals:
    void changed();

private:
    void loaded();
    QWidget* makeForm(const LimitsAnswer& answer);
    void fill(const LimitsForm& form);
    void setBusy(bool busy);
    void finish(const QString& toastKey);
    void fail(const QString& message);

    frame::FrameServices& m_services;
    UserRow m_user;
    net::ResourceLoader* m_loader;
    widgets::PageState* m_state;
    std::array<std::array<QLineEdit*, 4>, 2> m_fields{};
    std::array<std::array<QCheckBox*, 4>, 2> m_noLimit{};
    UtcField* m_until = nullptr;
    QLineEdit* m_note = nullptr;
    QLabel* m_error;
    QPushButton* m_remove;
    QPushButton* m_save;
    bool m_filled = false;
    bool m_busy = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Opens the dialog for `user`; it deletes itself when closed.
UserLimitsDialog* openUserLimitsDialog(frame::FrameServices& services, QWidget* host, const UserRow& user);

} // namespace talvo::admin
