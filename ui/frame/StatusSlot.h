#pragma once
// The status bar's page slot: a page claims it to show its own status; while any claim stands
// the connection item is hidden.

#include <QObject>
#include <QPointer>

class QWidget;

namespace talvo::frame {

class StatusSlot final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Shows `content` in the slot (the slot takes no ownership; the page keeps it) and counts a claim.
    void claim(QWidget* content);
    // Ends a claim; the content is taken out of the slot when it was the one shown.
    void release(QWidget* content);

    int claims() const { return m_claims; }
    QWidget* content() const { return m_content; }

signals:
    void changed();

private:
    int m_claims = 0;
    QPointer<QWidget> m_content;
};

} // namespace talvo::frame
