#include "ui/frame/Routes.h"

#include <QRegularExpression>
#include <QUrl>

namespace talvo::frame {

namespace {

struct Route {
    QString pattern;
    QString name;
    Guard guard;
};

const std::vector<Route>& routeTable()
{
    static const std::vector<Route> table{
        {"/login", "login", Guard::None},
        {"/register", "register", Guard::None},
        {"/auth/link", "authLink", Guard::None},
        {"/auth/email", "authEmail", Guard::None},
        {"/pricing", "pricing", Guard::None},
        {"/chart", "chart", Guard::Session},
        {"/account", "account", Guard::Session},
        {"/account/:tab", "account", Guard::Session},
        {"/developer", "developer", Guard::Session},
        {"/admin", "admin", Guard::Session},
        {"/admin/:section", "admin", Guard::Session},
        {"/admin/:section/:id", "admin", Guard::Session},
    };
    return table;
}

bool matchPattern(const QString& pattern, const QString& path, QHash<QString, QString>& params)
{
    const QStringList want = pattern.split(u'/', Qt::SkipEmptyParts);
    const QStringList have = path.split(u'/', Qt::SkipEmptyParts);
    if (want.size() != have.size())
        return false;
    for (qsizetype i = 0; i < want.size(); ++i) {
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
    Location pathAndQuery{requested.path, requested.query, {}};
    return Location{QStringLiteral("/login"),
                    QStringLiteral("next=") + QString::fromLatin1(QUrl::toPercentEncoding(pathAndQuery.toString())),
                    {}};
}

RouteMatch resolveRoute(const Location& location, const SessionView& session)
{
    QString path = location.path;
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (path == u"/")
        return redirect(Location{QStringLiteral("/chart"), {}, {}});

    for (const Route& route : routeTable()) {
        QHash<QString, QString> params;
        if (!matchPattern(route.pattern, path, params))
            continue;
        RouteMatch match;
        match.name = route.name;
        match.params = params;
        if (route.guard == Guard::None)
            return match;
        if (session.loading) {
            match.kind = RouteKind::SessionLoading;
            return match;
        }
        if (!session.signedIn)
            return redirect(loginFor(location));
        if (route.name == u"admin") {
            if (!session.admin)
                return redirect(Location{QStringLiteral("/chart"), {}, {}});
            const QString section = params.value(QStringLiteral("section"));
            if (!adminSections().contains(section))
                return redirect(Location{QStringLiteral("/admin/") + adminSections().first(), {}, {}});
        }
        match.shell = true;
        return match;
    }
    RouteMatch notFound;
    notFound.name = QStringLiteral("notFound");
    return notFound;
}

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
