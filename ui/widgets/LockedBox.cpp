/*
 * Wraps one StateBox set to the locked kind, with a lock icon and a primary "Compare plans" action
 * re-emitted as comparePlansRequested. The title goes straight to the box. Text and plan are held
 * here, and refresh hands the box a new combined source whenever either changes.
 */
#include "ui/widgets/LockedBox.h"

#include "ui/i18n/Localisation.h"
#include "ui/widgets/StateBox.h"

#include <QVBoxLayout>

namespace talvo::widgets {

LockedBox::LockedBox(QWidget* parent)
    : QWidget(parent)
    , m_box(new StateBox(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_box);
    m_box->setKind(StateKind::Locked);
    m_box->setIcon(IconKind::Lock, &DesignTokens::accentText);
    m_box->setAction([] { return i18n::text(QStringLiteral("common.comparePlans")); },
                     [this] { emit comparePlansRequested(); }, ButtonVariant::Primary);
    refresh();
}

void LockedBox::setTitle(TextSource title)
{
    m_box->setTitle(std::move(title));
}

void LockedBox::setText(TextSource text)
{
    m_text = std::move(text);
    refresh();
}

void LockedBox::setPlan(std::optional<QString> planName)
{
    m_plan = std::move(planName);
    refresh();
}

void LockedBox::refresh()
{
    // The lambda copies the current text and plan, so each later evaluation by the box uses these
    // values in the locale of that moment. Empty parts are removed before the join: with no text
    // and plan "Pro", the result is only the "your plan" sentence, with no leading space.
    m_box->setText([text = m_text, plan = m_plan] {
        QStringList parts;
        if (text)
            parts << text();
        if (plan)
            parts << i18n::text(QStringLiteral("common.yourPlan"), {{QStringLiteral("plan"), *plan}});
        parts.removeAll(QString());
        return parts.join(u' ');
    });
}

} // namespace talvo::widgets
