/*
 * Builds the users grid, one row of eight cells per user, with a header row from catalog keys and
 * the last column stretching. Each cell comes from a member helper that decides what the user's
 * data shows: links, badges, muted text or buttons. The table never sends requests itself; clicks
 * only emit signals carrying the user or id, and the owner decides what follows. creatingId comes
 * in from the owner and marks the one row whose Stripe customer is being created.
 */
#include "ui/admin/UsersTable.h"

#include "ui/admin/AdminFormat.h"
#include "ui/admin/UsersRules.h"
#include "ui/admin/UsersWidgets.h"
#include "ui/i18n/Localisation.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/DesignTokens.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace talvo::admin {

namespace {

QHBoxLayout* rowOf(QWidget* holder)
{
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(widgets::metrics::kSpace4Px);
    return row;
}

// Both the target and the text are HTML-escaped before going into the anchor, so an email holding
// "<" or "&" shows as typed; linkActivated then gives back the target, not the shown text.
QLabel* linkLabel(const QString& text, const QString& target, QWidget* parent, bool mono = false)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), text.toHtmlEscaped()));
    if (mono)
        label->setProperty("mono", true);
    return label;
}

QPushButton* ghost(const QString& key, const QString& name, QWidget* parent)
{
    QPushButton* button = widgets::makeButton(widgets::catalogText(key), widgets::ButtonVariant::Ghost, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

// The eighth header is empty because the last column holds the action buttons.
UsersTable::UsersTable(const QList<UserRow>& users, qint64 nowMs, const QString& creatingId, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("usersTable"));
    QGridLayout* grid =
        makeTableGrid(this, {QStringLiteral("adminUsers.colEmail"), QStringLiteral("adminUsers.colStatus"),
                             QStringLiteral("adminUsers.colSubs"), QStringLiteral("adminUsers.colLimits"),
                             QStringLiteral("adminUsers.colStripe"), QStringLiteral("adminUsers.colCreated"),
                             QStringLiteral("adminUsers.colLastLogin"), QString()});
    int row = 1;
    for (const UserRow& user : users) {
        // addRowRule takes the current row and hands back the one the cells go on; the ++row below
        // then moves past it.
        row = addRowRule(grid, row, kColumns);
        grid->addWidget(emailCell(user), row, 0, Qt::AlignVCenter);
        grid->addWidget(makeBadgeLabel(i18n::text(statusKey(user.status)), this, statusTone(user.status)), row, 1,
                        Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(subscriptionsCell(user), row, 2, Qt::AlignVCenter);
        grid->addWidget(limitsCell(user, nowMs), row, 3, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(stripeCell(user, creatingId), row, 4, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(makeCell(timeText(user.createdAtMs), this, true, QStringLiteral("secondary")), row, 5);
        grid->addWidget(makeCell(timeText(user.lastLoginAtMs), this, true, QStringLiteral("secondary")), row, 6);
        grid->addWidget(actionsCell(user), row, 7, Qt::AlignLeft | Qt::AlignVCenter);
        ++row;
    }
    // Only the action column stretches, so the data columns keep their natural widths and spare
    // width collects at the right.
    grid->setColumnStretch(7, 1);
}

QWidget* UsersTable::emailCell(const UserRow& user)
{
    auto* holder = new QWidget(this);
    QHBoxLayout* line = rowOf(holder);
    // The link's target is the user id, so clicking the email emits detailsRequested with the id,
    // like the Details button.
    QLabel* email = linkLabel(user.email, user.id, holder);
    email->setObjectName(QStringLiteral("userLink"));
    connect(email, &QLabel::linkActivated, this, [this](const QString& id) { emit detailsRequested(id); });
    line->addWidget(email);
    if (user.isAdmin())
        line->addWidget(makeBadgeLabel(i18n::text(QStringLiteral("adminUsers.adminBadge")), holder));
    line->addStretch(1);
    return holder;
}

QWidget* UsersTable::subscriptionsCell(const UserRow& user)
{
    // Users without subscriptions show a muted "none" in place of an empty column.
    if (user.subscriptions.isEmpty())
        return makeCell(i18n::text(QStringLiteral("adminUsers.none")), this, false, QStringLiteral("muted"));
    // One badge a line keeps the column narrow.
    auto* holder = new QWidget(this);
    auto* lines = new QVBoxLayout(holder);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(widgets::metrics::kSpace2Px);
    for (const UserSubscription& subscription : user.subscriptions) {
        QLabel* badge = makeBadgeLabel(subscriptionBadgeText(subscription), holder);
        badge->setToolTip(subscriptionTooltip(subscription));
        lines->addWidget(badge, 0, Qt::AlignLeft);
    }
    return holder;
}

QWidget* UsersTable::limitsCell(const UserRow& user, qint64 nowMs)
{
    // The Custom and Expired branches dereference the override, relying on None being the state
    // whenever there is no override.
    switch (listOverrideState(user.limitsOverride, nowMs)) {
    case OverrideState::None:
        return makeCell(i18n::text(QStringLiteral("adminUsers.limitsPlan")), this, false, QStringLiteral("muted"));
    case OverrideState::InEffect: {
        QLabel* badge = makeBadgeLabel(i18n::text(QStringLiteral("adminUsers.limitsCustom")), this);
        badge->setToolTip(overrideTooltip(*user.limitsOverride));
        return badge;
    }
    case OverrideState::Expired: {
        QLabel* text =
            makeCell(i18n::text(QStringLiteral("adminUsers.limitsExpired")), this, false, QStringLiteral("muted"));
        text->setToolTip(overrideTooltip(*user.limitsOverride));
        return text;
    }
    }
    // Reached only for a value outside the three states.
    return nullptr;
}

QWidget* UsersTable::stripeCell(const UserRow& user, const QString& creatingId)
{
    // A user with a customer id always gets the link; without a URL the target is empty and the
    // owner's URL check ignores the click.
    if (user.stripeCustomerId) {
        QLabel* link = linkLabel(*user.stripeCustomerId, user.stripeCustomerUrl.value_or(QString()), this, true);
        link->setObjectName(QStringLiteral("stripeLink"));
        link->setToolTip(i18n::text(QStringLiteral("adminUsers.stripeTitle")));
        connect(link, &QLabel::linkActivated, this, [this](const QString& url) { emit stripeOpenRequested(url); });
        return link;
    }
    // A deleted user without a customer gets no create button.
    if (user.isDeleted())
        return makeCell(i18n::text(QStringLiteral("adminUsers.none")), this, false, QStringLiteral("muted"));
    // Only the row being created shows the creating label, but every create button is disabled
    // while any creation runs, so a second one cannot start.
    const bool creating = !creatingId.isEmpty() && creatingId == user.id;
    QPushButton* create =
        widgets::makeButton(widgets::catalogText(creating ? QStringLiteral("adminUsers.stripeCreating")
                                                          : QStringLiteral("adminUsers.stripeCreate")),
                            widgets::ButtonVariant::Default, this);
    create->setObjectName(QStringLiteral("createStripe"));
    create->setProperty("userId", user.id);
    create->setToolTip(i18n::text(QStringLiteral("adminUsers.stripeCreateTitle")));
    create->setEnabled(creatingId.isEmpty());
    connect(create, &QPushButton::clicked, this, [this, user] { emit stripeCreateRequested(user); });
    return create;
}

// Details, limits and subscription show for every user. Unblock shows for blocked users, deleted
// ones included, since that check comes first; block shows only for users neither blocked nor
// deleted.
QWidget* UsersTable::actionsCell(const UserRow& user)
{
    auto* holder = new QWidget(this);
    QHBoxLayout* line = rowOf(holder);
    QPushButton* details = ghost(QStringLiteral("adminUsers.details"), QStringLiteral("userDetails"), holder);
    connect(details, &QPushButton::clicked, this, [this, id = user.id] { emit detailsRequested(id); });
    QPushButton* limits = ghost(QStringLiteral("adminUsers.limits"), QStringLiteral("userLimits"), holder);
    connect(limits, &QPushButton::clicked, this, [this, user] { emit limitsRequested(user); });
    QPushButton* subscription =
        ghost(QStringLiteral("adminUsers.subscription"), QStringLiteral("userSubscription"), holder);
    connect(subscription, &QPushButton::clicked, this, [this, user] { emit subscriptionRequested(user); });
    line->addWidget(details);
    line->addWidget(limits);
    line->addWidget(subscription);
    if (user.isBlocked()) {
        QPushButton* unblock = ghost(QStringLiteral("adminUsers.unblock"), QStringLiteral("userUnblock"), holder);
        connect(unblock, &QPushButton::clicked, this, [this, user] { emit unblockRequested(user); });
        line->addWidget(unblock);
    } else if (!user.isDeleted()) {
        QPushButton* block = ghost(QStringLiteral("adminUsers.block"), QStringLiteral("userBlock"), holder);
        connect(block, &QPushButton::clicked, this, [this, user] { emit blockRequested(user); });
        line->addWidget(block);
    }
    // Every button in the row carries the user's id as a property, so each can be found by id
    // without knowing its row.
    for (int i = 0; i < line->count(); ++i)
        if (QWidget* button = line->itemAt(i)->widget())
            button->setProperty("userId", user.id);
    return holder;
}

} // namespace talvo::admin
