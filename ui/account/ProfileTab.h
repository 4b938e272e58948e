#pragma once
// The profile tab: the address and language, the notification switches, the chart views kept on
// this device, the data export and the deletion of the account (confirmed with a code).

#include "ui/frame/FileSaver.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

namespace talvo::frame {
struct FrameServices;
}
namespace talvo::widgets {
class Switch;
}

namespace talvo::account {

class CodeDialog;

class ProfileTab final : public QWidget {
    Q_OBJECT
public:
    ProfileTab(frame::FrameServices& services, QWidget* parent = nullptr);

    // Tests answer the save dialog themselves.

    // Switches and stores the locale at once, then saves it in the account; a failure switches back.
    void changeLanguage(const QString& locale);
    void setProductUpdates(bool on);
    void resetChartViews();
    void exportData();
    // Opens the deletion dialog.
    CodeDialog* askToDelete();

    QComboBox* languageBox() const { return m_language; }
    widgets::Switch* productUpdatesSwitch() const { return m_productUpdates; }
    QPushButton* resetViewsButton() const { return m_resetViews; }
    QLabel* viewsText() const { return m_viewsText; }
    bool busy() const { return m_busy; }

private:
    QWidget* makeProfileCard();
    QWidget* makeViewsCard();
    QWidget* makeDataCard();
    void refresh();
    void setBusy(bool busy);

    frame::FrameServices& m_services;
    bool m_busy = false;
    QLabel* m_email = nullptr;
    QComboBox* m_language = nullptr;
    widgets::Switch* m_productUpdates = nullptr;
    QPushButton* m_resetViews = nullptr;
    QLabel* m_viewsText = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_delete = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::account
