#pragma once
// Short notices at the bottom right of a host widget: at most four at once (a new one drops all
// but the three newest), each gone after 4,000 ms, with a dot coloured by kind.

#include "ui/core/Timers.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <vector>

class QFrame;
class QVBoxLayout;
class QWidget;

namespace talvo::widgets {

enum class ToastKind { Ok, Warn, Error };

class Toasts final : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxShown = 4;
    static constexpr qint64 kLifetimeMs = 4000;
    static constexpr int kWidthPx = 360;
    static constexpr int kBottomPx = 40;
    static constexpr int kRightPx = 16;

    Toasts(QWidget* host, core::Timers& timers, QObject* parent = nullptr);
    ~Toasts() override;

    void show(const QString& text, ToastKind kind = ToastKind::Ok);

    int count() const { return static_cast<int>(m_entries.size()); }
    // The texts shown, oldest first.
    QStringList texts() const;
    // The widget that holds the toasts (a child of the host).
    QWidget* container() const { return m_container; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        quint64 id = 0;
        QPointer<QFrame> toast;
        core::TimerId timer = 0;
        QString text;
    };
    void remove(quint64 id);
    void dropOldest();
    void place();

    QWidget* m_host;
    core::Timers& m_timers;
    QPointer<QWidget> m_container;
    QVBoxLayout* m_layout;
    std::vector<Entry> m_entries;
    quint64 m_nextId = 1;
};

} // namespace talvo::widgets
