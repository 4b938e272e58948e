#pragma once
// A modal dialog over a dimmed backdrop that covers its host widget (usually the window): title
// row with a close button, a body that scrolls inside, actions right-aligned at the bottom.
// Tab stays inside; Escape or a press on the backdrop closes it; on close the previous focus returns.

#include "ui/widgets/LiveText.h"

#include <QPointer>
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace talvo::widgets {

class Dialog : public QWidget {
    Q_OBJECT
public:
    // Hidden until open(); `host` must outlive nothing of it (the dialog is its child).
    explicit Dialog(QWidget* host);
    ~Dialog() override;

    void setTitle(TextSource title);
    // 720 px instead of 480 px.
    void setWide(bool wide);
    // Takes the body (replacing the previous one); it scrolls when the window is too low.
    void setBody(QWidget* body);
    QWidget* body() const;
    // Adds a button to the actions row (right-aligned, in the order added).
    void addAction(QPushButton* button);
    // Puts a widget (an error line, say) at the start of the actions row, left of the buttons.
    void addActionNote(QWidget* note);

    void open();
    void closeDialog();
    bool isOpen() const { return isVisible(); }

    QString titleText() const;
    QToolButton* closeButton() const { return m_close; }
    QFrame* panel() const { return m_panel; }

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* event) override;

private:
    QList<QWidget*> focusables() const;
    void focusFirst();
    void layoutPanel();
    void refreshLook();

    QWidget* m_host;
    TextSource m_title;
    bool m_wide = false;
    QPointer<QWidget> m_previousFocus;
    QFrame* m_panel;
    QLabel* m_titleLabel;
    QToolButton* m_close;
    QScrollArea* m_scroll;
    QHBoxLayout* m_actions;
};

} // namespace talvo::widgets
