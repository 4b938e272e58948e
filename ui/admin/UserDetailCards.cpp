// The cards of one user's detail: profile, subscriptions, wallet-token link, sessions, API keys
// and the account actions.

#include "ui/admin/AdminFormat.h"
#include "ui/admin/AdminStyle.h"
#include "ui/admin/UserDetailSection.h"
#include "ui/admin/UsersRules.h"
#include "ui/admin/UsersWidgets.h"
#include "ui/core/Timers.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/Numbers.h"
#include "ui/linking/SafeLinks.h"
#include "ui/linking/TelegramRecords.h"
#include "ui/linking/VesperInput.h"
#include "ui/widgets/Buttons.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::admin {

namespace {

// Style name passed as the last makeCell argument for dimmer cells; shared by the info-row labels
// and every timestamp column below.
const QString kSecondary = QStringLiteral("secondary");

// Both the URL and the text are HTML-escaped before they go into the anchor, so quotes or angle
// brackets in either cannot break the markup. The label leaves QLabel's openExternalLinks at its
// default of false, so a click only emits linkActivated. Callers connect that signal and check the
// URL before opening it. When mono is true (the default), the "mono" property is set for styling.
QLabel* linkCell(const QString& text, const QString& url, QWidget* parent, bool mono = true)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), text.toHtmlEscaped()));
    if (mono)
        label->setProperty("mono", true);
    return label;
}

// Appends a label/value pair as a new row at the grid's current row count, so each call lands
// below the previous one. The label is parented to the grid's widget. Both cells are top-aligned,
// so a label stays level with the first line of a word-wrapped value such as the Telegram text or
// the override note.
void addInfoRow(QGridLayout* grid, const QString& labelKey, QWidget* value)
{
    const int row = grid->rowCount();
    auto* label = makeCell(i18n::text(labelKey), grid->parentWidget(), false, kSecondary);
    grid->addWidget(label, row, 0, Qt::AlignTop);
    grid->addWidget(value, row, 1, Qt::AlignTop);
}

// With no status the text is the "none" message. Otherwise it is the linked status and time,
// followed by " · name: status" for each channel. The name comes from the catalog when
// channelNameKey yields a key; otherwise the raw channel string is used. For example, status
// "active" with one channel "x" (no key) in state "ok" ends in " · x: ok".
QString telegramText(const TelegramLink& telegram)
{
    if (!telegram.status)
        return i18n::text(QStringLiteral("adminUser.telegramNone"));
    QString text = i18n::text(QStringLiteral("adminUser.telegramLinked"),
                              {{"status", *telegram.status}, {"time", timeText(telegram.linkedAtMs)}});
    for (const TelegramChannelRow& channel : telegram.channels) {
        const QString key = linking::channelNameKey(channel.channel);
        text += QStringLiteral(" · ") + (key.isEmpty() ? channel.channel : i18n::text(key)) + QStringLiteral(": ") +
                channel.status;
    }
    return text;
}

// Only the three known reasons get their own text. Any other value falls through to the generic
// "ended" key, and so does an empty optional, which compares unequal to every string.
QString endReasonKey(const std::optional<QString>& reason)
{
    if (reason == u"lost")
        return QStringLiteral("adminUser.endedLost");
    if (reason == u"unlinked")
        return QStringLiteral("adminUser.endedUnlinked");
    if (reason == u"admin")
        return QStringLiteral("adminUser.endedAdmin");
    return QStringLiteral("adminUser.ended");
}

// Muted, non-mono cell used for a card's empty state. It is given an object name so the message
// can be found by name.
QLabel* plainNote(const QString& key, QWidget* parent, const QString& name)
{
    QLabel* label = makeCell(i18n::text(key), parent, false, QStringLiteral("muted"));
    label->setObjectName(name);
    return label;
}

} // namespace

