/*
 * Shows the account's subscription from GET /billing/subscription, rebuilding the header badges
 * and body lines from a parsed SubscriptionRecord on each loader change, locale change and
 * wallet-token status change. The record takes one of three shapes: a plan granted by a linked
 * wallet token, the account's own plan, or none, with add-ons listed after any of them. A checkout
 * poll sees each finished load and asks for reloads while it follows a purchase; a flip of the
 * token's linked state also reloads. Sections that other units add sit in m_sections, which render
 * never clears.
 */
#include "ui/account/SubscriptionCard.h"

#include "ui/account/AccountCards.h"
#include "ui/billing/BillingActions.h"
#include "ui/billing/CheckoutPoll.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/RoutePaths.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Localisation.h"
#include "ui/linking/LinkingWidgets.h"
#include "ui/linking/VesperInput.h"
#include "ui/net/ResourceLoader.h"
#include "ui/net/VesperStatus.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/Toasts.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>

namespace talvo::account {

namespace {

// Badge tones for a live status and for any other status.
const QString kGood = QStringLiteral("good");
const QString kBad = QStringLiteral("bad");

// Recursive because rows are nested horizontal layouts; a nested layout's contents are deleted
// first, and deleting its item then deletes the layout itself.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* inner = item->layout())
            clearLayout(inner);
        delete item->widget();
        delete item;
    }
}

// Plain text format, so a plan or add-on name from the server is shown literally and never read as
// markup.
QLabel* badge(const QString& text, QWidget* parent, const QString& tone = {})
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("badge"));
    label->setTextFormat(Qt::PlainText);
    if (!tone.isEmpty())
        label->setProperty("badgeTone", tone);
    return label;
}

} // namespace

// Date only, in the computer's zone; e.g. 0 in a UTC zone gives "1970-01-01".
QString subscriptionDate(qint64 atMs)
{
    return QDateTime::fromMSecsSinceEpoch(atMs, QTimeZone::systemTimeZone()).toString(QStringLiteral("yyyy-MM-dd"));
}

// Only the five listed status strings map to keys; any other, such as "paused", gives empty, and
// render then shows the raw status.
QString statusKey(const QString& status)
{
    if (status == QStringLiteral("trialing"))
        return QStringLiteral("account.status.trialing");
    if (status == QStringLiteral("active"))
        return QStringLiteral("account.status.active");
    if (status == QStringLiteral("past_due"))
        return QStringLiteral("account.status.pastDue");
    if (status == QStringLiteral("canceled"))
        return QStringLiteral("account.status.canceled");
    if (status == QStringLiteral("expired"))
        return QStringLiteral("account.status.expired");
    return {};
}

