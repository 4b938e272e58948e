/*
 * Builds the admin users list and routes a user id to the detail section instead. The constructor
 * lays out one card with a total label, a search box, five selectors, a page state, an error box
 * and a pager, then starts the plans loader and the first page. Search edits pass through a timer
 * and selector changes go straight to applyFilters. applyFilters copies the widgets into m_applied
 * only when something changed, empties the cursor stack and fetches. fetch asks m_requests for the
 * page of m_applied at the current cursor; render turns m_page into a fresh UsersTable and
 * connects its signals to the dialogs and row requests, which fetch again once they finish.
 * m_alive, shared as a weak_ptr, lets timer and reply callbacks skip their work once the section
 * is gone.
 */
#include "ui/admin/UsersSection.h"

#include "ui/admin/AdminLog.h"
#include "ui/admin/AdminStyle.h"
#include "ui/admin/FormDialog.h"
#include "ui/admin/UserDetailSection.h"
#include "ui/admin/UserLimitsDialog.h"
#include "ui/admin/UserSubscriptionDialog.h"
#include "ui/admin/UsersPlansCard.h"
#include "ui/admin/UsersTable.h"
#include "ui/admin/UsersWidgets.h"
#include "ui/frame/ExternalLinks.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/Numbers.h"
#include "ui/net/ErrorText.h"
#include "ui/net/ResourceLoader.h"
#include "ui/net/ServiceClient.h"
#include "ui/widgets/ErrorBox.h"
#include "ui/widgets/LabelledField.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/StateBox.h"
#include "ui/widgets/Toasts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace talvo::admin {

// An empty id gives the list; any other id, even one no user has, gives the detail section for it.
QWidget* makeUsersSection(frame::FrameServices& services, const QString& userId, QWidget* parent)
{
    if (userId.isEmpty())
        return new UsersSection(services, parent);
    return new UserDetailSection(services, userId, parent);
}