// The card gets an empty title, and its first line holds the email followed by badges. Below the
// "profile" heading comes a two-column grid of fixed info rows. The Stripe row and the override
// note vary with the data.
void UserDetailSection::addProfileCard(const UserDetail& detail)
{
    const UserRow& user = detail.user;
    const AdminCard made = card(QString());
    auto* top = new QHBoxLayout;
    top->setSpacing(widgets::metrics::kSpace8Px);
    QLabel* email = makeCell(user.email, made.frame, true);
    email->setObjectName(QStringLiteral("userEmail"));
    top->addWidget(email);
    top->addWidget(makeBadgeLabel(i18n::text(statusKey(user.status)), made.frame, statusTone(user.status)));
    // Only admins get the extra badge, and it is given no tone argument.
    if (user.isAdmin())
        top->addWidget(makeBadgeLabel(i18n::text(QStringLiteral("adminUsers.adminBadge")), made.frame));
    // The stretch pushes the email and badges to the left edge.
    top->addStretch(1);
    made.layout->addLayout(top);
    made.layout->addWidget(makeColumnHead(QStringLiteral("adminUser.profile"), made.frame));
    auto* list = new QWidget(made.frame);
    list->setObjectName(QStringLiteral("profileList"));
    auto* grid = new QGridLayout(list);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(widgets::metrics::kSpace16Px);
    grid->setVerticalSpacing(widgets::metrics::kSpace6Px);
    addInfoRow(grid, QStringLiteral("adminUser.userId"), makeCell(user.id, list, true));
    addInfoRow(grid, QStringLiteral("adminUser.language"), makeCell(user.locale, list));
    addInfoRow(grid, QStringLiteral("adminUser.registered"), makeCell(timeText(user.createdAtMs), list, true));
    addInfoRow(grid, QStringLiteral("adminUser.lastLogin"), makeCell(timeText(user.lastLoginAtMs), list, true));
    // Only whether an authenticator is set is shown, not its details.
    QLabel* authenticator = makeCell(
        i18n::text(detail.authenticator ? QStringLiteral("adminUser.authSet") : QStringLiteral("adminUser.authNone")),
        list);
    authenticator->setObjectName(QStringLiteral("authenticatorState"));
    addInfoRow(grid, QStringLiteral("adminUser.authenticator"), authenticator);
    QLabel* telegram = makeCell(telegramText(detail.telegram), list);
    telegram->setWordWrap(true);
    addInfoRow(grid, QStringLiteral("adminUser.telegram"), telegram);
    // The customer id is shown as a link whose URL falls back to an empty string when none is
    // known. The click handler opens a URL only when isStripePageUrl accepts it, so a missing or
    // other URL does nothing. Users without a customer id get a muted "none" cell instead.
    if (user.stripeCustomerId) {
        QLabel* stripe = linkCell(*user.stripeCustomerId, user.stripeCustomerUrl.value_or(QString()), list);
        stripe->setObjectName(QStringLiteral("stripeLink"));
        stripe->setToolTip(i18n::text(QStringLiteral("adminUsers.stripeTitle")));
        connect(stripe, &QLabel::linkActivated, this, [this](const QString& url) {
            if (isStripePageUrl(url))
                openExternal(url);
        });
        addInfoRow(grid, QStringLiteral("adminUser.stripe"), stripe);
    } else {
        addInfoRow(grid, QStringLiteral("adminUser.stripe"),
                   makeCell(i18n::text(QStringLiteral("adminUsers.none")), list, false, QStringLiteral("muted")));
    }
    addInfoRow(grid, QStringLiteral("adminUser.webEffective"), makeCell(limitText(detail.effectiveWeb), list));
    addInfoRow(grid, QStringLiteral("adminUser.apiEffective"), makeCell(limitText(detail.effectiveApi), list));
    // The note row appears only when an override exists and its note is not blank after trimming,
    // so a whitespace-only note is hidden.
    if (user.limitsOverride && !user.limitsOverride->note.trimmed().isEmpty()) {
        QLabel* note = makeCell(user.limitsOverride->note, list);
        note->setWordWrap(true);
        addInfoRow(grid, QStringLiteral("adminUser.overrideNote"), note);
    }
    // The value column takes the spare width and the label column stays at its natural size.
    grid->setColumnStretch(1, 1);
    made.layout->addWidget(list);
}

// With no subscriptions the card holds just the empty note and no table.
void UserDetailSection::addSubscriptionsCard(const UserDetail& detail)
{
    const AdminCard made = card(QStringLiteral("adminUser.subscriptions"));
    if (detail.user.subscriptions.isEmpty()) {
        made.layout->addWidget(
            plainNote(QStringLiteral("adminUser.noSubscriptions"), made.frame, QStringLiteral("noSubscriptions")));
        return;
    }
    auto* table = new QWidget(made.frame);
    table->setObjectName(QStringLiteral("subscriptionsTable"));
    QGridLayout* grid =
        makeTableGrid(table, {QStringLiteral("adminUser.colPlan"), QStringLiteral("adminUser.colStatus"),
                              QStringLiteral("adminUser.colSource"), QStringLiteral("adminUser.colEnd")});
    // Rows start at 1. Before each entry, addRowRule receives the current row and the column count
    // (4), and the cells go on the row it returns. The counter then moves past that row.
    int row = 1;
    for (const UserSubscription& subscription : detail.user.subscriptions) {
        row = addRowRule(grid, row, 4);
        grid->addWidget(makeCell(subscription.plan, table, true), row, 0);
        grid->addWidget(makeCell(subscription.status, table), row, 1);
        grid->addWidget(makeCell(subscription.source, table), row, 2);
        grid->addWidget(makeCell(timeText(subscription.currentPeriodEndMs), table, true, kSecondary), row, 3);
        ++row;
    }
    grid->setColumnStretch(3, 1);
    made.layout->addWidget(table);
}

