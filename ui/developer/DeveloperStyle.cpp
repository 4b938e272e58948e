/*
 * Builds the developer page's style sheet by putting its own token-filled rules after the account
 * cards' sheet. It also provides helpers that apply a sheet, an icon or a pixmap once now and
 * again on every themeChanged signal of the given ThemeManager. Each helper captures the theme by
 * reference and connects with the widget as context, so the reapplying lambda goes away with the
 * widget, while the theme must outlive it. Icons are SVG bodies drawn by widgets::svgPixmap in a
 * token colour at 14 px and the widget's device pixel ratio, and dim adds a half-strength opacity
 * effect.
 */
#include "ui/developer/DeveloperStyle.h"

#include "ui/account/AccountCards.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/StyleEngine.h"
#include "ui/widgets/ThemeManager.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>

namespace talvo::developer {

namespace {

// Logical size shared by both icons; each call also passes the widget's device pixel ratio, read
// when the icon is applied.
constexpr int kIconPx = 14;
constexpr qreal kDimmedOpacity = 0.5;

// SVG element bodies without an outer svg tag; strokes use currentColor, so the colour comes from
// whatever token colour is passed to svgPixmap at each call.
const QString kKeyIcon =
    QStringLiteral(R"(<circle cx="8" cy="15" r="4" fill="none" stroke="currentColor" stroke-width="2"/>)"
                   R"(<path d="M11 12l9-9m-4 4 3 3m-6 0 2 2" fill="none" stroke="currentColor" stroke-width="2" )"
                   R"(stroke-linecap="round" stroke-linejoin="round"/>)");
const QString kDownloadIcon =
    QStringLiteral(R"(<path d="M12 4v11m-5-5 5 5 5-5M5 20h14" fill="none" stroke="currentColor" stroke-width="2" )"
                   R"(stroke-linecap="round" stroke-linejoin="round"/>)");

// Rules by selector; @name stands for a design token.
const char* const kDeveloperSheet = R"qss(
QPushButton#developerTab { color: @text2; background: transparent; border: none;
                           border-bottom: @markerWidth solid transparent; border-radius: 0; padding: @tabPadding;
                           min-height: @heightDense; }
QPushButton#developerTab:hover { color: @text; }
QPushButton#developerTab[current="true"] { color: @text; border-bottom-color: @accent; font-weight: 600; }
QPushButton#developerTab:focus { border: @hairline solid @accentText; border-bottom: @markerWidth solid @accent; }
QLabel#keyName { font-weight: 600; }
QLabel#figureValue { font-size: @headingFont; font-weight: 600; }
QLabel#figureValue[tone="down"] { color: @down; }
QLabel#rateLine { color: @down; }
QFrame#meter { background: @hover; border-radius: @radiusBadge; min-height: @space4; max-height: @space4; }
QFrame#meterFill { background: @accent; border-radius: @radiusBadge; }
QFrame#meterFill[level="high"] { background: @warn; }
QFrame#meterFill[level="full"] { background: @down; }
QLabel#codeBlock, QLabel#secretBox { font-family: "@fontMono"; background: @hover; border: @hairline solid @border;
                                     border-radius: @radiusControl; padding: @space8; }
QFrame#warningBox { border: @hairline solid @warn; border-radius: @radiusControl; }
QLabel#warningTitle { color: @warn; font-weight: 600; }
)qss";

// A two-way choice: any value other than Key maps to the download body.
const QString& iconBody(DeveloperIcon icon)
{
    return icon == DeveloperIcon::Key ? kKeyIcon : kDownloadIcon;
}

} // namespace

QString developerStyleSheet(const widgets::DesignTokens& tokens)
{
    // The account rules come first, so a developer rule of equal specificity that follows them
    // wins under the normal style-sheet cascade.
    return account::accountStyleSheet(tokens) + widgets::themedStyleSheet(QString::fromLatin1(kDeveloperSheet), tokens);
}

void followDeveloperStyle(QWidget* widget, widgets::ThemeManager& theme)
{
    // The whole sheet is rebuilt from the current tokens on each call rather than kept from an
    // earlier theme.
    const auto apply = [widget, &theme] { widgets::setOwnStyleSheet(widget, developerStyleSheet(theme.tokens())); };
    apply();
    // The widget is the connection context, so the connection ends when the widget is destroyed;
    // the theme is captured by reference and must outlive the widget.
    QObject::connect(&theme, &widgets::ThemeManager::themeChanged, widget, apply);
}

void setThemedIcon(QPushButton* button, DeveloperIcon icon, widgets::ThemeManager& theme)
{
    const auto apply = [button, icon, &theme] {
        // Buttons get the primary text colour, while makeIconLabel uses the secondary text2
        // colour.
        button->setIcon(
            QIcon(widgets::svgPixmap(iconBody(icon), theme.tokens().text, kIconPx, button->devicePixelRatioF())));
    };
    apply();
    QObject::connect(&theme, &widgets::ThemeManager::themeChanged, button, apply);
}

QLabel* makeIconLabel(DeveloperIcon icon, widgets::ThemeManager& theme, QWidget* parent)
{
    auto* label = new QLabel(parent);
    const auto apply = [label, icon, &theme] {
        label->setPixmap(widgets::svgPixmap(iconBody(icon), theme.tokens().text2, kIconPx, label->devicePixelRatioF()));
    };
    apply();
    QObject::connect(&theme, &widgets::ThemeManager::themeChanged, label, apply);
    return label;
}

void dim(QWidget* widget)
{
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(kDimmedOpacity);
    // The effect is parented to the widget, and setGraphicsEffect takes ownership, deleting any
    // effect the widget had before.
    widget->setGraphicsEffect(effect);
}

} // namespace talvo::developer
