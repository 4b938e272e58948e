/*
 * Builds the shared frame of the sign-in pages: a scroll area whose column centres a fixed-width
 * block, with the language and theme controls above a card holding the logo and a content holder.
 * Subclasses fill the holder through resetContent, which retires the old content instead of
 * deleting it at once. Retired widgets are tracked by QPointer and deleted with the page if
 * deleteLater has not run yet. restyle redraws the logo and theme icon and resets the button's
 * texts; it runs at construction, on theme changes and on locale changes. Free helpers build
 * headings, paragraphs and error lines, and defer focus until the event loop runs.
 */
#include "ui/auth/SignInFrame.h"

#include "ui/frame/FrameIcons.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/Router.h"
#include "ui/frame/ServerSwitch.h"
#include "ui/i18n/Localisation.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/LanguageSwitch.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/ThemeManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace talvo::auth {

namespace {

// Scales the logo to kLogoHeightPx while keeping its aspect ratio. With the 258×96 fallback, the
// width is 258 × 52 / 96 = 139 in integer division and the height is 52. max(1, …) keeps a zero
// height from dividing by zero.
QPixmap lockupPixmap(bool dark, qreal ratio)
{
    QSvgRenderer renderer(dark ? QStringLiteral(":/logos/logo-dark.svg") : QStringLiteral(":/logos/logo-light.svg"));
    // Falls back to a fixed size when the SVG reports no valid default size.
    const QSize base = renderer.defaultSize().isValid() ? renderer.defaultSize() : QSize(258, 96);
    const QSize logical(base.width() * SignInPage::kLogoHeightPx / std::max(1, base.height()),
                        SignInPage::kLogoHeightPx);
    QPixmap pixmap(logical * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // Transparent so that the card background shows around the logo.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(logical)));
    return pixmap;
}

} // namespace

SignInPage::SignInPage(frame::FrameServices& services, QWidget* parent)
    : Page(parent)
    , m_services(services)
    , m_block(nullptr)
    , m_card(new QWidget)
    , m_logo(new QLabel(m_card))
    , m_themeButton(new QToolButton)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // A resizable widget keeps the area as wide as the viewport, which the stretches need to
    // centre the block.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setObjectName(QStringLiteral("pageArea"));
    outer->addWidget(scroll);

    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("pageArea"));
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(16, 24, 16, 24);
    // Together with the stretch of 2 below, spare height splits 1:2: with 300 px spare, 100 px go
    // above the block and 200 px below.
    column->addStretch(1);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    controls->addStretch(1);
    controls->addWidget(new widgets::LanguageSwitch(services.store, area));
    m_themeButton->setObjectName(QStringLiteral("themeButton"));
    m_themeButton->setProperty("variant", QStringLiteral("ghost"));
    m_themeButton->setFixedSize(30, 30);
    m_themeButton->setIconSize(QSize(18, 18));
    controls->addWidget(m_themeButton);

    auto* block = new QWidget(area);
    m_block = block;
    auto* blockLayout = new QVBoxLayout(block);
    blockLayout->setContentsMargins(0, 0, 0, 0);
    blockLayout->setSpacing(8);
    blockLayout->addLayout(controls);
    auto* card = new QFrame(block);
    card->setObjectName(QStringLiteral("signInCard"));
    card->setProperty("panel", QStringLiteral("card"));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(28, 28, 28, 28);
    cardLayout->setSpacing(16);
    m_logo->setObjectName(QStringLiteral("lockup"));
    m_logo->setAccessibleName(QStringLiteral("TALVO — See the future"));
    cardLayout->addWidget(m_logo, 0, Qt::AlignHCenter);
    // m_card becomes the card's child and holds the content layout that resetContent fills.
    m_card->setParent(card);
    auto* contentHolder = new QVBoxLayout(m_card);
    contentHolder->setContentsMargins(0, 0, 0, 0);
    cardLayout->addWidget(m_card);
    blockLayout->addWidget(card);
    // 420 px by default; setWide switches between this width and 480 px.
    block->setFixedWidth(kCardWidthPx);
    // Centred by stretches, not by alignment: an aligned item gets its size hint, which is too
    // short once the wrapped texts take more lines.
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(block);
    centred->addStretch(1);
    column->addLayout(centred);
    column->addStretch(2);
    scroll->setWidget(area);

    // With two or more servers, the switch floats at the bottom left above the card's column.
    frame::FloatingServerSwitch::attach(services, this);

    // The button only toggles the theme; the icon follows through themeChanged and restyle.
    connect(m_themeButton, &QToolButton::clicked, this, [this] { m_services.theme.toggle(); });
    connect(&services.theme, &widgets::ThemeManager::themeChanged, this, &SignInPage::restyle);
    widgets::onLocaleChange(this, [this] { restyle(); });
    // Run once now so that the logo and icon exist before any theme change.
    restyle();
}

