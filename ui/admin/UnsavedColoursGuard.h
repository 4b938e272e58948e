#pragma once
// Closing the window while an administrator's theme colours have unsaved edits first asks
// whether to drop them; the window closes only when the administrator says so.

#include <QObject>

class QWidget;

namespace talvo::admin {

class ThemeColourDrafts;

class UnsavedColoursGuard final : public QObject {
    Q_OBJECT
public:
    UnsavedColoursGuard(ThemeColourDrafts& drafts, QWidget& window, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ThemeColourDrafts& m_drafts;
    QWidget& m_window;
    bool m_asking = false;
};

} // namespace talvo::admin
