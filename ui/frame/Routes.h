#pragma once
// The route table (first match wins) and the guards: what a location shows for the current
// session state.

#include "ui/frame/Location.h"

#include <QHash>
#include <QString>

namespace talvo::frame {

enum class Guard {
    None,    // drawn alone
    Session, // needs a signed-in user; drawn inside the shell
    Open,    // anyone: inside the shell when signed in, else alone
};

enum class RouteKind {
    Redirect,      // go to `target` (replacing the history entry)
    Page,          // show the page `name` (with the shell when guarded)
    SessionLoading // the guard waits for the session: skeleton card
};

struct RouteMatch final {
    RouteKind kind = RouteKind::Page;
    QString name;                   // page name: "chart", "login", "notFound", …
    QHash<QString, QString> params; // ":tab", ":section", ":id"
    Location target;                // for Redirect
    bool shell = false;             // drawn inside the shell
};

struct SessionView final {
    bool loading = false;
    bool signedIn = false;
    bool admin = false;
};

// Administration sections, in their order.
const QStringList& adminSections();

RouteMatch resolveRoute(const Location& location, const SessionView& session);

// "/login?next=" + the percent-encoded path and query of `requested`.
Location loginFor(const Location& requested);

// The user's initials from the e-mail address: the local part split at runs of ".", "_", "-";
// two or more parts give the first letters of the first two, else its first two characters.
QString initialsOf(const QString& email);

} // namespace talvo::frame