void UserDetailSection::addVesperCard(const UserDetail& detail, const VesperAdminView& vesper)
{
    // Everything shown comes from the vesper view.
    Q_UNUSED(detail);
    const AdminCard made = card(QStringLiteral("adminUser.vesper"));
    // The status badge is inserted at index 2 of the card's head layout rather than appended, so
    // it keeps its place ahead of the end button added after it.
    made.head->insertWidget(2, makeBadgeLabel(i18n::text(vesper.linked() ? QStringLiteral("adminUser.vesperActive")
                                                                         : QStringLiteral("adminUser.vesperNotLinked")),
                                              made.frame, vesper.linked() ? QStringLiteral("good") : QString()));
    // The end action exists only while a link is active, and clicking it asks for confirmation
    // first.
    if (vesper.linked()) {
        QPushButton* end = widgets::makeButton(widgets::catalogText(QStringLiteral("adminUser.vesperEnd")),
                                               widgets::ButtonVariant::Danger, made.frame);
        end->setObjectName(QStringLiteral("endVesper"));
        connect(end, &QPushButton::clicked, this, [this] { askToEndVesperLink(); });
        made.head->addWidget(end);
    }
    const qint64 nowMs = m_services.timers.nowMs();
    // The ban note shows only while the ban ends strictly after the timers' current time. For
    // example, a ban until 1000 shows at now 900 but not at now 1000. An absent ban shows nothing.
    if (vesper.relinkBannedUntilMs && *vesper.relinkBannedUntilMs > nowMs)
        made.layout->addWidget(makeNote(widgets::catalogText(QStringLiteral("adminUser.vesperBan"),
                                                             {{"time", timeText(vesper.relinkBannedUntilMs)}}),
                                        made.frame));
    // This is gated on hasNotice alone, not on whether a notice time is present.
    if (vesper.hasNotice)
        made.layout->addWidget(makeNote(
            widgets::catalogText(QStringLiteral("adminUser.vesperNotice"), {{"time", timeText(vesper.noticeAtMs)}}),
            made.frame));
    // The ban and notice notes are added before this check, so they still show when there is no
    // link history.
    if (vesper.links.isEmpty()) {
        made.layout->addWidget(
            plainNote(QStringLiteral("adminUser.vesperNone"), made.frame, QStringLiteral("noVesper")));
        return;
    }
    auto* table = new QWidget(made.frame);
    table->setObjectName(QStringLiteral("vesperTable"));
    QGridLayout* grid =
        makeTableGrid(table, {QStringLiteral("adminUser.colWallet"), QStringLiteral("adminUser.colState"),
                              QStringLiteral("adminUser.colSignature"), QStringLiteral("adminUser.colPage"),
                              QStringLiteral("adminUser.colLinked"), QStringLiteral("adminUser.colEnded"),
                              QStringLiteral("adminUser.colChecked")});
    int row = 1;
    // Shared by the wallet and signature links. A URL opens only when isEtherscanLink accepts it;
    // any other URL is ignored.
    const auto open = [this](const QString& url) {
        if (linking::isEtherscanLink(url))
            openExternal(url);
    };
    for (const VesperLinkRow& link : vesper.links) {
        row = addRowRule(grid, row, 7);
        // The cell shows the shortened address, and the tooltip carries the full address.
        QLabel* wallet = linkCell(linking::shortAddress(link.address), linking::addressPage(link.address), table);
        wallet->setObjectName(QStringLiteral("walletAddress"));
        wallet->setToolTip(link.address);
        connect(wallet, &QLabel::linkActivated, this, open);
        grid->addWidget(wallet, row, 0);
        // A "linked" state gets the green active badge. Any other state shows the end-reason text
        // instead.
        if (link.state == u"linked")
            grid->addWidget(
                makeBadgeLabel(i18n::text(QStringLiteral("adminUser.vesperActive")), table, QStringLiteral("good")),
                row, 1, Qt::AlignLeft);
        else
            grid->addWidget(makeCell(i18n::text(endReasonKey(link.endReason)), table, false, kSecondary), row, 1);
        // With a verifying signature id the cell links "#id" to its page; without one it shows a
        // dash.
        if (link.verifySigId) {
            QLabel* signature = linkCell(QStringLiteral("#") + QString::number(*link.verifySigId),
                                         linking::signaturePage(*link.verifySigId), table);
            connect(signature, &QLabel::linkActivated, this, open);
            grid->addWidget(signature, row, 2);
        } else {
            grid->addWidget(makeCell(kDash.toString(), table), row, 2);
        }
        grid->addWidget(makeCell(i18n::text(link.pageChecked ? QStringLiteral("adminUser.pageYes")
                                                             : QStringLiteral("adminUser.pageNo")),
                                 table),
                        row, 3);
        grid->addWidget(makeCell(timeText(link.linkedAtMs), table, true, kSecondary), row, 4);
        grid->addWidget(makeCell(timeText(link.endedAtMs), table, true, kSecondary), row, 5);
        grid->addWidget(makeCell(timeText(link.lastCheckedAtMs), table, true, kSecondary), row, 6);
        ++row;
    }
    // The last-checked column takes the spare width.
    grid->setColumnStretch(6, 1);
    made.layout->addWidget(table);
}

