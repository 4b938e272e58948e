// talvo-devservice: the substitute service for development and tests.

#include "devservice/DevService.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("talvo-devservice"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Substitute TALVO service on 127.0.0.1 (development only)."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("8080"));
    parser.addOption(portOption);
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    // toUInt fails on text such as "abc" or "-1", and 70000 would wrap in the quint16 cast below,
    // so both cases end with exit code 2.
    if (!ok || port > 65535) {
        std::fprintf(stderr, "talvo-devservice: --port wants a number from 0 to 65535\n");
        return 2;
    }

    talvo::devservice::DevService service;
    const quint16 bound = service.listen(static_cast<quint16>(port));
    // The printed port is bound rather than port, so asking for port 0 reports the port the
    // service actually got.
    if (bound == 0) {
        std::fprintf(stderr, "talvo-devservice: cannot listen on 127.0.0.1:%u (is the port in use?)\n", port);
        return 1;
    }
    // Tests read the port from this line.
    std::printf("talvo-devservice listening on http://127.0.0.1:%u/api/v1\n", bound);
    // Flushed here because exec() does not return while the service runs, so buffered output would
    // never reach a test reading the pipe.
    std::fflush(stdout);
    return QCoreApplication::exec();
}
