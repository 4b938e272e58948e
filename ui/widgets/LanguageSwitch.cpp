/*
 * Puts a small two-option SegmentedControl in a margin-less row and keeps it in step with the
 * locale both ways. A press stores and switches the locale through chooseLocale. The subscription
 * moves the pressed option when the locale changes by any other path.
 */
#include "ui/widgets/LanguageSwitch.h"

#include "ui/i18n/Localisation.h"
#include "ui/widgets/SegmentedControl.h"

#include <QHBoxLayout>

namespace talvo::widgets {

LanguageSwitch::LanguageSwitch(core::LocalStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_control(new SegmentedControl(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_control);
    // Language names are written in their own language, the same in every locale.
    m_control->setOptions({
        {QStringLiteral("hu"), fixedText(QStringLiteral("HU")), fixedText(QStringLiteral("Magyar")), true},
        {QStringLiteral("en"), fixedText(QStringLiteral("EN")), fixedText(QStringLiteral("English")), true},
    });
    m_control->setSmall(true);
    m_control->setGroupName([] { return i18n::text(QStringLiteral("common.language")); });
    // A current locale that is neither "hu" nor "en" leaves no option pressed, since a button is
    // only checked when its value equals the control's value.
    m_control->setValue(i18n::locale());
    connect(m_control, &SegmentedControl::activated, this,
            [this](const QString& locale) { i18n::chooseLocale(m_store, locale); });
    i18n::subscribe(this, [this](const QString& locale) { m_control->setValue(locale); });
}

} // namespace talvo::widgets