// m_body and the three layouts start without parents; the layouts get theirs when added below, and
// both buttons start as children of m_body.
SubscriptionCard::SubscriptionCard(frame::FrameServices& services, QWidget* parent)
    : QFrame(parent)
    , m_services(services)
    , m_loader(new net::ResourceLoader(services.client, this))
    , m_actions(new billing::BillingActions(services.client, services.links, services.allowedHosts.isEmpty(), this))
    , m_poll(new billing::CheckoutPoll(services.timers, this))
    , m_state(new widgets::PageState(services.countdown, services.network, this))
    , m_badges(new QHBoxLayout)
    , m_body(new QWidget)
    , m_lines(new QVBoxLayout)
    , m_sections(new QVBoxLayout)
    , m_planButton(widgets::makeButton({}, widgets::ButtonVariant::Primary, m_body))
    , m_billingButton(widgets::makeButton(widgets::catalogText(QStringLiteral("account.sub.billing")),
                                          widgets::ButtonVariant::Default, m_body))
{
    setObjectName(QStringLiteral("subscriptionCard"));
    setProperty("panel", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(widgets::metrics::kSpace16Px, widgets::metrics::kSpace16Px, widgets::metrics::kSpace16Px,
                               widgets::metrics::kSpace16Px);
    layout->setSpacing(widgets::metrics::kSpace8Px);
    auto* head = new QHBoxLayout;
    head->setSpacing(widgets::metrics::kSpace8Px);
    head->addWidget(makeTitle(QStringLiteral("account.sub.current"), this));
    m_badges->setSpacing(widgets::metrics::kSpace6Px);
    head->addLayout(m_badges);
    head->addStretch(1);
    layout->addLayout(head);

    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(widgets::metrics::kSpace8Px);
    m_lines->setSpacing(widgets::metrics::kSpace6Px);
    bodyLayout->addLayout(m_lines);
    m_sections->setSpacing(widgets::metrics::kSpace8Px);
    bodyLayout->addLayout(m_sections);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(widgets::metrics::kSpace8Px);
    m_planButton->setObjectName(QStringLiteral("subscriptionPlanButton"));
    m_billingButton->setObjectName(QStringLiteral("billingButton"));
    buttons->addWidget(m_planButton);
    buttons->addWidget(m_billingButton);
    buttons->addStretch(1);
    bodyLayout->addSpacing(widgets::metrics::kSpace4Px);
    bodyLayout->addLayout(buttons);

    // The class constant, four placeholder lines.
    m_state->setSkeletonLines(kSkeletonLines);
    m_state->setContent(m_body);
    layout->addWidget(m_state);

    // The plan button always goes to pricing; only its text changes with the subscription.
    connect(m_planButton, &QPushButton::clicked, this, [this] { m_services.router.navigate(frame::routes::kPricing); });
    connect(m_billingButton, &QPushButton::clicked, this, [this] { m_actions->openPortal(); });
    connect(m_actions, &billing::BillingActions::busyChanged, this,
            [this] { m_billingButton->setEnabled(!m_actions->portalBusy()); });
    connect(m_actions, &billing::BillingActions::failed, this,
            [this](const QString& text) { m_services.toasts.show(text, widgets::ToastKind::Error); });
    // The poll only asks for reloads; each finished load comes back through the changed handler
    // below.
    connect(m_poll, &billing::CheckoutPoll::reloadDue, this, [this] { m_loader->reload(); });
    connect(m_loader, &net::ResourceLoader::changed, this, [this] {
        // Only finished data is given to the poll, so it never judges the previous answer while a
        // reload runs.
        if (m_loader->hasData() && !m_loader->loading())
            m_poll->observe(billing::subscriptionFromJson(m_loader->data()));
        render();
    });
    widgets::onLocaleChange(this, [this] { render(); });
    // A token linked or unlinked changes where the plan comes from: the subscription is read again.
    m_tokenLinked = m_services.vesper.linked();
    connect(&m_services.vesper, &net::SharedVesperStatus::changed, this, [this] {
        // Reloads only on a flip, but renders on every change, since the token line shows the
        // current address.
        if (m_services.vesper.linked() != m_tokenLinked) {
            m_tokenLinked = m_services.vesper.linked();
            m_loader->reload();
        }
        render();
    });
    widgets::bindToLoader(*m_state, *m_loader);
    m_loader->setRequest(QStringLiteral("/billing/subscription"));
    m_loader->start();
}

void SubscriptionCard::followCheckout(const QString& planCode)
{
    // Starts the poll with the plan being bought, before the immediate check below.
    m_poll->start(planCode);
    // The subscription may already show the plan.
    if (m_loader->hasData() && !m_loader->loading())
        m_poll->observe(billing::subscriptionFromJson(m_loader->data()));
}

// Goes into m_sections, which render never clears, so the section stays across renders.
void SubscriptionCard::addSection(QWidget* section)
{
    m_sections->addWidget(section);
}

// Counts only labels placed directly in the badge row, in layout order.
QStringList SubscriptionCard::badgeTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_badges->count(); ++i) {
        if (auto* label = qobject_cast<QLabel*>(m_badges->itemAt(i)->widget()))
            texts << label->text();
    }
    return texts;
}

// Collects every label under m_body named "subscriptionLine", which addLine and addRenewalLine
// both set; the token line has its own name and is left out.
QStringList SubscriptionCard::lineTexts() const
{
    QStringList texts;
    for (QLabel* label : m_body->findChildren<QLabel*>()) {
        if (label->objectName() == QStringLiteral("subscriptionLine"))
            texts << label->text();
    }
    return texts;
}

void SubscriptionCard::addBadge(const QString& text, const QString& tone)
{
    m_badges->addWidget(badge(text, this, tone));
}

QLabel* SubscriptionCard::addLine(const QString& text, const QString& tone)
{
    QLabel* line = makeText(widgets::fixedText(text), m_body, tone);
    line->setObjectName(QStringLiteral("subscriptionLine"));
    line->setTextFormat(Qt::PlainText);
    m_lines->addWidget(line);
    return line;
}

// Writes nothing without a period end, even if a cancel date exists; e.g. with both set it writes
// "ends on" with the cancel date, with only a period end "renews on" that date.
void SubscriptionCard::addRenewalLine(QVBoxLayout* layout, std::optional<qint64> periodEndMs,
                                      std::optional<qint64> cancelAtMs)
{
    if (!periodEndMs)
        return;
    const QString text =
        cancelAtMs ? i18n::text(QStringLiteral("account.sub.endsOn"), {{"date", subscriptionDate(*cancelAtMs)}})
                   : i18n::text(QStringLiteral("account.sub.renewsOn"), {{"date", subscriptionDate(*periodEndMs)}});
    QLabel* line = makeText(widgets::fixedText(text), m_body);
    line->setObjectName(QStringLiteral("subscriptionLine"));
    line->setTextFormat(Qt::PlainText);
    layout->addWidget(line);
}

