/*
 * The list page requests and the pager row. PageRequests::get runs one request at a time. A
 * generation counter lets only the newest answer through. A weak copy of the shared m_alive flag
 * drops answers that arrive after the object is gone. m_hasPage decides whether loading and
 * failure take over the whole list or leave the current page in view. Pager only lays out the
 * range label and two buttons, forwards their clicks as signals, and gates the buttons on the
 * state its owner passes in.
 */
#include "ui/admin/AdminPager.h"

#include "ui/admin/AdminLog.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/Numbers.h"
#include "ui/net/ServiceClient.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/ErrorBox.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/StyleSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace talvo::admin {

PageRequests::PageRequests(net::ServiceClient& client, widgets::PageState* state, widgets::ErrorBox* pageError,
                           std::function<void()> loadingChanged)
    : m_client(client)
    , m_state(state)
    , m_pageError(pageError)
    , m_loadingChanged(std::move(loadingChanged))
{
}

void PageRequests::get(const QString& path, net::Query query, std::function<void(const QJsonValue&)> loaded)
{
    // Each call takes a fresh number. If request A gets 1 and request B then gets 2, A's answer
    // finds m_generation at 2 and is ignored, so only B's page is shown.
    const int generation = ++m_generation;
    m_loading = true;
    m_pageError->hide();
    // Only the first page replaces the list with the loading state; once a page is shown it stays
    // visible while the next one loads.
    if (!m_hasPage)
        m_state->showLoading();
    m_loadingChanged();
    // m_alive is owned only by this object, so once the object is destroyed the lock below yields
    // null and the callback returns without touching `this`.
    std::weak_ptr<bool> alive = m_alive;
    m_client.get(path, std::move(query), {},
                 [this, alive, generation, path, loaded = std::move(loaded)](const net::RequestResult& result) {
                     // Both a destroyed owner and a superseded request leave m_loading as it is,
                     // because a newer request has already set it.
                     if (!alive.lock() || generation != m_generation)
                         return;
                     m_loading = false;
                     if (!result.ok()) {
                         qCDebug(lcAdmin) << path << "page failed with status" << result.error->status();
                         // With a page on screen the failure goes to the error box and the page
                         // stays; with no page yet the whole list shows the error state with its
                         // retry.
                         if (m_hasPage) {
                             m_pageError->setError(*result.error);
                             m_pageError->show();
                         } else {
                             m_state->showError(*result.error);
                         }
                         m_loadingChanged();
                         return;
                     }
                     // Set before `loaded` runs, so a caller that checks hasPage() while showing
                     // the page, as AuditSection::refreshPager does, already sees true.
                     m_hasPage = true;
                     loaded(result.value);
                 });
}

QString pageRangeText(int from, int to, qint64 total)
{
    // The total is passed as a double to the same number formatter used for the bounds, with zero
    // decimals.
    return i18n::text(QStringLiteral("adminPage.range"), {{"from", i18n::localNumber(from, 0)},
                                                          {"to", i18n::localNumber(to, 0)},
                                                          {"total", i18n::localNumber(static_cast<double>(total), 0)}});
}

Pager::Pager(QWidget* parent)
    : QWidget(parent)
    , m_range(new QLabel(this))
    , m_previous(widgets::makeButton(widgets::catalogText(QStringLiteral("adminPage.prev")),
                                     widgets::ButtonVariant::Default, this))
    , m_next(widgets::makeButton(widgets::catalogText(QStringLiteral("adminPage.next")),
                                 widgets::ButtonVariant::Default, this))
{
    setObjectName(QStringLiteral("pager"));
    m_range->setObjectName(QStringLiteral("pagerRange"));
    m_range->setProperty("mono", true);
    m_range->setProperty("tone", QStringLiteral("secondary"));
    m_previous->setObjectName(QStringLiteral("pagerPrevious"));
    m_next->setObjectName(QStringLiteral("pagerNext"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, widgets::metrics::kSpace8Px, 0, 0);
    layout->setSpacing(widgets::metrics::kSpace8Px);
    layout->addWidget(m_range, 1);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    connect(m_previous, &QPushButton::clicked, this, &Pager::previousRequested);
    connect(m_next, &QPushButton::clicked, this, &Pager::nextRequested);
    // Both buttons start disabled until the owner knows whether a previous or next page exists.
    setState(false, false, false);
}

void Pager::setRange(const QString& text)
{
    m_range->setText(text);
}

void Pager::setState(bool hasPrevious, bool hasNext, bool loading)
{
    // A button is enabled only when its direction exists and no load is running, so a second click
    // cannot start a request during a load.
    m_previous->setEnabled(hasPrevious && !loading);
    m_next->setEnabled(hasNext && !loading);
}

QString Pager::rangeText() const
{
    return m_range->text();
}

} // namespace talvo::admin
