/*
 * Formats the messages with which start-up ends. It writes them to standard error and, when a
 * visible GUI platform is running, shows them in a modal critical message box. A message handler
 * installed around QApplication's construction turns a fatal Qt message into the kNoDisplay text
 * and exit code 1. Every other message goes on to the handler it replaced.
 */
#include "src/StartupFailure.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

namespace talvo::host {

namespace {

// The handler that the guard replaced; it is put back when the guard is removed.
QtMessageHandler previousHandler = nullptr;

void platformFailureHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", kNoDisplay);
        std::fflush(stderr);
        // _Exit ends the process without running destructors or atexit handlers, so nothing
        // touches the half-built application. Standard error is flushed first because _Exit may
        // not flush it.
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

bool canShowWindows(const QString& platformName)
{
    static const QStringList headless{QStringLiteral("offscreen"), QStringLiteral("minimal")};
    // For example, "xcb" gives true, while "offscreen", "minimal" and an empty platform name give
    // false.
    return !platformName.isEmpty() && !headless.contains(platformName);
}

std::unique_ptr<QMessageBox> startupFailureBox(const QString& title, const QString& message)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, title, message, QMessageBox::Ok);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse); // so it can be copied into a report
    return box;
}

void reportStartupFailure(const QString& title, const QString& message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::fflush(stderr);
    // qobject_cast yields null when there is no instance or only a QCoreApplication, so a box is
    // shown only inside a GUI application.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && canShowWindows(QGuiApplication::platformName()))
        startupFailureBox(title, message)->exec();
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