// m_requests is built from m_state and m_pageError, which the header declares before it, so both
// already exist here; reordering those members would hand it pointers that are not yet set.
UsersSection::UsersSection(frame::FrameServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_plans(new net::ResourceLoader(services.client, this))
    , m_total(new QLabel)
    , m_search(new QLineEdit)
    , m_role(new QComboBox)
    , m_blocked(new QComboBox)
    , m_plan(new QComboBox)
    , m_sort(new QComboBox)
    , m_order(new QComboBox)
    , m_state(new widgets::PageState(services.countdown, services.network))
    , m_pageError(new widgets::ErrorBox(services.countdown, services.network))
    , m_requests(services.client, m_state, m_pageError, [this] { refreshHead(); })
    , m_pager(new Pager)
{
    setObjectName(QStringLiteral("usersSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(widgets::metrics::kSpace16Px);
    const AdminCard card = makeCard(QStringLiteral("adminUsers.title"), this);
    layout->addWidget(card.frame);

    m_total->setParent(card.frame);
    m_total->setObjectName(QStringLiteral("usersTotal"));
    m_total->setProperty("tone", QStringLiteral("secondary"));
    // Index 1 puts the total right after the first item already in the card's head.
    card.head->insertWidget(1, m_total);
    m_search->setParent(card.frame);
    m_search->setObjectName(QStringLiteral("usersSearch"));
    m_search->setFixedWidth(kSearchWidthPx);
    m_search->setClearButtonEnabled(true);
    widgets::bindText(m_search, widgets::catalogText(QStringLiteral("adminUsers.searchPlaceholder")),
                      [this](const QString& text) { m_search->setPlaceholderText(text); });
    widgets::bindText(m_search, widgets::catalogText(QStringLiteral("adminUsers.searchName")),
                      [this](const QString& text) { m_search->setAccessibleName(text); });
    card.head->addWidget(m_search);
    // Keystrokes go through searchEdited's timer, not straight to applyFilters, so typing a word
    // sends one request rather than one per letter.
    connect(m_search, &QLineEdit::textChanged, this, &UsersSection::searchEdited);

    // Each choice pairs a catalog key with the value sent; the empty value is "all", matching
    // UsersFilters, where an empty field means no filter.
    setChoices(m_role, {{QStringLiteral("adminUsers.roleAll"), {}},
                        {QStringLiteral("adminUsers.roleUser"), QStringLiteral("user")},
                        {QStringLiteral("adminUsers.roleAdmin"), QStringLiteral("admin")}});
    setChoices(m_blocked, {{QStringLiteral("adminUsers.blockedAll"), {}},
                           {QStringLiteral("adminUsers.blockedOnly"), QStringLiteral("true")},
                           {QStringLiteral("adminUsers.blockedNot"), QStringLiteral("false")}});
    // Before the plans loader has data this leaves only the "all" choice; the connection to the
    // loader's changed signal below fills in the plans later.
    refreshPlanChoices();
    setChoices(m_sort, {{QStringLiteral("adminUsers.sortCreated"), QStringLiteral("created_at")},
                        {QStringLiteral("adminUsers.sortLogin"), QStringLiteral("last_login_at")}});
    setChoices(m_order, {{QStringLiteral("adminUsers.orderDesc"), QStringLiteral("desc")},
                         {QStringLiteral("adminUsers.orderAsc"), QStringLiteral("asc")}});
    auto* filterRow = new QWidget(card.frame);
    filterRow->setObjectName(QStringLiteral("usersFilters"));
    auto* grid = new QGridLayout(filterRow);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(widgets::metrics::kSpace12Px);
    // Each selector gets an object name, a labelled field in row 0 of its own equally stretched
    // column, and a connection that applies the filters on every index change, with no delay.
    const struct {
        QComboBox* box;
        const char* name;
        const char* label;
    } selectors[] = {{m_role, "roleFilter", "adminUsers.role"},
                     {m_blocked, "blockedFilter", "adminUsers.blocked"},
                     {m_plan, "planFilter", "adminUsers.plan"},
                     {m_sort, "sortFilter", "adminUsers.sort"},
                     {m_order, "orderFilter", "adminUsers.order"}};
    int column = 0;
    for (const auto& each : selectors) {
        each.box->setObjectName(QString::fromLatin1(each.name));
        grid->addWidget(
            new widgets::LabelledField(widgets::catalogText(QString::fromLatin1(each.label)), each.box, filterRow), 0,
            column);
        grid->setColumnStretch(column++, 1);
        connect(each.box, &QComboBox::currentIndexChanged, this, &UsersSection::applyFilters);
    }
    card.layout->addWidget(filterRow);

    m_state->setParent(card.frame);
    m_state->setSkeletonLines(kSkeletonLines);
    // The empty text is worked out when shown and comes from m_applied, so it describes the
    // filters of the page on screen, not what is half typed.
    m_state->setEmptyText([this] { return usersEmptyText(m_applied); });
    m_state->setRetryAction([this] { fetch(); });
    card.layout->addWidget(m_state);
    m_pageError->setParent(card.frame);
    m_pageError->setObjectName(QStringLiteral("pageError"));
    m_pageError->setRetryAction([this] { fetch(); });
    m_pageError->hide();
    card.layout->addWidget(m_pageError);
    m_pager->setParent(card.frame);
    card.layout->addWidget(m_pager);
    // Next is ignored without a cursor or while a request runs; pushing before fetching makes the
    // stack's top the cursor of the page being asked for.
    connect(m_pager, &Pager::nextRequested, this, [this] {
        if (!m_page.nextCursor || m_requests.loading())
            return;
        m_cursors.push(*m_page.nextCursor);
        fetch();
    });
    // Depth 0 is the first page, so Previous does nothing there; popping then fetching reloads the
    // page before.
    connect(m_pager, &Pager::previousRequested, this, [this] {
        if (m_cursors.depth() == 0 || m_requests.loading())
            return;
        m_cursors.pop();
        fetch();
    });

    // The plans card, the plan selector and the subscription dialog all read the same loader, so
    // the plans are fetched once.
    auto* plansCard = new UsersPlansCard(services, m_plans, this);
    layout->addWidget(plansCard);
    connect(m_plans, &net::ResourceLoader::changed, this, &UsersSection::refreshPlanChoices);
    // The head is translated again straight away, but the table is rebuilt only once a page has
    // arrived; before that, render would show the empty state in place of the loading one.
    widgets::onLocaleChange(this, [this] {
        refreshHead();
        if (m_requests.hasPage())
            render();
    });
    m_plans->setRequest(QStringLiteral("/admin/plans"));
    m_plans->start();
    fetch();
}

// Cancelling the pending timer stops a late applyFilters; the timer's callback also checks
// m_alive, which dies with the section.
UsersSection::~UsersSection()
{
    m_services.timers.cancel(m_debounce);
}

// The plan choices are "all", with an empty value, followed by each plan's name with its code as
// the value.
void UsersSection::refreshPlanChoices()
{
    QList<std::pair<QString, QString>> plans;
    if (m_plans && m_plans->hasData())
        for (const AdminPlan& plan : adminPlansFromJson(m_plans->data()))
            plans.append({plan.plan.name, plan.plan.code});
    setChoices(m_plan, {{QStringLiteral("adminUsers.planAll"), {}}}, plans);
}

// Each keystroke drops the previous timer and starts a 300 ms one: typing "a" at 0 ms and "b" at
// 100 ms applies the filters once, at 400 ms.
void UsersSection::searchEdited()
{
    m_services.timers.cancel(m_debounce);
    std::weak_ptr<bool> alive = m_alive;
    m_debounce = m_services.timers.once(kSearchDelayMs, [this, alive] {
        if (alive.lock())
            applyFilters();
    });
}

void UsersSection::applyFilters()
{
    // A selector change also reads the search text as it stands, so the pending search timer is no
    // longer needed.
    m_services.timers.cancel(m_debounce);
    m_debounce = 0;
    UsersFilters next{m_search->text(),      currentChoice(m_role), currentChoice(m_blocked),
                      currentChoice(m_plan), currentChoice(m_sort), currentChoice(m_order)};
    // Search texts are compared trimmed, as usersQuery trims them: "bob " after "bob" sends no
    // request. Repeated signals with unchanged values stop here too.
    if (next.search.trimmed() == m_applied.search.trimmed() && next.role == m_applied.role &&
        next.blocked == m_applied.blocked && next.plan == m_applied.plan && next.sort == m_applied.sort &&
        next.order == m_applied.order)
        return;
    m_applied = next;
    // New filters start again from the first page, since the old cursors belong to another result
    // set.
    m_cursors.reset();
    fetch();
}

void UsersSection::fetch()
{
    // The query comes from m_applied, not from the widgets, so a page always matches the filters
    // the empty text and pager describe.
    m_requests.get(QStringLiteral("/admin/users"), usersQuery(m_applied, m_cursors.current()),
                   [this](const QJsonValue& body) {
                       m_page = usersPageFromJson(body);
                       render();
                   });
}

// Each call builds a whole new table from m_page, handing it the current time for the override
// states and m_creatingId for the Stripe buttons.
void UsersSection::render()
{
    refreshHead();
    if (m_page.users.isEmpty()) {
        m_state->showEmpty();
        return;
    }
    auto* table = new UsersTable(m_page.users, m_services.timers.nowMs(), m_creatingId);
    connect(table, &UsersTable::detailsRequested, this,
            [this](const QString& id) { m_services.router.navigate(QStringLiteral("/admin/users/") + pathPart(id)); });
    connect(table, &UsersTable::limitsRequested, this, [this](const UserRow& user) {
        // The dialog connections use this as their context, so Qt drops them when the section is
        // destroyed and a late dialog signal triggers no fetch.
        connect(openUserLimitsDialog(m_services, window(), user), &UserLimitsDialog::changed, this,
                [this] { fetch(); });
    });
    connect(table, &UsersTable::subscriptionRequested, this, [this](const UserRow& user) {
        connect(openUserSubscriptionDialog(m_services, window(), user, m_plans), &FormDialog::saved, this,
                [this] { fetch(); });
    });
    connect(table, &UsersTable::blockRequested, this, &UsersSection::askToBlock);
    connect(table, &UsersTable::unblockRequested, this, &UsersSection::unblock);
    connect(table, &UsersTable::stripeCreateRequested, this, &UsersSection::createStripeCustomer);
    connect(table, &UsersTable::stripeOpenRequested, this, [this](const QString& url) {
        // Only URLs that isStripePageUrl accepts (https with a host) are opened; any other link
        // text is ignored.
        if (isStripePageUrl(url))
            m_services.links.openExternal(url);
    });
    m_state->setContent(sidewaysScroll(table));
    m_state->showContent();
}

void UsersSection::refreshHead()
{
    // The total is hidden until the first page arrives, so no zero shows while loading.
    m_total->setVisible(m_requests.hasPage());
    if (m_requests.hasPage())
        m_total->setText(i18n::plural(QStringLiteral("adminUsers.total"), static_cast<double>(m_page.total),
                                      {{"n", i18n::localNumber(static_cast<double>(m_page.total), 0)}}));
    const bool shown = m_requests.hasPage() && !m_page.users.isEmpty();
    m_pager->setVisible(shown);
    if (!shown)
        return;
    // The range is built from the page's real size: with a first row of 51 and 50 users, it ends
    // at 100.
    const int from = m_cursors.firstRow(kUsersPageSize);
    const int to = from + static_cast<int>(m_page.users.size()) - 1;
    m_pager->setRange(pageRangeText(from, to, m_page.total));
    // Previous is enabled below the first page and Next only when the server sent a cursor;
    // loading is passed on as well.
    m_pager->setState(m_cursors.depth() > 0, m_page.nextCursor.has_value(), m_requests.loading());
}

void UsersSection::askToBlock(const UserRow& user)
{
    std::weak_ptr<bool> alive = m_alive;
    // The email is copied so the title and done message do not depend on the row after the table
    // is rebuilt.
    const QString email = user.email;
    askAndRun(
        m_services, window(),
        {QStringLiteral("blockUserDialog"),
         widgets::catalogText(QStringLiteral("adminUsers.blockTitle"), {{"email", email}}),
         widgets::catalogText(QStringLiteral("adminUsers.blockText")),
         widgets::catalogText(QStringLiteral("adminUsers.blockConfirm")), widgets::ButtonVariant::Danger,
         [this, id = user.id](auto done) { m_services.client.post(userPath(id, QStringLiteral("/block")), {}, done); },
         [email](const net::RequestResult&) {
             return i18n::text(QStringLiteral("adminUsers.blockDone"), {{"email", email}});
         },
         [this, alive] {
             // The reload runs only while the section still exists, since the request may finish
             // after it is gone.
             if (alive.lock())
                 fetch();
         }});
}

void UsersSection::unblock(const UserRow& user)
{
    std::weak_ptr<bool> alive = m_alive;
    // The toasts are shown through this reference, not through members, so only the reload below
    // needs the alive check.
    frame::FrameServices& services = m_services;
    m_services.client.post(
        userPath(user.id, QStringLiteral("/unblock")), {},
        [this, &services, alive, email = user.email](const net::RequestResult& result) {
            if (!result.ok()) {
                services.toasts.show(net::errorText(*result.error), widgets::ToastKind::Error);
                return;
            }
            services.toasts.show(i18n::text(QStringLiteral("adminUsers.unblockDone"), {{"email", email}}));
            if (alive.lock())
                fetch();
        });
}

// Only one Stripe customer is created at a time: m_creatingId is set and the table rebuilt, which
// marks that row as creating and disables every create button.
void UsersSection::createStripeCustomer(const UserRow& user)
{
    if (!m_creatingId.isEmpty())
        return;
    m_creatingId = user.id;
    render();
    std::weak_ptr<bool> alive = m_alive;
    m_services.client.post(userPath(user.id, QStringLiteral("/stripe-customer")), {},
                           [this, alive, email = user.email](const net::RequestResult& result) {
                               // After the section is gone nothing here may touch members, so the
                               // reply is dropped, its toast included.
                               if (!alive.lock())
                                   return;
                               m_creatingId.clear();
                               if (!result.ok()) {
                                   m_services.toasts.show(net::errorText(*result.error), widgets::ToastKind::Error);
                                   // On failure the table is rebuilt so the buttons come back; on
                                   // success the reload rebuilds it with the new customer id.
                                   render();
                                   return;
                               }
                               const QString id = result.value.toObject().value("customer_id").toString();
                               m_services.toasts.show(i18n::text(QStringLiteral("adminUsers.stripeCustomerMade"),
                                                                 {{"id", id}, {"email", email}}));
                               fetch();
                           });
}

} // namespace talvo::admin
