/*
 * Shows one user's detail, fetched by a ResourceLoader, and rebuilds every card from scratch
 * whenever the loader changes or the locale changes. render clears the column. It then either
 * shows one placeholder card holding a PageState for loading, not-found or error, or it parses the
 * data into m_detail and adds the cards in a fixed order. Each ask* method opens a confirmation
 * through askAndRun, runs one service call on this user's path and reloads the loader when done,
 * which leads back to render. A weak copy of m_alive lets those late completions skip their work
 * once the section is gone.
 */
#include "ui/admin/UserDetailSection.h"

#include "ui/admin/AdminFormat.h"
#include "ui/admin/AdminStyle.h"
#include "ui/admin/UsersRules.h"
#include "ui/admin/UsersWidgets.h"
#include "ui/frame/ExternalLinks.h"
#include "ui/frame/FileSaver.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ResourceLoader.h"
#include "ui/net/ServiceClient.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/Toasts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace talvo::admin {

namespace {

// A 404 on the detail request is shown as the "not found" empty state, not as a retryable error.
constexpr int kNotFound = 404;

} // namespace

UserDetailSection::UserDetailSection(frame::FrameServices& services, QString userId, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_userId(std::move(userId))
    , m_loader(new net::ResourceLoader(services.client, this))
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("userDetail"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(widgets::metrics::kSpace16Px);
    // Each changed signal from the loader rebuilds the whole column, so render must not keep
    // widgets from an earlier pass.
    connect(m_loader, &net::ResourceLoader::changed, this, &UserDetailSection::render);
    // Texts fetched with i18n::text are read once when a card is built, so a locale change also
    // needs a full rebuild.
    widgets::onLocaleChange(this, [this] { render(); });
    // The request is set only once, so every later reload fetches the same user again.
    m_loader->setRequest(userPath(m_userId));
    m_loader->start();
    // Drawing now shows the placeholder at once instead of leaving the section blank until the
    // first changed signal.
    render();
}

// Empties the column so that render can start over. deleteLater defers each widget's deletion to
// the event loop, so a widget whose own signal led here, such as the state view's retry, is not
// destroyed while it is still handling that signal.
void UserDetailSection::clear()
{
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        // Only the layout item is freed at once; its widget was handed to deleteLater above.
        delete item;
    }
}

// Builds a card, appends it to the column and returns it. The count is checked after the append,
// so only a card added to an empty column gets the back link. For example, the first call sees
// count 1 and adds the link, while the second sees count 2 and returns early.
AdminCard UserDetailSection::card(const QString& titleKey)
{
    const AdminCard made = makeCard(titleKey, this);
    m_column->addWidget(made.frame);
    // The way back to the list heads the first card only.
    if (m_column->count() > 1)
        return made;
    auto* back = new QLabel(made.frame);
    back->setObjectName(QStringLiteral("backToUsers"));
    back->setTextFormat(Qt::RichText);
    back->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The label is set as rich text, so the localized caption is HTML-escaped before it goes into
    // the anchor.
    back->setText(
        QStringLiteral("<a href=\"back\">← %1</a>").arg(i18n::text(QStringLiteral("adminUser.back")).toHtmlEscaped()));
    // The handler ignores the href and always navigates to the user list.
    connect(back, &QLabel::linkActivated, this, [this] { m_services.router.navigate(QStringLiteral("/admin/users")); });
    // Inserted at index 0 so the link sits before anything else in the card's head.
    made.head->insertWidget(0, back);
    return made;
}

