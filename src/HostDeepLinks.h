#pragma once
// The deep links the host received: those the program was started with, and each link a
// later start hands over while it runs.

#include <QObject>
#include <QStringList>

namespace talvo::host {

class HostDeepLinks final : public QObject {
    Q_OBJECT
public:
    HostDeepLinks(QString scheme, const QStringList& startArguments, QObject* parent = nullptr);

    QStringList currentLinks() const { return m_current; }

    // Handles the command line of a second start: a link is announced, and in every case the
    // window is asked to come forward.
    void acceptSecondStart(const QStringList& arguments);

signals:
    void newLink(const QString& url);
    void bringForwardRequested();

private:
    QString m_scheme;
    QStringList m_current;
};

} // namespace talvo::host
