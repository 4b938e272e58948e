/*
 * Grabs a widget once for each pairing of the dark and light themes with the en and hu locales and
 * saves one PNG per pairing into the directory named by TALVO_SHOT_DIR. It does nothing when that
 * variable is unset or empty, and it leaves the theme dark and the locale English.
 */
#pragma once
// Saves a widget in both themes and both languages when TALVO_SHOT_DIR is set, to be looked at.

#include "ui/i18n/Localisation.h"
#include "ui/widgets/ThemeManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

namespace talvo::testing {

inline void shootBoth(QWidget* widget, widgets::ThemeManager& theme, const QString& name)
{
    const QString dir = qEnvironmentVariable("TALVO_SHOT_DIR");
    if (dir.isEmpty())
        return;
    for (const widgets::ThemeName shade : {widgets::ThemeName::Dark, widgets::ThemeName::Light}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("hu")}) {
            theme.setTheme(shade);
            i18n::setLocale(locale);
            // Several rounds of event processing let the theme and locale changes repaint before
            // the grab.
            for (int round = 0; round < 5; ++round)
                QCoreApplication::processEvents();
            widget->grab().save(
                QDir(dir).filePath(QStringLiteral("%1-%2-%3.png").arg(name, widgets::themeNameText(shade), locale)));
        }
    }
    // Later tests expect the dark theme and English, so both are reset whatever the last pairing
    // was.
    theme.setTheme(widgets::ThemeName::Dark);
    i18n::setLocale(QStringLiteral("en"));
}

} // namespace talvo::testing