SignInPage::~SignInPage()
{
    // QPointer is null for widgets whose deleteLater has already run, and deleting null does
    // nothing, so each retired widget is deleted exactly once.
    for (const QPointer<QWidget>& retired : m_retired)
        delete retired.data();
}

QVBoxLayout* SignInPage::resetContent()
{
    if (m_content) {
        // A button of the old content may be the one whose click led here: it goes later.
        m_content->hide();
        // Unparenting takes the old content out of the card at once. Being parentless, it would no
        // longer go with the page, hence m_retired.
        m_content->setParent(nullptr);
        m_content->deleteLater();
        m_retired.emplace_back(m_content);
    }
    m_content = new QWidget(m_card);
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Added to the holder layout set up on m_card in the constructor.
    m_card->layout()->addWidget(m_content);
    return layout;
}

void SignInPage::setWide(bool wide)
{
    m_block->setFixedWidth(wide ? kWideCardWidthPx : kCardWidthPx);
}

void SignInPage::cleanAddressLater(const frame::Location& opened, const frame::Location& cleaned)
{
    // The zero-delay timer runs after the current events. With this page as context, it is dropped
    // if the page is destroyed first. Comparing against `opened` skips the replacement when the
    // route has already moved on.
    QTimer::singleShot(0, this, [this, opened, cleaned] {
        if (m_services.router.current() == opened)
            m_services.router.navigate(cleaned, true);
    });
}

void SignInPage::restyle()
{
    const bool dark = m_services.theme.theme() == widgets::ThemeName::Dark;
    m_logo->setPixmap(lockupPixmap(dark, devicePixelRatioF()));
    // Shows the sun in the dark theme and the moon in the light theme, tinted with the text2
    // token.
    m_themeButton->setIcon(QIcon(widgets::svgPixmap(dark ? frame::icons::kSun : frame::icons::kMoon,
                                                    widgets::activeTokens().text2, 18, devicePixelRatioF())));
    m_themeButton->setToolTip(i18n::text(QStringLiteral("common.theme")));
    m_themeButton->setAccessibleName(i18n::text(QStringLiteral("common.toggleTheme")));
}

QLabel* makeHeading(const QString& key, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("authHeading"));
    label->setProperty("textRole", QStringLiteral("title"));
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(18);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    widgets::bindText(label, widgets::catalogText(key), [label](const QString& text) { label->setText(text); });
    return label;
}

QLabel* makeParagraph(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setProperty("tone", QStringLiteral("secondary"));
    label->setWordWrap(true);
    return label;
}

QLabel* makeErrorLine(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("authError"));
    label->setProperty("tone", QStringLiteral("error"));
    label->setWordWrap(true);
    label->hide();
    return label;
}

void showError(QLabel* line, const QString& text)
{
    line->setText(text);
    // Empty text hides the line; any other text shows it.
    line->setVisible(!text.isEmpty());
}

void focusWhenPlaced(QWidget* widget)
{
    // The widget is the timer's context, so the call is dropped if the widget is destroyed before
    // the timer fires.
    QTimer::singleShot(0, widget, [widget] { widget->setFocus(); });
}

} // namespace talvo::auth
