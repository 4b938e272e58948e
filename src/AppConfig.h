#pragma once
// The host's fixed configuration: names, version and the main window's geometry rules.

#include <QSize>
#include <QString>

namespace talvo::host {

struct AppConfig final {
    QString productName = QStringLiteral("TALVO");
    QString version;
    QString applicationId = QStringLiteral("app.talvo.client");
    QString organisationDomain = QStringLiteral("talvo.app");
    QString windowLabel = QStringLiteral("main");
    QString windowTitle = QStringLiteral("TALVO");
    QString urlScheme = QStringLiteral("talvo");
    QSize initialInnerSize{1440, 900};
    QSize minimumInnerSize{1024, 640};
};

AppConfig defaultAppConfig();

} // namespace talvo::host
