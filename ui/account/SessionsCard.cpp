/*
 * Shows the account's sign-in sessions from GET /me/sessions. Every loader change and every locale
 * change rebuilds the whole content from the parsed rows: a "this session" block for each current
 * row, then a table with one sign-out button per row. A row's sign-out goes through signOut, which
 * disables all row buttons while it runs. The current session signs out through the session
 * service and goes to sign-in; any other session is deleted on the server and dropped from the
 * loader's data in place. The shared m_alive flag lets the delete callback tell whether the card
 * still exists. "Sign out everywhere" asks for confirmation first.
 */
#include "ui/account/SessionsCard.h"

#include "ui/account/AccountCards.h"
#include "ui/core/Timers.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/RoutePaths.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Durations.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/ZoneTime.h"
#include "ui/net/ErrorText.h"
#include "ui/net/ResourceLoader.h"
#include "ui/net/ServiceClient.h"
#include "ui/net/Session.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/ConfirmDialog.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/Toasts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTimeZone>
#include <QUrl>
#include <QVBoxLayout>

namespace talvo::account {

namespace {

// Number of placeholder lines the page state is given while the list loads.
constexpr int kSkeletonLines = 3;
// Shown in table cells whose value is absent, such as a missing IP or renewal count.
const QString kDash = QStringLiteral("—");

// Formats in the computer's own time zone, so the same epoch value can read differently on
// machines in different zones.
QString dateTime(qint64 atMs)
{
    return i18n::formatDateTime(atMs, QTimeZone::systemTimeZone());
}

// Sets the "mono" and "tone" properties only when asked, so a plain cell carries neither property.
QLabel* cell(const QString& text, QWidget* parent, bool mono = false, const QString& tone = {})
{
    auto* label = new QLabel(text, parent);
    if (mono)
        label->setProperty("mono", true);
    if (!tone.isEmpty())
        label->setProperty("tone", tone);
    return label;
}

// An empty key gives an empty heading without a catalog lookup; the table uses it above the
// sign-out button column.
QLabel* columnHead(const QString& key, QWidget* parent)
{
    auto* label = new QLabel(key.isEmpty() ? QString() : i18n::text(key), parent);
    label->setObjectName(QStringLiteral("columnHead"));
    return label;
}

} // namespace

// m_content is made without a parent and handed to the page state below through setContent.
SessionsCard::SessionsCard(frame::FrameServices& services, QWidget* parent)
    : QFrame(parent)
    , m_services(services)
    , m_loader(new net::ResourceLoader(services.client, this))
    , m_state(new widgets::PageState(services.countdown, services.network, this))
    , m_signOutAll(widgets::makeButton(widgets::catalogText(QStringLiteral("sessions.signOutAll")),
                                       widgets::ButtonVariant::Default, this))
    , m_content(new QWidget)
    , m_contentLayout(new QVBoxLayout(m_content))
{
    setObjectName(QStringLiteral("sessionsCard"));
    setProperty("panel", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(widgets::metrics::kSpace16Px, widgets::metrics::kSpace16Px, widgets::metrics::kSpace16Px,
                               widgets::metrics::kSpace16Px);
    layout->setSpacing(widgets::metrics::kSpace8Px);
    auto* head = new QHBoxLayout;
    head->addWidget(makeTitle(QStringLiteral("sessions.title"), this), 1);
    m_signOutAll->setObjectName(QStringLiteral("signOutEverywhere"));
    head->addWidget(m_signOutAll);
    layout->addLayout(head);
    layout->addWidget(makeText(widgets::catalogText(QStringLiteral("sessions.text")), this));

    m_contentLayout->setContentsMargins(0, widgets::metrics::kSpace8Px, 0, 0);
    m_contentLayout->setSpacing(widgets::metrics::kSpace16Px);
    m_state->setSkeletonLines(kSkeletonLines);
    m_state->setContent(m_content);
    layout->addWidget(m_state);

    connect(m_signOutAll, &QPushButton::clicked, this, [this] { askToSignOutEverywhere(); });
    // Any loader change rebuilds the content, including when there is no data yet; render then
    // leaves the content empty.
    connect(m_loader, &net::ResourceLoader::changed, this, [this] { render(); });
    // A locale change rebuilds too, since each label's text is looked up only once, when the label
    // is made.
    widgets::onLocaleChange(this, [this] { render(); });
    widgets::bindToLoader(*m_state, *m_loader);
    m_loader->setRequest(QStringLiteral("/me/sessions"));
    m_loader->start();
}

// Linear search on the "sid" property that makeTable puts on each button; gives null before data
// arrives or when no shown row has that sid.
QPushButton* SessionsCard::signOutButton(const QString& sid) const
{
    for (QPushButton* button : m_rowButtons) {
        if (button->property("sid").toString() == sid)
            return button;
    }
    return nullptr;
}

void SessionsCard::render()
{
    // Rows are parsed again on each render; with no data the list is emptied, so signOut then
    // finds nothing.
    m_rows = m_loader->hasData() ? sessionRowsFromJson(m_loader->data()) : QList<SessionRow>{};
    // The button list is cleared before the widgets below are deleted, so it never holds deleted
    // buttons.
    m_rowButtons.clear();
    // Takes items from the front until the layout is empty, deleting both the widget and its
    // layout item.
    while (QLayoutItem* item = m_contentLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!m_loader->hasData())
        return;
    // Each row flagged current gets its own block above the table; a list with no current row gets
    // none.
    for (const SessionRow& row : std::as_const(m_rows)) {
        if (row.current)
            m_contentLayout->addWidget(makeThisSession(row, m_content));
    }
    m_contentLayout->addWidget(makeTable(m_content));
    // Reapplies the busy flag to the freshly made buttons, so a render while a sign-out is pending
    // keeps them disabled.
    setSigningOut(m_signingOut);
}

// Builds a two-column grid of keys and values in which only the fields the row has get a line.
QWidget* SessionsCard::makeThisSession(const SessionRow& row, QWidget* parent)
{
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("thisSession"));
    auto* grid = new QGridLayout(block);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(widgets::metrics::kSpace16Px);
    grid->setVerticalSpacing(widgets::metrics::kSpace6Px);
    auto* title = new QLabel(i18n::text(QStringLiteral("sessions.this")), block);
    title->setObjectName(QStringLiteral("cardTitle"));
    grid->addWidget(title, 0, 0, 1, 2);
    // Grid row 0 holds the title, so the first field goes to row 1.
    int line = 1;
    // Puts a muted key in column 0 and the value in column 1, then moves down; e.g. with no
    // refreshCount but a token expiry, "signed in" lands on row 1 and "token valid" on row 2.
    const auto add = [&](const QString& key, QWidget* value) {
        auto* label = cell(i18n::text(key), block, false, QStringLiteral("secondary"));
        grid->addWidget(label, line, 0, Qt::AlignTop);
        grid->addWidget(value, line, 1);
        ++line;
    };
    add(QStringLiteral("sessions.signedIn"), cell(dateTime(row.createdAtMs), block, true));
    if (row.refreshCount)
        add(QStringLiteral("sessions.renewed"), cell(renewalsText(*row.refreshCount), block));
    // The token value is a small stack: the expiry time, with the issue time beside it when known,
    // and a wrapped hint below.
    if (row.tokenExpiresAtMs) {
        auto* valid = new QWidget(block);
        auto* lines = new QVBoxLayout(valid);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(widgets::metrics::kSpace2Px);
        auto* first = new QHBoxLayout;
        first->setSpacing(0);
        first->addWidget(cell(dateTime(*row.tokenExpiresAtMs), valid, true));
        if (row.tokenIssuedAtMs) {
            first->addWidget(cell(QStringLiteral(" · ") + i18n::text(QStringLiteral("sessions.issued"),
                                                                     {{"time", dateTime(*row.tokenIssuedAtMs)}}),
                                  valid, false, QStringLiteral("muted")));
        }
        first->addStretch(1);
        lines->addLayout(first);
        QLabel* hint = cell(i18n::text(QStringLiteral("sessions.renewalHint")), valid, false, QStringLiteral("muted"));
        hint->setWordWrap(true);
        hint->setProperty("textRole", QStringLiteral("dense"));
        lines->addWidget(hint);
        add(QStringLiteral("sessions.tokenValid"), valid);
    }
    if (row.renewUntilMs)
        add(QStringLiteral("sessions.signInAgain"), cell(dateTime(*row.renewUntilMs), block, true));
    // The value column takes all spare width.
    grid->setColumnStretch(1, 1);
    return block;
}

QWidget* SessionsCard::makeTable(QWidget* parent)
{
    auto* table = new QWidget(parent);
    table->setObjectName(QStringLiteral("sessionsTable"));
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(widgets::metrics::kSpace16Px);
    grid->setVerticalSpacing(widgets::metrics::kSpace8Px);
    // Six headings, the last one empty, matching the six cells each row fills below.
    const QStringList heads{QStringLiteral("sessions.device"),   QStringLiteral("sessions.ip"),
                            QStringLiteral("sessions.signedIn"), QStringLiteral("sessions.lastActive"),
                            QStringLiteral("sessions.renewals"), QString()};
    for (int column = 0; column < heads.size(); ++column)
        grid->addWidget(columnHead(heads[column], table), 0, column);
    // With no rows at all, one muted message spans all six columns under the headings.
    if (m_rows.isEmpty()) {
        grid->addWidget(cell(i18n::text(QStringLiteral("sessions.noOther")), table, false, QStringLiteral("muted")), 1,
                        0, 1, static_cast<int>(heads.size()));
        return table;
    }
    // Read once, so every row's elapsed time is measured from the same moment.
    const qint64 nowMs = m_services.timers.nowMs();
    int line = 1;
    for (const SessionRow& row : std::as_const(m_rows)) {
        auto* device = new QWidget(table);
        auto* deviceLine = new QHBoxLayout(device);
        deviceLine->setContentsMargins(0, 0, 0, 0);
        deviceLine->setSpacing(widgets::metrics::kSpace6Px);
        QLabel* name = cell(deviceText(row.userAgent, row.client), device);
        name->setObjectName(QStringLiteral("deviceText"));
        // The tooltip shows the raw user agent the device text came from, or nothing when there is
        // none.
        name->setToolTip(row.userAgent.value_or(QString()));
        deviceLine->addWidget(name, 0, Qt::AlignVCenter);
        if (row.current) {
            auto* badge = new QLabel(i18n::text(QStringLiteral("sessions.thisDevice")), device);
            badge->setObjectName(QStringLiteral("badge"));
            deviceLine->addWidget(badge, 0, Qt::AlignVCenter);
        }
        deviceLine->addStretch(1);
        grid->addWidget(device, line, 0);
        // A missing IP and an empty IP both show the dash.
        grid->addWidget(cell(row.ip && !row.ip->isEmpty() ? *row.ip : kDash, table, true), line, 1);
        grid->addWidget(cell(dateTime(row.createdAtMs), table, true), line, 2);
        // The current row shows "now" and gets no tooltip; other rows show the time since last
        // seen, with the exact date as tooltip.
        QLabel* lastActive = row.current ? cell(i18n::text(QStringLiteral("sessions.now")), table)
                                         : cell(i18n::agoTextSince(row.lastSeenAtMs, nowMs), table);
        if (!row.current)
            lastActive->setToolTip(dateTime(row.lastSeenAtMs));
        grid->addWidget(lastActive, line, 3);
        grid->addWidget(cell(row.refreshCount ? QString::number(*row.refreshCount) : kDash, table, true), line, 4);
        QPushButton* signOutButton = widgets::makeButton(widgets::catalogText(QStringLiteral("sessions.signOut")),
                                                         widgets::ButtonVariant::Default, table);
        signOutButton->setObjectName(QStringLiteral("signOutSession"));
        // This property is what signOutButton searches for.
        signOutButton->setProperty("sid", row.sid);
        // The sid is copied into the lambda because m_rows, and with it this row, is replaced on
        // the next render.
        const QString sid = row.sid;
        connect(signOutButton, &QPushButton::clicked, this, [this, sid] { signOut(sid); });
        grid->addWidget(signOutButton, line, 5, Qt::AlignRight);
        m_rowButtons << signOutButton;
        ++line;
    }
    // The device column takes the spare width.
    grid->setColumnStretch(0, 1);
    return table;
}

// Keeps the flag and the buttons' enabled state together; render calls it so that new buttons
// follow the flag.
void SessionsCard::setSigningOut(bool busy)
{
    m_signingOut = busy;
    for (QPushButton* button : std::as_const(m_rowButtons))
        button->setEnabled(!busy);
}

void SessionsCard::signOut(const QString& sid)
{
    // A second click while a sign-out is pending is ignored.
    if (m_signingOut)
        return;
    const auto row =
        std::find_if(m_rows.cbegin(), m_rows.cend(), [&](const SessionRow& each) { return each.sid == sid; });
    // A sid that is not among the current rows does nothing and leaves the buttons enabled.
    if (row == m_rows.cend())
        return;
    setSigningOut(true);
    // The callbacks reach services through this reference; the delete callback touches the card
    // only after the liveness check.
    frame::FrameServices& services = m_services;
    // A weak copy of the card's flag, which expires once the card and its shared_ptr are
    // destroyed.
    std::weak_ptr<bool> alive = m_alive;
    // Signing out this device ignores the result and always goes to the sign-in page.
    if (row->current) {
        services.session.signOut([&services](const std::optional<net::RequestError>&) {
            services.router.navigate(frame::routes::kLogin, true);
        });
        return;
    }
    // The sid is percent-encoded as a single path segment; e.g. "a/b" becomes
    // "/me/sessions/a%2Fb".
    const QString path = QStringLiteral("/me/sessions/") + QString::fromLatin1(QUrl::toPercentEncoding(sid));
    services.client.del(path, std::nullopt, [this, alive, &services, sid](const net::RequestResult& result) {
        if (!result.ok()) {
            // The toast comes before the liveness check, so the outcome is reported even if the
            // card is gone.
            services.toasts.show(net::errorText(*result.error), widgets::ToastKind::Error);
        } else {
            services.toasts.show(i18n::text(QStringLiteral("sessions.signedOut")));
        }
        if (!alive.lock())
            return;
        // Cleared before setData, so that any render the new data brings builds enabled buttons.
        m_signingOut = false;
        if (result.ok()) {
            // Only that row goes; the list is not loaded again.
            QJsonArray kept;
            const QJsonValue data = m_loader->data();
            // The answer may be a plain list or an object with items; both are read, and the data
            // written back is always a plain list.
            const QJsonArray items = data.isArray() ? data.toArray() : data.toObject().value("items").toArray();
            for (const QJsonValue& item : items) {
                if (item.toObject().value("sid").toString() != sid)
                    kept.append(item);
            }
            // Writes back only the kept items, that is, every session except the signed-out sid.
            m_loader->setData(kept);
        }
        // Re-enables whatever row buttons exist at this point.
        setSigningOut(false);
    });
}

widgets::ConfirmDialog* SessionsCard::askToSignOutEverywhere()
{
    // Parented to the card's top-level window rather than to the card.
    auto* dialog = new widgets::ConfirmDialog(window(), widgets::ButtonVariant::Danger);
    dialog->setObjectName(QStringLiteral("signOutAllDialog"));
    dialog->setTitle(widgets::catalogText(QStringLiteral("account.signOutAll.title")));
    dialog->setText(widgets::catalogText(QStringLiteral("account.signOutAll.text")));
    dialog->setConfirmLabel(widgets::catalogText(QStringLiteral("account.signOutAll.confirm")));
    frame::FrameServices& services = m_services;
    // The handler's context is the dialog, and it captures services rather than the card.
    connect(dialog, &widgets::ConfirmDialog::confirmed, dialog, [dialog, &services] {
        dialog->setBusy(true);
        // Closing the dialog deletes it later, so the callback checks this guard before closing
        // it.
        QPointer<widgets::ConfirmDialog> open(dialog);
        services.session.signOutEverywhere([open, &services](const std::optional<net::RequestError>& error) {
            if (error)
                services.toasts.show(net::errorText(*error), widgets::ToastKind::Error);
            if (open)
                open->closeDialog();
            // Sign-in follows whether or not the request failed; a failure also shows its error as
            // a toast.
            services.router.navigate(frame::routes::kLogin, true);
        });
    });
    // Each dialog deletes itself once closed, so repeated opens do not pile up dialogs.
    connect(dialog, &widgets::Dialog::closed, dialog, &QObject::deleteLater);
    dialog->open();
    // Returned so the caller can reach the open dialog.
    return dialog;
}

} // namespace talvo::account
