/*
 * Registers GET /meta/build, which answers the same fixed build identity for the API and for a
 * one-entry list of market processes on every call.
 */
#include "devservice/MetaRoutes.h"

#include <QJsonArray>
#include <QJsonObject>

namespace talvo::devservice {

namespace {

// A fixed, recognisable identity: the substitute service is always the same build.
QJsonObject buildInfo(const QString& commit, const QString& release)
{
    // dirty is always false and built_at is one constant, so only commit and release differ
    // between entries.
    return QJsonObject{
        {"commit", commit},
        {"dirty", false},
        {"built_at", 1765584000000.0},
        {"release", release},
    };
}

} // namespace

void addMetaRoutes(DevRouter& router)
{
    router.add("GET", QStringLiteral("/meta/build"), [](const DevRequest&) {
        const QJsonObject api =
            buildInfo(QStringLiteral("0123456789abcdef0123456789abcdef01234567"), QStringLiteral("release_dev"));
        // The list always has exactly one market process.
        const QJsonArray markets{
            buildInfo(QStringLiteral("89abcdef0123456789abcdef0123456789abcdef"), QStringLiteral("release_dev"))};
        return DevReply::json(QJsonObject{{"api", api}, {"markets", markets}});
    });
}

} // namespace talvo::devservice
