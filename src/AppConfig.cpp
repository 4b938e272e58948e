/*
 * Fills the default configuration, taking its version from the build's kVersion.
 */
#include "src/AppConfig.h"

#include "BuildConfig.h"

namespace talvo::host {

AppConfig defaultAppConfig()
{
    AppConfig config;
    config.version = QString::fromLatin1(build::kVersion);
    return config;
}

} // namespace talvo::host
