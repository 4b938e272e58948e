/*
 * Builds the pricing screen inside a scroll area, in a centred column capped in width. The column
 * holds an optional standalone header, a session skeleton and a content block. The content block's
 * heading row carries the billing switch, and its body layout is rebuilt in full by renderPlans.
 * The constructor connects loader changes and locale changes to re-rendering and theme changes to
 * restyling, then starts the plans request. render chooses between the session skeleton and the
 * plans, and card buttons go through choose, which hands checkout to BillingActions.
 */
#include "ui/billing/PricingPage.h"

#include "ui/billing/BillingActions.h"
#include "ui/billing/CheckoutReturn.h"
#include "ui/billing/PlanCard.h"
#include "ui/billing/PlanComparison.h"
#include "ui/frame/ExternalLinks.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/RoutePaths.h"
#include "ui/frame/Router.h"
#include "ui/frame/ServerSwitch.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ResourceLoader.h"
#include "ui/net/Session.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/ErrorBox.h"
#include "ui/widgets/LanguageSwitch.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/SegmentedControl.h"
#include "ui/widgets/Skeleton.h"
#include "ui/widgets/StyleEngine.h"
#include "ui/widgets/ThemeManager.h"
#include "ui/widgets/Toasts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace talvo::billing {

namespace {

// Values of the billing switch's two segments; the activated handler maps kYearValue to
// BillingInterval::Year and any other value to Month.
const QString kMonthValue = QStringLiteral("month");
const QString kYearValue = QStringLiteral("year");
// Placeholder put into the translated sign-in sentence and swapped for the link after HTML
// escaping; toHtmlEscaped leaves it as it is because it is none of the characters that function
// escapes.
const QString kMarker = QStringLiteral("\u0001");

// Rules by selector; @name stands for a design token.
const char* const kPricingSheet = R"qss(
QLabel#pricingHeading { font-size: @headingFont; font-weight: 600; }
QLabel#planName { font-weight: 600; }
QLabel#planPrice { font-size: @headingFont; font-weight: 600; }
QLabel#planBadge { color: @text2; background: @hover; border-radius: @radiusBadge; padding: @badgePadding;
                   font-size: @smallFont; }
QLabel#planBadge[kind="popular"] { color: @onAccent; background: @accent; }
QFrame#planCard[popular="true"] { border: @hairline solid @accent; }
QLabel#featureTick, QLabel#compareCell[cell="included"] { color: @up; }
QLabel#cardTitle { font-weight: 600; }
QLabel#columnHead { color: @text2; font-size: @denseFont; font-weight: 600; }
QLabel#sectionRow { font-weight: 600; padding-top: @space8; }
QLabel[mono="true"] { font-family: "@fontMono"; }
)qss";

// Renders the themed SVG logo at kLogoHeightPx logical height, keeping its aspect ratio, into a
// pixmap with the given device pixel ratio so it stays sharp on high-density screens.
QPixmap logoPixmap(bool dark, qreal ratio)
{
    QSvgRenderer renderer(dark ? QStringLiteral(":/logos/logo-dark.svg") : QStringLiteral(":/logos/logo-light.svg"));
    // Falls back to a fixed base size when the renderer reports no valid default size; with 258×96
    // and a height of 44 the logical width is 258*44/96 = 118 after integer division, and std::max
    // keeps a zero height from dividing by zero.
    const QSize base = renderer.defaultSize().isValid() ? renderer.defaultSize() : QSize(258, 96);
    const QSize logical(base.width() * PricingPage::kLogoHeightPx / std::max(1, base.height()),
                        PricingPage::kLogoHeightPx);
    // The pixmap is sized in device pixels while painting uses logical coordinates; for example,
    // ratio 2 gives a 236×88 pixmap drawn into a 118×44 rectangle.
    QPixmap pixmap(logical * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(logical)));
    return pixmap;
}