void UserDetailSection::addSessionsCard(const UserDetail& detail)
{
    const AdminCard made = card(QStringLiteral("adminUser.sessions"));
    // The end-all button sits in the card head even when there are no sessions, but it is disabled
    // then.
    QPushButton* endAll = widgets::makeButton(widgets::catalogText(QStringLiteral("adminUser.endAll")),
                                              widgets::ButtonVariant::Danger, made.frame);
    endAll->setObjectName(QStringLiteral("endAllSessions"));
    endAll->setEnabled(!detail.sessions.isEmpty());
    connect(endAll, &QPushButton::clicked, this, [this] { askToEndAllSessions(); });
    made.head->addWidget(endAll);
    if (detail.sessions.isEmpty()) {
        made.layout->addWidget(
            plainNote(QStringLiteral("adminUser.noSessions"), made.frame, QStringLiteral("noSessions")));
        return;
    }
    auto* table = new QWidget(made.frame);
    table->setObjectName(QStringLiteral("sessionsTable"));
    QGridLayout* grid =
        makeTableGrid(table, {QStringLiteral("adminUser.colDevice"), QStringLiteral("adminUser.colIp"),
                              QStringLiteral("adminUser.colSignedIn"), QStringLiteral("adminUser.colLastActive"),
                              QStringLiteral("adminUser.colRenewals"), QString()});
    int row = 1;
    for (const account::SessionRow& session : detail.sessions) {
        row = addRowRule(grid, row, 6);
        // The device text is derived from the user agent and client. The raw user agent goes in
        // the tooltip, which is empty when the agent is absent.
        QLabel* device = makeCell(account::deviceText(session.userAgent, session.client), table);
        device->setToolTip(session.userAgent.value_or(QString()));
        grid->addWidget(device, row, 0);
        // The IP column shows a dash when the IP is absent or empty.
        grid->addWidget(makeCell(session.ip && !session.ip->isEmpty() ? *session.ip : kDash.toString(), table, true),
                        row, 1);
        grid->addWidget(makeCell(timeText(session.createdAtMs), table, true, kSecondary), row, 2);
        grid->addWidget(makeCell(timeText(session.lastSeenAtMs), table, true, kSecondary), row, 3);
        // A missing refresh count is shown as 0, formatted with no decimals.
        grid->addWidget(makeCell(i18n::localNumber(session.refreshCount.value_or(0), 0), table, true), row, 4);
        QPushButton* end = widgets::makeButton(widgets::catalogText(QStringLiteral("adminUser.end")),
                                               widgets::ButtonVariant::Ghost, table);
        end->setObjectName(QStringLiteral("endSession"));
        // The session id is stored on the button so a specific row's button can be found.
        end->setProperty("sid", session.sid);
        // The session is captured by copy, so the handler keeps its own row data no matter what
        // happens to detail.
        connect(end, &QPushButton::clicked, this, [this, session] { askToEndSession(session); });
        grid->addWidget(end, row, 5, Qt::AlignRight);
        ++row;
    }
    // The device column takes the spare width.
    grid->setColumnStretch(0, 1);
    made.layout->addWidget(table);
}

