#include "src/StartupFailure.h"

#include <cstdio>
#include <cstdlib>

namespace talvo::host {

namespace {

QtMessageHandler previousHandler = nullptr;

void platformFailureHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", kNoDisplay);
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

QString contextCreationFailure(const QString& reason)
{
    return QStringLiteral("the application context failed during creation: %1").arg(reason);
}

QString couldNotStart(const QString& error)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(kCouldNotStart), error);
}

void installPlatformFailureGuard()
{
    previousHandler = qInstallMessageHandler(platformFailureHandler);
}

void removePlatformFailureGuard()
{
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}

} // namespace talvo::host
