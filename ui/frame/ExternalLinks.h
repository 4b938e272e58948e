#pragma once
// Opens addresses outside the interface: only http, https, mailto and tel, in the system's
// browser or mail program. Everything else is refused.

#include <QObject>
#include <QUrl>

#include <functional>

namespace talvo::frame {

class ExternalLinks : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    static bool isAllowed(const QUrl& url);

    // Returns false (and opens nothing) for a refused address or when the system cannot open it.
    bool openExternal(const QString& url);
    // The desktop build has no page to navigate away from: the same as openExternal.
    bool goExternal(const QString& url) { return openExternal(url); }
    // The program's own sign-in address (scheme `talvo`), handed to the system for the installed app.
    bool openAppLink(const QString& url);

    // Tests replace the system opener.
    void setOpener(std::function<bool(const QUrl&)> opener) { m_opener = std::move(opener); }

private:
    std::function<bool(const QUrl&)> m_opener;
};

} // namespace talvo::frame
