/*
 * Keeps the chosen theme in local storage and pushes it into the running application as the Fusion
 * style, one palette, one combined style sheet and the focus ring colour. apply also records the
 * theme in a file-scope variable read by activeTokens, so self-painting widgets use the last
 * applied theme without needing the manager.
 */
#include "ui/widgets/ThemeManager.h"

#include "ui/core/LocalStore.h"
#include "ui/widgets/FocusRing.h"
#include "ui/widgets/StyleSheet.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace talvo::widgets {

namespace {
// Stays Dark until a manager applies a theme.
ThemeName g_appliedTheme = ThemeName::Dark;
} // namespace

const DesignTokens& activeTokens()
{
    return designTokens(g_appliedTheme);
}

ThemeManager::ThemeManager(core::LocalStore& store, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_theme(themeNameFrom(store.textOr(kStoredThemeKey, {})))
    , m_focusRing(new FocusRing(this))
{
    // Writes back the normalised name, so a missing or unknown stored value becomes the one
    // actually used.
    m_store.setText(kStoredThemeKey, themeNameText(m_theme));
    apply();
}

ThemeManager::~ThemeManager() = default;

void ThemeManager::setTheme(ThemeName theme)
{
    // Re-selecting the current theme writes nothing, applies nothing and emits nothing.
    if (theme == m_theme)
        return;
    m_theme = theme;
    m_store.setText(kStoredThemeKey, themeNameText(m_theme));
    apply();
    // Emitted after apply, so listeners already see the new tokens through activeTokens.
    emit themeChanged(m_theme);
}

void ThemeManager::toggle()
{
    setTheme(m_theme == ThemeName::Dark ? ThemeName::Light : ThemeName::Dark);
}

void ThemeManager::addStyleSheetPart(StyleSheetPart part)
{
    m_parts << std::move(part);
    apply();
}

void ThemeManager::apply()
{
    // Set before the QApplication check, so activeTokens follows the theme even without a widget
    // application.
    g_appliedTheme = m_theme;
    const DesignTokens& tokens = designTokens(m_theme);
    m_focusRing->setColor(tokens.focus);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    // The style sheet is written for Fusion; native styles ignore parts of it.
    if (QApplication::style()->name().compare(u"fusion", Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app->setProperty("theme", themeNameText(m_theme));
    QApplication::setPalette(applicationPalette(tokens));
    QString sheet = applicationStyleSheet(tokens);
    // Parts follow the base sheet, each on a new line, so a part's rule wins over a base rule of
    // equal specificity.
    for (const StyleSheetPart& part : std::as_const(m_parts))
        sheet += u'\n' + part(tokens);
    app->setStyleSheet(sheet);
}

} // namespace talvo::widgets
