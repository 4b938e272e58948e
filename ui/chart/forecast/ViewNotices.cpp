#include "ui/chart/forecast/ViewNotices.h"

#include "ui/widgets/Centred.h"
#include "ui/widgets/LockedBox.h"
#include "ui/widgets/StateBox.h"

namespace talvo::forecast {

ViewNotices::ViewNotices(widgets::TextSource lockedTitle, widgets::TextSource lockedText, QWidget* content,
                         QWidget* parent)
    : QStackedWidget(parent)
    , m_locked(new widgets::LockedBox(this))
    , m_empty(new widgets::StateBox(this))
    , m_lockedHolder(widgets::centred(m_locked, this))
    , m_emptyHolder(widgets::centred(m_empty, this))
    , m_content(content)
{
    m_locked->setTitle(std::move(lockedTitle));
    m_locked->setText(std::move(lockedText));
    m_empty->setTitle(widgets::catalogText(QStringLiteral("forecast.empty")));
    m_empty->setText(widgets::catalogText(QStringLiteral("forecast.emptyText")));
    addWidget(m_lockedHolder);
    addWidget(m_emptyHolder);
    addWidget(m_content);
    setCurrentWidget(m_content);
    connect(m_locked, &widgets::LockedBox::comparePlansRequested, this, &ViewNotices::comparePlansRequested);
}

void ViewNotices::showScreen(ViewScreen screen, const std::optional<QString>& plan)
{
    m_screen = screen;
    switch (screen) {
    case ViewScreen::Locked:
        m_locked->setPlan(plan);
        setCurrentWidget(m_lockedHolder);
        return;
    case ViewScreen::Empty: setCurrentWidget(m_emptyHolder); return;
    case ViewScreen::Content: setCurrentWidget(m_content); return;
    }
}

} // namespace talvo::forecast