void SubscriptionCard::render()
{
    // Badges and body lines are rebuilt from scratch; m_sections and the buttons stay in place.
    clearLayout(m_badges);
    clearLayout(m_lines);
    // Without data the record is cleared too, so subscription() reports none.
    if (!m_loader->hasData()) {
        m_subscription.reset();
        return;
    }
    m_subscription = billing::subscriptionFromJson(m_loader->data());
    const billing::SubscriptionRecord& sub = *m_subscription;

    // The first badge names where the plan comes from: the token's linked badge, the own plan's
    // shown name, or "none".
    if (sub.fromWalletToken())
        addBadge(i18n::text(QStringLiteral("vesper.badge.linked")));
    else if (sub.plan)
        addBadge(sub.shownPlanName());
    else
        addBadge(i18n::text(QStringLiteral("account.sub.none")));
    // Known statuses are translated and others are shown as sent; the tone is good only for a
    // status that isLiveStatus accepts.
    if (!sub.status.isEmpty()) {
        const QString key = statusKey(sub.status);
        addBadge(key.isEmpty() ? sub.status : i18n::text(key), billing::isLiveStatus(sub.status) ? kGood : kBad);
    }

    // Adds a warning line only when a grace date exists.
    const auto graceLine = [this](std::optional<qint64> graceUntilMs) {
        if (graceUntilMs)
            addLine(
                i18n::text(QStringLiteral("account.sub.paymentFailed"), {{"date", subscriptionDate(*graceUntilMs)}}),
                QStringLiteral("warn"));
    };
    const std::optional<net::VesperStatus>& token = m_services.vesper.value();
    // A linked token adds a line with its shortened address in monospace and the full address as a
    // tooltip.
    if (token && token->linked()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(widgets::metrics::kSpace8Px);
        auto* line = new QLabel(m_body);
        line->setObjectName(QStringLiteral("vesperLine"));
        line->setWordWrap(true);
        line->setTextFormat(Qt::RichText);
        line->setProperty("tone", QStringLiteral("secondary"));
        line->setText(linking::withMonospace(QStringLiteral("vesper.sub.text"), QStringLiteral("address"),
                                             linking::shortAddress(token->address.value_or(QString()))));
        if (token->address)
            line->setToolTip(*token->address);
        // When the plan already comes from the token, the first badge says linked, so the row does
        // not repeat it.
        if (!sub.fromWalletToken())
            row->addWidget(badge(i18n::text(QStringLiteral("vesper.badge.linked")), m_body, kGood));
        row->addWidget(line, 1);
        m_lines->addLayout(row);
    }
    // With a token plan, only a separately paid plan adds lines here; without one, nothing more is
    // written.
    if (sub.fromWalletToken()) {
        if (sub.paid) {
            auto* row = new QHBoxLayout;
            row->setSpacing(widgets::metrics::kSpace8Px);
            row->addWidget(badge(sub.paid->planName, m_body));
            auto* renewal = new QVBoxLayout;
            addRenewalLine(renewal, sub.paid->currentPeriodEndMs, sub.paid->cancelAtMs);
            row->addLayout(renewal, 1);
            m_lines->addLayout(row);
            graceLine(sub.paid->graceUntilMs);
            addLine(i18n::text(QStringLiteral("account.sub.paidBeside"), {{"plan", sub.paid->planName}}));
        }
    } else if (sub.plan) {
        // The own plan's renewal goes straight into m_lines instead of a row of its own.
        addRenewalLine(m_lines, sub.currentPeriodEndMs, sub.cancelAtMs);
        graceLine(sub.graceUntilMs);
    } else {
        addLine(i18n::text(QStringLiteral("account.sub.noSubscription")));
    }

    // Each add-on gets a row with its name badge and its own renewal line, all under one title.
    if (!sub.addons.isEmpty()) {
        QLabel* title = makeTitle(QStringLiteral("account.sub.addons"), m_body);
        m_lines->addWidget(title);
        for (const billing::AddonRecord& addon : sub.addons) {
            auto* row = new QHBoxLayout;
            row->setSpacing(widgets::metrics::kSpace8Px);
            row->addWidget(badge(addon.name, m_body));
            auto* renewal = new QVBoxLayout;
            addRenewalLine(renewal, addon.currentPeriodEndMs, addon.cancelAtMs);
            row->addLayout(renewal, 1);
            m_lines->addLayout(row);
        }
    }

    // True when the account pays for a plan of its own, as its plan or beside a token plan; e.g. a
    // token plan with no paid plan gives false, so the button reads "Choose a plan".
    const bool changeCase = (sub.plan && !sub.fromWalletToken()) || sub.paid.has_value();
    m_planButton->setText(
        i18n::text(changeCase ? QStringLiteral("account.sub.changePlan") : QStringLiteral("account.sub.choosePlan")));
    // Billing is shown whenever something paid can be managed, add-ons alone included.
    m_billingButton->setVisible(changeCase || !sub.addons.isEmpty());
    // Read again on each render, so the button stays disabled while a portal request is pending.
    m_billingButton->setEnabled(!m_actions->portalBusy());
}

} // namespace talvo::account
