#pragma once
// The colour theme of the whole program: read from `talvo.theme` before the first paint, written
// back, applied as one palette and one style sheet, and switched at run time.

#include "ui/widgets/DesignTokens.h"

#include <QList>
#include <QObject>

#include <functional>

namespace talvo::core {
class LocalStore;
}

namespace talvo::widgets {

class FocusRing;

// Local-storage key of the theme (plain text "dark" or "light").
inline const QString kStoredThemeKey = QStringLiteral("talvo.theme");

class ThemeManager final : public QObject {
    Q_OBJECT
public:
    // Reads the stored theme (anything but "light" is dark), writes it back so a missing key becomes
    // "dark", and applies it to the application at once.
    explicit ThemeManager(core::LocalStore& store, QObject* parent = nullptr);
    ~ThemeManager() override;

    ThemeName theme() const { return m_theme; }
    const DesignTokens& tokens() const { return designTokens(m_theme); }

    // Stores and applies `theme`; everything on screen is restyled.
    void setTheme(ThemeName theme);
    void toggle();

    // Rules of a larger unit (the frame, a page family) generated from the tokens and appended to
    // the one application style sheet, now and at every theme change.
    using StyleSheetPart = std::function<QString(const DesignTokens&)>;
    void addStyleSheetPart(StyleSheetPart part);

signals:
    void themeChanged(talvo::widgets::ThemeName theme);

private:
    void apply();

    core::LocalStore& m_store;
    ThemeName m_theme = ThemeName::Dark;
    FocusRing* m_focusRing = nullptr;
    QList<StyleSheetPart> m_parts;
};

// The tokens of the theme last applied to the application (dark before any ThemeManager), for
// widgets that paint themselves.
const DesignTokens& activeTokens();

} // namespace talvo::widgets
