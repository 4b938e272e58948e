/*
 * Starts the program and returns its exit code. It sets the application's identity before
 * QApplication exists, then builds QApplication under a guard against a missing display. A second
 * copy hands its arguments to the running copy and exits with 0. The first copy registers the URL
 * scheme (only in unpackaged builds), builds the application context, loads fonts, and connects
 * later starts to the window through deep links before entering the event loop. A failed context
 * or any thrown std::exception is reported through fail and ends with exit code 1.
 */
#include "src/HostApplication.h"

#include "BuildConfig.h"
#include "src/AppContext.h"
#include "src/FontRegistry.h"
#include "src/HostDeepLinks.h"
#include "src/InterfaceHost.h"
#include "src/MainWindow.h"
#include "src/SingleInstance.h"
#include "src/StartupFailure.h"
#include "src/UrlSchemeRegistration.h"

#include <QApplication>
#include <QIcon>

namespace talvo::host {

namespace {

// Reports the message on standard error, and in a message box where one can be seen; the returned
// 1 becomes the process exit code.
int fail(const AppConfig& config, const QString& message)
{
    reportStartupFailure(config.productName, message);
    return 1;
}

} // namespace

int runHost(int argc, char** argv)
{
    const AppConfig config = defaultAppConfig();
    QApplication::setApplicationName(config.productName);
    QApplication::setApplicationVersion(config.version);
    QApplication::setOrganizationDomain(config.organisationDomain);
    QApplication::setDesktopFileName(config.urlScheme);

    // The guard covers only the QApplication constructor, where a missing platform plugin raises a
    // fatal message. It is removed at once, so later fatal messages take their normal course.
    installPlatformFailureGuard();
    QApplication app(argc, argv);
    removePlatformFailureGuard();

    try {
        SingleInstance instance(SingleInstance::defaultServerName(config.applicationId));
        // Only Secondary ends here; Role::Failed falls through, and the program runs without a
        // server for later starts.
        if (instance.claim(QApplication::arguments()) == SingleInstance::Role::Secondary)
            return 0;

        if (!build::kPackaged)
            registerUrlScheme(config.productName, config.urlScheme, QApplication::applicationFilePath());

        AppContextResult built = buildAppContextOnStartupThread();
        if (!built.context)
            return fail(config, built.error);
        const AppContext& context = *built.context;

        registerEmbeddedFonts();
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/icon.svg")));

        HostDeepLinks deepLinks(context.config.urlScheme, QApplication::arguments());
        MainWindow window(context.config);
        // Connected before the loop runs, so a later start's arguments reach deepLinks, which
        // announces any link and then asks the window to come forward.
        QObject::connect(&instance, &SingleInstance::argumentsReceived, &deepLinks, &HostDeepLinks::acceptSecondStart);
        QObject::connect(&deepLinks, &HostDeepLinks::bringForwardRequested, &window, &MainWindow::bringForward);
        InterfaceHost interface(window);
        interface.setDeepLinks(&deepLinks);
        interface.start();
        window.show();
        return QApplication::exec();
    } catch (const std::exception& error) {
        // what() is converted from the local 8-bit encoding before it is put into the "could not
        // start" sentence.
        return fail(config, couldNotStart(QString::fromLocal8Bit(error.what())));
    }
}

} // namespace talvo::host