void UserDetailSection::render()
{
    clear();
    // Without data, a single untitled card holds a new PageState. Its mode is chosen on each pass
    // from the loader's current error and loading flags.
    if (!m_loader->hasData()) {
        const AdminCard holder = card(QString());
        auto* state = new widgets::PageState(m_services.countdown, m_services.network, holder.frame);
        state->setObjectName(QStringLiteral("detailState"));
        state->setSkeletonLines(kSkeletonLines);
        state->setEmptyText(widgets::catalogText(QStringLiteral("adminUser.notFound")));
        // Retry reloads the same request, and the changed signal that follows re-renders the
        // section.
        state->setRetryAction([this] { m_loader->reload(); });
        holder.layout->addWidget(state);
        // An error is shown only once loading has stopped, so the skeleton appears during a reload
        // even if an earlier error is still set.
        if (m_loader->error() && !m_loader->loading()) {
            if (m_loader->error()->status() == kNotFound)
                state->showEmpty();
            else
                state->showError(*m_loader->error());
        } else {
            state->showLoading();
        }
        return;
    }
    // m_detail is replaced on every render that has data. The ask* methods read the email from it,
    // so they always use the most recently rendered detail.
    m_detail = userDetailFromJson(m_loader->data());
    const UserDetail& detail = *m_detail;
    addProfileCard(detail);
    addSubscriptionsCard(detail);
    // The vesper card is added only when the detail carries a vesper view.
    if (detail.vesper)
        addVesperCard(detail, *detail.vesper);
    addSessionsCard(detail);
    addKeysCard(detail);
    addActionsCard(detail);
}

void UserDetailSection::openExternal(const QString& url)
{
    m_services.links.openExternal(url);
}

widgets::ConfirmDialog* UserDetailSection::askToEndSession(const account::SessionRow& session)
{
    // If the section is destroyed before the call completes, lock() fails and the reload is
    // skipped instead of touching a dead loader.
    std::weak_ptr<bool> alive = m_alive;
    const QString device = account::deviceText(session.userAgent, session.client);
    // Falls back to kDash when the IP is missing or empty, so the dialog text never has a blank
    // slot.
    const QString ip = session.ip && !session.ip->isEmpty() ? *session.ip : kDash.toString();
    return askAndRun(m_services, window(),
                     {QStringLiteral("endSessionDialog"), widgets::catalogText(QStringLiteral("adminUser.endOneTitle")),
                      widgets::catalogText(QStringLiteral("adminUser.endOneText"), {{"device", device}, {"ip", ip}}),
                      widgets::catalogText(QStringLiteral("adminUser.endOneConfirm")), widgets::ButtonVariant::Danger,
                      [this, sid = session.sid](auto done) {
                          // The session id is passed through pathPart before it is appended to the
                          // user's path.
                          m_services.client.del(userPath(m_userId, QStringLiteral("/sessions/") + pathPart(sid)), {},
                                                done);
                      },
                      [](const net::RequestResult&) { return i18n::text(QStringLiteral("adminUser.endOneDone")); },
                      [this, alive] {
                          if (alive.lock())
                              m_loader->reload();
                      }});
}

widgets::ConfirmDialog* UserDetailSection::askToEndAllSessions()
{
    std::weak_ptr<bool> alive = m_alive;
    // Before any detail has rendered, the email is an empty string and the title's placeholder
    // gets nothing.
    const QString email = m_detail ? m_detail->user.email : QString();
    return askAndRun(
        m_services, window(),
        {QStringLiteral("endAllSessionsDialog"),
         widgets::catalogText(QStringLiteral("adminUser.endAllTitle"), {{"email", email}}),
         widgets::catalogText(QStringLiteral("adminUser.endAllText")),
         widgets::catalogText(QStringLiteral("adminUser.endAll")), widgets::ButtonVariant::Danger,
         [this](auto done) { m_services.client.del(userPath(m_userId, QStringLiteral("/sessions")), {}, done); },
         [](const net::RequestResult&) { return i18n::text(QStringLiteral("adminUser.endAllDone")); },
         [this, alive] {
             if (alive.lock())
                 m_loader->reload();
         }});
}

widgets::ConfirmDialog* UserDetailSection::askToRevokeKey(const developer::ApiKey& key)
{
    std::weak_ptr<bool> alive = m_alive;
    return askAndRun(m_services, window(),
                     {QStringLiteral("revokeKeyDialog"),
                      widgets::catalogText(QStringLiteral("adminUser.revokeTitle"), {{"prefix", key.prefix}}),
                      widgets::catalogText(QStringLiteral("adminUser.revokeText")),
                      widgets::catalogText(QStringLiteral("adminUser.revokeConfirm")), widgets::ButtonVariant::Danger,
                      [this, id = key.id](auto done) {
                          // The key id goes through pathPart, like the session id in
                          // askToEndSession.
                          m_services.client.del(userPath(m_userId, QStringLiteral("/api-keys/") + pathPart(id)), {},
                                                done);
                      },
                      [](const net::RequestResult&) { return i18n::text(QStringLiteral("adminUser.revokeDone")); },
                      [this, alive] {
                          if (alive.lock())
                              m_loader->reload();
                      }});
}

