/*
 * A three-page stack: the locked box and the empty box, each centred in a holder, and the caller's
 * content. It starts on the content page, matching `m_screen`'s default. `showScreen` records the
 * screen and switches page. The box heights are refitted when the locale changes, and when the
 * locked box is shown.
 */
#include "ui/chart/forecast/ViewNotices.h"

#include "ui/widgets/Centred.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/LockedBox.h"
#include "ui/widgets/StateBox.h"

namespace talvo::forecast {

namespace {

// The notices stand at the width of every state screen.
template <typename Box> Box* atStateWidth(Box* box)
{
    // A fixed width gives the wrapped text a known width to measure against in `fitHeight`.
    box->setFixedWidth(widgets::metrics::kStateBoxWidthPx);
    return box;
}

// A box whose text wraps is as tall as its text needs at that width.
void fitHeight(QWidget* box)
{
    // Boxes without height-for-width are left as they are. Otherwise wrapped text could be cut off
    // at the fixed width.
    if (box->hasHeightForWidth())
        box->setMinimumHeight(box->heightForWidth(widgets::metrics::kStateBoxWidthPx));
}

} // namespace

ViewNotices::ViewNotices(widgets::TextSource lockedTitle, widgets::TextSource lockedText, QWidget* content,
                         QWidget* parent)
    : QStackedWidget(parent)
    , m_locked(atStateWidth(new widgets::LockedBox(this)))
    , m_empty(atStateWidth(new widgets::StateBox(this)))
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
    // The locked box's "Compare plans" request is passed on through this widget's own signal.
    connect(m_locked, &widgets::LockedBox::comparePlansRequested, this, &ViewNotices::comparePlansRequested);
    // New texts wrap differently, so both boxes are measured again.
    widgets::onLocaleChange(this, [this] {
        fitHeight(m_locked);
        fitHeight(m_empty);
    });
}

void ViewNotices::showScreen(ViewScreen screen, const std::optional<QString>& plan)
{
    m_screen = screen;
    switch (screen) {
    case ViewScreen::Locked:
        // The plan changes the box's text, so it is set before the height is fitted.
        m_locked->setPlan(plan);
        fitHeight(m_locked);
        setCurrentWidget(m_lockedHolder);
        return;
    case ViewScreen::Empty: setCurrentWidget(m_emptyHolder); return;
    case ViewScreen::Content: setCurrentWidget(m_content); return;
    }
}

} // namespace talvo::forecast