// Label for inline links: rich text so anchors render, with only link interaction enabled, so the
// text itself is not selectable; callers connect linkActivated themselves.
QLabel* linkLine(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setProperty("tone", QStringLiteral("secondary"));
    return label;
}

// Only the link text is escaped and the href goes in as given; the callers pass fixed identifiers,
// and their linkActivated handlers ignore the href.
QString anchor(const QString& href, const QString& text)
{
    return QStringLiteral("<a href=\"") + href + QStringLiteral("\">") + text.toHtmlEscaped() + QStringLiteral("</a>");
}

} // namespace

// Standalone pages (no shell in the route match) get their own header and the floating server
// switch, and their top-bar title is hidden. Widgets created here without a parent are reparented
// into the column before the page is shown.
PricingPage::PricingPage(frame::FrameServices& services, CheckoutReturn* checkoutReturn, const frame::RouteMatch& match,
                         QWidget* parent)
    : Page(parent)
    , m_services(services)
    , m_checkoutReturn(checkoutReturn)
    , m_standalone(!match.shell)
    , m_loader(new net::ResourceLoader(services.client, this))
    , m_actions(new BillingActions(services.client, services.links, services.allowedHosts.isEmpty(), this))
    , m_topTitle(new QLabel(this))
    , m_sessionSkeleton(new widgets::Skeleton(kSessionSkeletonLines))
    , m_content(new QWidget)
    , m_switch(new widgets::SegmentedControl)
    , m_body(new QVBoxLayout)
{
    setObjectName(QStringLiteral("pricingPage"));
    m_topTitle->setObjectName(QStringLiteral("pricingTopTitle"));
    // bindText keeps the label in step with the catalogue text, so it follows locale changes
    // without a rebuild.
    widgets::bindText(m_topTitle, widgets::catalogText(QStringLiteral("pricing.title")),
                      [this](const QString& text) { m_topTitle->setText(text); });
    m_topTitle->setVisible(!m_standalone);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setObjectName(QStringLiteral("pageArea"));
    outer->addWidget(scroll);

    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("pageArea"));
    auto* centring = new QHBoxLayout(area);
    centring->setContentsMargins(widgets::metrics::kSpace16Px, widgets::metrics::kSpace24Px,
                                 widgets::metrics::kSpace16Px, widgets::metrics::kSpace24Px);
    auto* column = new QWidget(area);
    // The column takes all the stretch between two zero-stretch spacers and is capped at
    // kMaxWidthPx, so on wide windows the extra space is split on either side.
    column->setMaximumWidth(kMaxWidthPx);
    centring->addStretch(0);
    centring->addWidget(column, 1);
    centring->addStretch(0);
    scroll->setWidget(area);

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(widgets::metrics::kSpace24Px);
    if (m_standalone)
        layout->addWidget(makeHeader(column));
    m_sessionSkeleton->setParent(column);
    layout->addWidget(m_sessionSkeleton);

    m_content->setParent(column);
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(widgets::metrics::kSpace24Px);
    auto* head = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(widgets::metrics::kSpace4Px);
    auto* heading = new QLabel(m_content);
    heading->setObjectName(QStringLiteral("pricingHeading"));
    widgets::bindText(heading, widgets::catalogText(QStringLiteral("pricing.title")),
                      [heading](const QString& text) { heading->setText(text); });
    titles->addWidget(heading);
    auto* intro = new QLabel(m_content);
    intro->setProperty("tone", QStringLiteral("secondary"));
    widgets::bindText(intro, widgets::catalogText(QStringLiteral("pricing.intro")),
                      [intro](const QString& text) { intro->setText(text); });
    titles->addWidget(intro);
    head->addLayout(titles, 1);
    m_switch->setParent(m_content);
    m_switch->setObjectName(QStringLiteral("billingSwitch"));
    m_switch->setGroupName(widgets::catalogText(QStringLiteral("pricing.billing")));
    // Stays hidden until renderPlans finds a yearly saving worth offering.
    m_switch->hide();
    head->addWidget(m_switch, 0, Qt::AlignBottom);
    contentLayout->addLayout(head);
    m_body->setSpacing(widgets::metrics::kSpace24Px);
    contentLayout->addLayout(m_body);
    layout->addWidget(m_content);
    layout->addStretch(1);

    if (m_standalone)
        frame::FloatingServerSwitch::attach(services, this);

    connect(m_switch, &widgets::SegmentedControl::activated, this, [this](const QString& value) {
        setInterval(value == kYearValue ? BillingInterval::Year : BillingInterval::Month);
    });
    connect(m_loader, &net::ResourceLoader::changed, this, [this] { renderPlans(); });
    // Passes the busy state of BillingActions on to every current card; cards created later pick
    // it up in renderPlans.
    connect(m_actions, &BillingActions::busyChanged, this, [this] {
        for (PlanCard* card : std::as_const(m_cards))
            card->setBuying(m_actions->busy());
    });
    connect(m_actions, &BillingActions::failed, this,
            [this](const QString& text) { m_services.toasts.show(text, widgets::ToastKind::Error); });
    // m_checkoutReturn is a QPointer and may be null or already destroyed, in which case no return
    // is armed.
    connect(m_actions, &BillingActions::checkoutOpened, this, [this](const QString& planCode) {
        if (m_checkoutReturn)
            m_checkoutReturn->arm(planCode);
    });
    connect(&m_services.theme, &widgets::ThemeManager::themeChanged, this, [this] { restyle(); });
    // The body is rebuilt on locale change because card, comparison and link texts are fetched
    // once with i18n::text rather than bound.
    widgets::onLocaleChange(this, [this] { renderPlans(); });
    // Styles are applied before the first render so the first widgets already get the themed
    // sheet.
    restyle();

    // The loader's changed signal drives renderPlans, so results, errors and reloads all rebuild
    // the body; render below shows the session skeleton or the loading state until then.
    m_loader->setRequest(QStringLiteral("/billing/plans"));
    m_loader->start();
    render();
}