widgets::ConfirmDialog* UserDetailSection::askToResetAuthenticator()
{
    std::weak_ptr<bool> alive = m_alive;
    const QString email = m_detail ? m_detail->user.email : QString();
    return askAndRun(m_services, window(),
                     {QStringLiteral("resetAuthDialog"),
                      widgets::catalogText(QStringLiteral("adminUser.resetTitle"), {{"email", email}}),
                      widgets::catalogText(QStringLiteral("adminUser.resetAuthText")),
                      widgets::catalogText(QStringLiteral("adminUser.resetAuth")), widgets::ButtonVariant::Danger,
                      [this](auto done) {
                          // Unlike the other actions, this one is a POST with an empty body and
                          // not a DELETE.
                          m_services.client.post(userPath(m_userId, QStringLiteral("/reset-authenticator")), {}, done);
                      },
                      [](const net::RequestResult&) { return i18n::text(QStringLiteral("adminUser.resetDone")); },
                      [this, alive] {
                          if (alive.lock())
                              m_loader->reload();
                      }});
}

widgets::ConfirmDialog* UserDetailSection::askToExport()
{
    std::weak_ptr<bool> alive = m_alive;
    const QString email = m_detail ? m_detail->user.email : QString();
    return askAndRun(
        m_services, window(),
        {QStringLiteral("exportDialog"),
         widgets::catalogText(QStringLiteral("adminUser.exportTitle"), {{"email", email}}),
         widgets::catalogText(QStringLiteral("adminUser.exportText")),
         widgets::catalogText(QStringLiteral("adminUser.exportConfirm")), widgets::ButtonVariant::Primary,
         [this](auto done) { m_services.client.get(userPath(m_userId, QStringLiteral("/export")), {}, {}, done); },
         [this, alive](const net::RequestResult& result) {
             // The save is also guarded by alive, since it uses m_services through this.
             if (alive.lock())
                 saveExport(result.value);
             return QString();
         },
         [this, alive] {
             if (alive.lock())
                 m_loader->reload();
         }});
}

// Writes the export as indented JSON under exportFileName for this user id. Trailing newlines are
// stripped first, for example "{...}\n\n" becomes "{...}". A Saved status shows the common done
// toast and a Failed status shows an error toast with the reason. Any other status shows no toast.
void UserDetailSection::saveExport(const QJsonValue& value)
{
    QString text = indentedJson(value);
    while (text.endsWith(u'\n'))
        text.chop(1);
    const frame::SaveResult saved =
        m_services.files.saveTextFile(exportFileName(m_userId), text, QStringLiteral("application/json"));
    if (saved.status == frame::SaveStatus::Saved)
        m_services.toasts.show(i18n::text(QStringLiteral("common.done")));
    else if (saved.status == frame::SaveStatus::Failed)
        m_services.toasts.show(i18n::text(QStringLiteral("adminUser.exportFailed"), {{"reason", saved.error}}),
                               widgets::ToastKind::Error);
}

widgets::ConfirmDialog* UserDetailSection::askToEndVesperLink()
{
    std::weak_ptr<bool> alive = m_alive;
    const QString email = m_detail ? m_detail->user.email : QString();
    return askAndRun(
        m_services, window(),
        {QStringLiteral("endVesperDialog"),
         widgets::catalogText(QStringLiteral("adminUser.vesperEndTitle"), {{"email", email}}),
         widgets::catalogText(QStringLiteral("adminUser.vesperEndText")),
         widgets::catalogText(QStringLiteral("adminUser.vesperEndConfirm")), widgets::ButtonVariant::Danger,
         [this](auto done) { m_services.client.del(userPath(m_userId, QStringLiteral("/vesper")), {}, done); },
         [](const net::RequestResult&) { return i18n::text(QStringLiteral("adminUser.vesperEndDone")); },
         [this, alive] {
             if (alive.lock())
                 m_loader->reload();
         }});
}

} // namespace talvo::admin