void UserDetailSection::addKeysCard(const UserDetail& detail)
{
    const AdminCard made = card(QStringLiteral("adminUser.keys"));
    if (detail.apiKeys.isEmpty()) {
        made.layout->addWidget(plainNote(QStringLiteral("adminUser.noKeys"), made.frame, QStringLiteral("noKeys")));
        return;
    }
    auto* table = new QWidget(made.frame);
    table->setObjectName(QStringLiteral("keysTable"));
    QGridLayout* grid = makeTableGrid(
        table, {QStringLiteral("adminUser.colName"), QStringLiteral("adminUser.colPrefix"),
                QStringLiteral("adminUser.colCreated"), QStringLiteral("adminUser.colLastUsed"),
                QStringLiteral("adminUser.colExpires"), QStringLiteral("adminUser.colRevoked"), QString()});
    // The clock is read once, so every row's status is judged against the same instant.
    const qint64 nowMs = m_services.timers.nowMs();
    int row = 1;
    for (const developer::ApiKey& key : detail.apiKeys) {
        row = addRowRule(grid, row, 7);
        grid->addWidget(makeCell(key.name, table), row, 0);
        grid->addWidget(makeCell(key.prefix, table, true), row, 1);
        grid->addWidget(makeCell(timeText(key.createdAtMs), table, true, kSecondary), row, 2);
        grid->addWidget(makeCell(timeText(key.lastUsedAtMs), table, true, kSecondary), row, 3);
        grid->addWidget(makeCell(timeText(key.expiresAtMs), table, true, kSecondary), row, 4);
        // Revoked keys show their revocation time, and expired keys show a plain badge. Any other
        // status is treated as in use, gets a green badge, and is the only case offered a revoke
        // button in column 6.
        const developer::KeyStatus status = developer::keyStatus(key, nowMs);
        if (status == developer::KeyStatus::Revoked) {
            grid->addWidget(makeCell(timeText(key.revokedAtMs), table, true, kSecondary), row, 5);
        } else if (status == developer::KeyStatus::Expired) {
            grid->addWidget(makeBadgeLabel(i18n::text(QStringLiteral("adminUser.keyExpired")), table), row, 5,
                            Qt::AlignLeft);
        } else {
            grid->addWidget(
                makeBadgeLabel(i18n::text(QStringLiteral("adminUser.keyInUse")), table, QStringLiteral("good")), row, 5,
                Qt::AlignLeft);
            QPushButton* revoke = widgets::makeButton(widgets::catalogText(QStringLiteral("adminUser.revoke")),
                                                      widgets::ButtonVariant::Ghost, table);
            revoke->setObjectName(QStringLiteral("revokeKey"));
            // The key id is stored on the button for lookup, and the key itself is captured by
            // copy for the confirmation.
            revoke->setProperty("keyId", key.id);
            connect(revoke, &QPushButton::clicked, this, [this, key] { askToRevokeKey(key); });
            grid->addWidget(revoke, row, 6, Qt::AlignRight);
        }
        ++row;
    }
    grid->setColumnStretch(0, 1);
    made.layout->addWidget(table);
}

void UserDetailSection::addActionsCard(const UserDetail& detail)
{
    const AdminCard made = card(QStringLiteral("adminUser.actions"));
    // Each action becomes one line: the button followed by its hint note, which takes the
    // remaining width. The card is captured by reference, which works because the lambda is only
    // used inside this method.
    const auto action = [&made](QPushButton* button, const QString& hintKey) {
        auto* line = new QHBoxLayout;
        line->setSpacing(widgets::metrics::kSpace12Px);
        line->addWidget(button);
        line->addWidget(makeNote(widgets::catalogText(hintKey), made.frame), 1);
        made.layout->addLayout(line);
    };
    QPushButton* reset = widgets::makeButton(widgets::catalogText(QStringLiteral("adminUser.resetAuth")),
                                             widgets::ButtonVariant::Danger, made.frame);
    reset->setObjectName(QStringLiteral("resetAuthenticator"));
    // Resetting the authenticator is disabled for deleted users. The export button below stays
    // enabled for every user.
    reset->setEnabled(!detail.user.isDeleted());
    connect(reset, &QPushButton::clicked, this, [this] { askToResetAuthenticator(); });
    action(reset, QStringLiteral("adminUser.resetHint"));
    QPushButton* exportData = widgets::makeButton(widgets::catalogText(QStringLiteral("adminUser.export")),
                                                  widgets::ButtonVariant::Default, made.frame);
    exportData->setObjectName(QStringLiteral("exportUser"));
    connect(exportData, &QPushButton::clicked, this, [this] { askToExport(); });
    action(exportData, QStringLiteral("adminUser.exportHint"));
}

} // namespace talvo::admin