// Builds the standalone header: a logo button that navigates to login, with the language switch on
// the right. m_logo is set only here, so in shell mode it stays null and restyle paints no logo.
QWidget* PricingPage::makeHeader(QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* logo = new QToolButton(header);
    logo->setObjectName(QStringLiteral("pricingLogo"));
    logo->setAutoRaise(true);
    logo->setCursor(Qt::PointingHandCursor);
    logo->setAccessibleName(QStringLiteral("TALVO"));
    connect(logo, &QToolButton::clicked, this, [this] { m_services.router.navigate(frame::routes::kLogin); });
    m_logo = new QLabel(logo);
    // Clicks pass through the label to the tool button beneath it.
    m_logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(logo, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(new widgets::LanguageSwitch(m_services.store, header), 0, Qt::AlignVCenter);
    return header;
}

bool PricingPage::waitingForSession() const
{
    return m_services.session.loading();
}

// Any route change just re-renders; the route arguments are not used.
void PricingPage::routeChanged(const frame::RouteMatch&, const frame::Location&)
{
    render();
}

// Switches between the session skeleton and the content, and draws the plans only once the session
// has loaded, because card actions depend on who is signed in.
void PricingPage::render()
{
    const bool waiting = waitingForSession();
    m_sessionSkeleton->setVisible(waiting);
    m_content->setVisible(!waiting);
    if (!waiting)
        renderPlans();
}

// Empties the body layout, deleting each widget and, for nested row layouts, each widget inside
// them one level deep; deleting the item also deletes a nested layout. Card and comparison
// pointers are dropped first because their widgets are deleted here.
void PricingPage::clearBody()
{
    m_cards.clear();
    m_comparison = nullptr;
    while (QLayoutItem* item = m_body->takeAt(0)) {
        if (QLayout* inner = item->layout()) {
            while (QLayoutItem* innerItem = inner->takeAt(0)) {
                delete innerItem->widget();
                delete innerItem;
            }
        }
        delete item->widget();
        delete item;
    }
}

void PricingPage::renderPlans()
{
    if (waitingForSession())
        return;
    clearBody();
    // Without data the body shows an error box only once loading has stopped with an error;
    // otherwise it shows a row of kLoadingCards placeholder cards. In both cases the switch is
    // hidden.
    if (!m_loader->hasData()) {
        if (m_loader->error() && !m_loader->loading()) {
            auto* box = new widgets::ErrorBox(m_services.countdown, m_services.network, m_content);
            box->setObjectName(QStringLiteral("plansError"));
            box->setError(*m_loader->error());
            // Retry reloads the same request, and the loader's changed signal rebuilds the body
            // afterwards.
            box->setRetryAction([this] { m_loader->reload(); });
            m_body->addWidget(box);
        } else {
            auto* row = new QHBoxLayout;
            row->setSpacing(widgets::metrics::kSpace16Px);
            for (int i = 0; i < kLoadingCards; ++i) {
                auto* card = new QFrame(m_content);
                card->setProperty("panel", QStringLiteral("card"));
                auto* inner = new QVBoxLayout(card);
                inner->setContentsMargins(widgets::metrics::kSpace16Px, widgets::metrics::kSpace16Px,
                                          widgets::metrics::kSpace16Px, widgets::metrics::kSpace16Px);
                inner->addWidget(new widgets::Skeleton(kLoadingCardLines, card));
                row->addWidget(card, 1);
            }
            m_body->addLayout(row);
        }
        m_switch->hide();
        return;
    }

    const QList<PlanRecord> plans = plansFromJson(m_loader->data());
    const QList<PlanRecord> shown = shownPlans(plans);
    // The contact address is used only if it parses in strict mode and passes isContactAllowed;
    // otherwise an empty string is passed on and the contact line is skipped.
    const QString contact =
        isContactAllowed(QUrl(contactAddress(plans), QUrl::StrictMode)) ? contactAddress(plans) : QString();

    const SavingLabel saving = yearlySaving(shown);
    const bool offerYearly = saving.kind != SavingLabel::Kind::None;
    // When no shown plan saves anything yearly, the interval is forced back to Month, so an
    // earlier Year choice does not linger behind a hidden switch.
    if (!offerYearly)
        m_interval = BillingInterval::Month;
    // The yearly segment label captures the saving by value and is a TextSource, so it
    // re-translates the saving text each time it is called.
    const widgets::TextSource yearlyLabel = [saving] {
        return i18n::text(QStringLiteral("pricing.yearly"), {{"saving", savingText(saving)}});
    };
    m_switch->setOptions(
        {widgets::SegmentOption{kMonthValue, widgets::catalogText(QStringLiteral("pricing.monthly")), {}, true},
         widgets::SegmentOption{kYearValue, yearlyLabel, {}, true}});
    // The options are replaced on every render, so the selected value is restored from m_interval
    // afterwards.
    m_switch->setValue(m_interval == BillingInterval::Year ? kYearValue : kMonthValue);
    m_switch->setVisible(offerYearly);

    auto* grid = new QHBoxLayout;
    grid->setSpacing(widgets::metrics::kSpace16Px);
    const std::optional<net::CurrentUser>& me = m_services.session.me();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // Each card receives the whole shown list and its own index, the interval, the action for
        // the current user and the contact address.
        auto* card = new PlanCard(PlanCardInput{shown, i, m_interval, cardAction(shown.at(i), me), contact}, m_content);
        card->setBuying(m_actions->busy());
        connect(card, &PlanCard::chosen, this, [this](const QString& code) { choose(code); });
        connect(card, &PlanCard::contactRequested, this, [this](const QString& address) { openContact(address); });
        grid->addWidget(card, 1);
        m_cards << card;
    }
    m_body->addLayout(grid);

    if (!contact.isEmpty()) {
        auto* line = linkLine(m_content);
        line->setObjectName(QStringLiteral("needHigher"));
        line->setText(i18n::text(QStringLiteral("pricing.needHigher")).toHtmlEscaped() + u' ' +
                      anchor(QStringLiteral("contact"), i18n::text(QStringLiteral("pricing.contact"))));
        connect(line, &QLabel::linkActivated, this, [this, contact] { openContact(contact); });
        m_body->addWidget(line);
    }
    // The comparison table is built only when at least one plan is shown.
    if (!shown.isEmpty()) {
        m_comparison = new PlanComparison(shown, contact, m_content);
        connect(m_comparison, &PlanComparison::contactRequested, this,
                [this](const QString& address) { openContact(address); });
        m_body->addWidget(m_comparison);
    }
    // Signed-out visitors get a sign-in line: the translated sentence is escaped with the marker
    // in place, then the marker is replaced by the anchor, so only the anchor is markup.
    if (!m_services.session.me()) {
        auto* member = linkLine(m_content);
        member->setObjectName(QStringLiteral("memberLine"));
        member->setText(
            i18n::text(QStringLiteral("pricing.member"), {{"signIn", kMarker}})
                .toHtmlEscaped()
                .replace(kMarker, anchor(QStringLiteral("signIn"), i18n::text(QStringLiteral("common.signIn")))));
        connect(member, &QLabel::linkActivated, this, [this] { m_services.router.navigate(frame::routes::kLogin); });
        m_body->addWidget(member);
    }
}

