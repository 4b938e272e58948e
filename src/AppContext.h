#pragma once
// The application context: configuration plus the table of embedded assets, built once at
// start on a short-lived thread with a large stack.

#include "src/AppConfig.h"

#include <QMap>
#include <QString>

#include <optional>

namespace talvo::host {

struct AppContext final {
    AppConfig config;
    QMap<QString, qint64> assets; // resource path -> size in bytes
};

struct AppContextResult final {
    std::optional<AppContext> context;
    QString error; // set when context is empty
};

// Assets the host cannot start without.
QStringList requiredAssets();

// Builds the context on the calling thread.
AppContextResult buildAppContext();

// Builds the context on a new thread with an 8 MiB stack and waits for it.
AppContextResult buildAppContextOnStartupThread();

} // namespace talvo::host
