#pragma once
// The interface's navigation: the current location with back/forward history, push versus
// replace. Pages and the shell call navigate(); the frame follows `changed`.

#include "ui/frame/Location.h"
#include "ui/frame/RoutePaths.h"

#include <QObject>
#include <QStringList>

namespace talvo::frame {

class Router final : public QObject {
    Q_OBJECT
public:
    explicit Router(QObject* parent = nullptr);

    const Location& current() const { return m_history.at(m_index); }
    void navigate(const QString& to, bool replace = false);
    void navigate(const Location& to, bool replace = false);
    bool canGoBack() const { return m_index > 0; }
    bool canGoForward() const { return m_index + 1 < m_history.size(); }
    void back();
    void forward();

signals:
    void changed(const talvo::frame::Location& location);

private:
    QList<Location> m_history;
    qsizetype m_index = 0;
};

} // namespace talvo::frame