// Visitors are sent to registration instead of checkout.
void PricingPage::choose(const QString& planCode)
{
    if (!m_services.session.me()) {
        m_services.router.navigate(frame::routes::kRegister);
        return;
    }
    // A plan without a yearly price shows its monthly price in yearly mode, and is bought so.
    BillingInterval interval = BillingInterval::Month;
    // If no card matches planCode, or the matching plan has no yearly price, checkout uses Month
    // even in yearly mode; a plan with a yearly price uses the current m_interval.
    for (PlanCard* card : std::as_const(m_cards)) {
        if (card->plan().code == planCode && card->plan().priceYearCents)
            interval = m_interval;
    }
    m_actions->checkout(planCode, interval);
}

// Updates the cards in place without rebuilding the body; the switch already shows the new value
// because it emitted it.
void PricingPage::setInterval(BillingInterval interval)
{
    m_interval = interval;
    for (PlanCard* card : std::as_const(m_cards))
        card->setInterval(interval);
}

// Checks the address again on every request, including those from cards and the comparison, and
// ignores disallowed ones without notice.
void PricingPage::openContact(const QString& address)
{
    if (isContactAllowed(QUrl(address, QUrl::StrictMode)))
        m_services.links.openExternal(address);
}

// A palette change restyles, in addition to the themeChanged connection made in the constructor.
void PricingPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        restyle();
    Page::changeEvent(event);
}

// Expands the pricing sheet's @ tokens with the current theme tokens. When the standalone header
// exists, it also repaints the logo in its dark or light form and resizes the label and its button
// to the pixmap's logical size.
void PricingPage::restyle()
{
    widgets::setOwnStyleSheet(this,
                              widgets::themedStyleSheet(QString::fromUtf8(kPricingSheet), m_services.theme.tokens()));
    if (m_logo) {
        const QPixmap pixmap = logoPixmap(m_services.theme.theme() == widgets::ThemeName::Dark, devicePixelRatioF());
        m_logo->setPixmap(pixmap);
        m_logo->resize(pixmap.deviceIndependentSize().toSize());
        if (auto* button = qobject_cast<QToolButton*>(m_logo->parentWidget()))
            button->setFixedSize(m_logo->size());
    }
}

} // namespace talvo::billing
