#pragma once
// The administration console (/admin/<section>[/<id>]): the title "Admin", a row of the ten
// section tabs in their order (each a link to its route, the current one marked), and only the
// current section under it, built from nothing whenever the section or the id changes. At most
// 1,600 px wide. Sections that this build does not have yet show a notice in their place.

#include "ui/frame/Page.h"

#include <QPointer>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace talvo::frame {
class AppFrame;
}
namespace talvo::indicators {
class UserStores;
}

namespace talvo::admin {

class ThemeColourDrafts;

// What the console's sections need beside the frame's services.
struct AdminDeps final {
    indicators::UserStores& stores;
    ThemeColourDrafts& drafts;
};

class AdminPage final : public frame::Page {
    Q_OBJECT
public:
    static constexpr int kMaxContentWidthPx = 1600;

    AdminPage(frame::FrameServices& services, AdminDeps deps, const frame::RouteMatch& match,
              QWidget* parent = nullptr);

    QWidget* topBarContent() override { return m_topTitle; }
    void routeChanged(const frame::RouteMatch& match, const frame::Location& location) override;

    QString section() const { return m_section; }
    QString itemId() const { return m_id; }
    QWidget* sectionContent() const { return m_content; }
    QPushButton* tabButton(const QString& section) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void showSection(const QString& section, const QString& id);
    QWidget* makeSection(const QString& section);
    void restyle();

    frame::FrameServices& m_services;
    AdminDeps m_deps;
    QString m_section;
    QString m_id;
    bool m_shown = false;
    QLabel* m_topTitle;
    QList<QPushButton*> m_tabButtons;
    QVBoxLayout* m_host;
    QPointer<QWidget> m_content;
};

// Registers the console with the frame under the route name "admin".
void addAdminPage(frame::AppFrame& frame, AdminDeps deps);

} // namespace talvo::admin
