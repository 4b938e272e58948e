/*
 * Builds the application context by listing every embedded file under the icon, logo and font
 * resource roots with its size, then refusing the context if any required asset is absent. The
 * build can run on a dedicated thread with an 8 MiB stack, and the caller blocks until it ends and
 * gets either the context or an error text.
 */
#include "src/AppContext.h"

#include "src/StartupFailure.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QThread>

namespace talvo::host {

namespace {

constexpr uint kStartupThreadStackBytes = 8u * 1024u * 1024u;

class StartupThread final : public QThread {
public:
    AppContextResult result;
    // Stays false when the thread never started, which tells a failed thread start apart from a
    // build that ran.
    bool ran = false;

protected:
    void run() override
    {
        ran = true;
        result = buildAppContext();
    }
};

} // namespace

QStringList requiredAssets()
{
    return {
        QStringLiteral(":/icons/32x32.png"),
        QStringLiteral(":/icons/128x128.png"),
        QStringLiteral(":/icons/256x256.png"),
        QStringLiteral(":/icons/icon.ico"),
        QStringLiteral(":/icons/icon.svg"),
        QStringLiteral(":/logos/logo-dark.svg"),
        QStringLiteral(":/logos/logo-light.svg"),
        QStringLiteral(":/logos/wordmark.svg"),
        QStringLiteral(":/logos/mark.svg"),
        QStringLiteral(":/fonts/Geist-Variable.ttf"),
        QStringLiteral(":/fonts/GeistMono-Variable.ttf"),
    };
}

AppContextResult buildAppContext()
{
    AppContext context{defaultAppConfig(), {}};
    for (const QString& root : {QStringLiteral(":/icons"), QStringLiteral(":/logos"), QStringLiteral(":/fonts")}) {
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            context.assets.insert(path, QFileInfo(path).size());
        }
    }
    for (const QString& path : requiredAssets()) {
        // The first missing path ends the build, so later missing ones are not reported.
        if (!context.assets.contains(path))
            return {std::nullopt, contextCreationFailure(QStringLiteral("embedded asset %1 is missing").arg(path))};
    }
    return {std::move(context), {}};
}

AppContextResult buildAppContextOnStartupThread()
{
    StartupThread thread;
    thread.setStackSize(kStartupThreadStackBytes);
    thread.start();
    thread.wait();
    // start() gives no error of its own, so the flag set in run() is the only sign that the thread
    // failed to start.
    if (!thread.ran)
        return {std::nullopt, QString::fromLatin1(kThreadCreationFailure)};
    // wait() has returned, so the thread has finished and its result can be moved out.
    return std::move(thread.result);
}

} // namespace talvo::host
