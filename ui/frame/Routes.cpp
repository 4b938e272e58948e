/*
 * Resolves a location to a page, a redirect or a loading state. It strips a trailing slash, tries
 * each pattern of a static table in order, and applies the first matching route's guard to the
 * session view. Patterns and paths are compared segment by segment, and ":name" segments capture
 * percent-decoded values. Admin routes also check the role and the section name. The file also
 * builds the login redirect with its `next` query and derives display initials from an e-mail
 * address.
 */
#include "ui/frame/Routes.h"

#include "ui/frame/RoutePaths.h"

#include <QRegularExpression>
#include <QUrl>

namespace talvo::frame {

namespace {

struct Route {
    QString pattern;
    QString name;
    Guard guard;
};

// Order matters because the first match wins. "account" and "admin" appear under several patterns
// of different segment counts, so each path can match only one of them.
const std::vector<Route>& routeTable()
{
    static const std::vector<Route> table{
        {routes::kLogin, "login", Guard::None},
        {routes::kRegister, "register", Guard::None},
        {routes::kAuthLink, "authLink", Guard::None},
        {routes::kAuthEmail, "authEmail", Guard::None},
        {routes::kPricing, "pricing", Guard::Open},
        {routes::kChart, "chart", Guard::Session},
        {routes::kAccount, "account", Guard::Session},
        {routes::kAccountTab, "account", Guard::Session},
        {routes::kDeveloper, "developer", Guard::Session},
        {routes::kExports, "exports", Guard::Session},
        {routes::kAdmin, "admin", Guard::Session},
        {routes::kAdminSection, "admin", Guard::Session},
        {routes::kAdminItem, "admin", Guard::Session},
    };
    return table;
}

// Empty segments are skipped on both sides, so the counts must agree exactly: "/admin/users/7"
// fits only the three-segment pattern. On a failed match `params` may already hold values, which
// is why the caller gives each route a fresh hash.
bool matchPattern(const QString& pattern, const QString& path, QHash<QString, QString>& params)
{
    const QStringList want = pattern.split(u'/', Qt::SkipEmptyParts);
    const QStringList have = path.split(u'/', Qt::SkipEmptyParts);
    if (want.size() != have.size())
        return false;
    for (qsizetype i = 0; i < want.size(); ++i) {
        // A parameter value is percent-decoded, so a segment "a%20b" is stored as "a b".
        if (want.at(i).startsWith(u':'))
            params.insert(want.at(i).mid(1), QUrl::fromPercentEncoding(have.at(i).toUtf8()));
        else if (want.at(i) != have.at(i))
            return false;
    }
    return true;
}

RouteMatch redirect(const Location& target)
{
    RouteMatch match;
    match.kind = RouteKind::Redirect;
    match.target = target;
    return match;
}

} // namespace

const QStringList& adminSections()
{
    static const QStringList sections{"sources", "nodes",    "instruments", "indicators", "colors",
                                      "users",   "overview", "audit",       "settings",   "gaps"};
    return sections;
}

Location loginFor(const Location& requested)
{
    // Only the path and query go into `next`; the fragment is dropped.
    Location pathAndQuery{requested.path, requested.query, {}};
    return Location{routes::kLogin,
                    QStringLiteral("next=") + QString::fromLatin1(QUrl::toPercentEncoding(pathAndQuery.toString())),
                    {}};
}

RouteMatch resolveRoute(const Location& location, const SessionView& session)
{
    QString path = location.path;
    // "/chart/" resolves like "/chart", while "/" itself is kept.
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (path == u"/")
        return redirect(Location{routes::kChart, {}, {}});

    for (const Route& route : routeTable()) {
        QHash<QString, QString> params;
        if (!matchPattern(route.pattern, path, params))
            continue;
        RouteMatch match;
        match.name = route.name;
        match.params = params;
        // Unguarded pages keep `shell` false and never depend on the session.
        if (route.guard == Guard::None)
            return match;
        if (route.guard == Guard::Open) {
            // While the session loads the page shows its own placeholder, alone.
            match.shell = !session.loading && session.signedIn;
            return match;
        }
        // A session-guarded route gives SessionLoading, still carrying its name and params, until
        // the session has loaded. Only then are the sign-in and role checks made.
        if (session.loading) {
            match.kind = RouteKind::SessionLoading;
            return match;
        }
        if (!session.signedIn)
            return redirect(loginFor(location));
        // A non-admin is sent to the chart. A missing or unknown section, which includes bare
        // "/admin", is replaced by the first section, "/admin/sources". The `id` of an item route
        // is not checked.
        if (route.name == u"admin") {
            if (!session.admin)
                return redirect(Location{routes::kChart, {}, {}});
            const QString section = params.value(QStringLiteral("section"));
            if (!adminSections().contains(section))
                return redirect(Location{QString(routes::kAdmin) + u'/' + adminSections().first(), {}, {}});
        }
        match.shell = true;
        return match;
    }
    // No pattern matched: a plain Page named "notFound" with no shell and no params.
    RouteMatch notFound;
    notFound.name = QStringLiteral("notFound");
    return notFound;
}

// For "jane.doe@x" the parts are "jane" and "doe", giving "JD". "bob@x" gives "BO", "a@x" gives
// "A", and "" or "._@x" gives "?". Without an "@" the whole string is treated as the local part.
QString initialsOf(const QString& email)
{
    const QString local = email.section(u'@', 0, 0);
    static const QRegularExpression separators(QStringLiteral("[._-]+"));
    const QStringList parts = local.split(separators, Qt::SkipEmptyParts);
    QString initials;
    if (parts.size() >= 2)
        initials = parts.at(0).left(1) + parts.at(1).left(1);
    else if (!parts.isEmpty())
        initials = parts.first().left(2);
    initials = initials.toUpper();
    return initials.isEmpty() ? QStringLiteral("?") : initials;
}

} // namespace talvo::frame
