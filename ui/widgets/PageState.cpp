/*
 * One QStackedWidget holds five pages: the skeleton, empty box, error box and locked box, each
 * centred at the state width, and the page's content. Every show method goes through switchTo,
 * which turns the stack and emits screenChanged only when the screen kind changes. The page starts
 * on Loading. bindToLoader wires a loader's changed signal to a chooser that maps the loader's
 * data, loading and error to one of these screens.
 */
#include "ui/widgets/PageState.h"

#include "ui/net/ResourceLoader.h"
#include "ui/widgets/Centred.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/ErrorBox.h"
#include "ui/widgets/LockedBox.h"
#include "ui/widgets/Skeleton.h"
#include "ui/widgets/StateBox.h"

#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace talvo::widgets {

namespace {

// A state box at the one width all state screens share, in the middle of the page.
template <typename Box> QWidget* centredAtStateWidth(Box* box, QWidget* parent)
{
    box->setFixedWidth(metrics::kStateBoxWidthPx);
    return centred(box, parent);
}

} // namespace

// The holders are initialised after the boxes they wrap because they are declared after them.
// m_content starts as an empty placeholder so setContent always has a page to remove.
PageState::PageState(net::RateLimitCountdown& countdown, const core::NetworkStatus& network, QWidget* parent)
    : QWidget(parent)
    , m_stack(new QStackedWidget(this))
    , m_skeleton(new Skeleton(3, this))
    , m_empty(new StateBox(this))
    , m_error(new ErrorBox(countdown, network, this))
    , m_locked(new LockedBox(this))
    , m_loadingHolder(centredAtStateWidth(m_skeleton, this))
    , m_emptyHolder(centredAtStateWidth(m_empty, this))
    , m_errorHolder(centredAtStateWidth(m_error, this))
    , m_lockedHolder(centredAtStateWidth(m_locked, this))
    , m_content(new QWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    for (QWidget* screen : {m_loadingHolder, m_emptyHolder, m_errorHolder, m_lockedHolder, m_content})
        m_stack->addWidget(screen);
    // Loading matches the initial m_screen, so no screenChanged is sent for the starting screen.
    m_stack->setCurrentWidget(m_loadingHolder);
    connect(m_locked, &LockedBox::comparePlansRequested, this, &PageState::comparePlansRequested);
}

void PageState::setContent(QWidget* content)
{
    // The old content is removed and deleted later, as it may be inside its own signal. The new
    // one is only made current when the old one was showing; otherwise the state screen stays.
    const bool shown = m_stack->currentWidget() == m_content;
    m_stack->removeWidget(m_content);
    m_content->deleteLater();
    m_content = content;
    m_stack->addWidget(m_content);
    if (shown)
        m_stack->setCurrentWidget(m_content);
}

void PageState::setSkeletonLines(int lines)
{
    m_skeleton->setLines(lines);
}

void PageState::setLoadingName(TextSource name)
{
    m_skeleton->setName(std::move(name));
}

void PageState::setEmptyText(TextSource title, TextSource text)
{
    m_empty->setTitle(std::move(title));
    m_empty->setText(std::move(text));
}

void PageState::setRetryAction(std::function<void()> retry)
{
    m_error->setRetryAction(std::move(retry));
}

void PageState::setLockedText(TextSource title, TextSource text, std::function<std::optional<QString>()> plan)
{
    m_locked->setTitle(std::move(title));
    m_locked->setText(std::move(text));
    m_plan = std::move(plan);
    // Without this flag showFailure never picks the locked screen, even for a 403.
    m_lockable = true;
}

void PageState::showLoading()
{
    switchTo(PageScreen::Loading, m_loadingHolder);
}

void PageState::showEmpty()
{
    switchTo(PageScreen::Empty, m_emptyHolder);
}

void PageState::showError(const net::RequestError& error)
{
    m_error->setError(error);
    switchTo(PageScreen::Error, m_errorHolder);
}

void PageState::showLocked(std::optional<QString> planName)
{
    m_locked->setPlan(std::move(planName));
    switchTo(PageScreen::Locked, m_lockedHolder);
}

void PageState::showContent()
{
    switchTo(PageScreen::Content, m_content);
}

void PageState::showFailure(const net::RequestError& error)
{
    // The plan is asked for at the moment of failure. Without a plan function, the locked screen
    // leaves out the plan sentence.
    if (m_lockable && net::isForbidden(error))
        showLocked(m_plan ? m_plan() : std::nullopt);
    else
        showError(error);
}

void PageState::switchTo(PageScreen screen, QWidget* holder)
{
    // The stack is set every time, but the signal is only sent on a change of kind. A second error
    // updates the box without another screenChanged.
    m_stack->setCurrentWidget(holder);
    if (screen == m_screen)
        return;
    m_screen = screen;
    emit screenChanged(screen);
}

void bindToLoader(PageState& state, net::ResourceLoader& loader, LoaderScreens screens)
{
    // A QPointer lets retry and follow do nothing once the loader is gone, since the state may
    // outlive it.
    const QPointer<net::ResourceLoader> source(&loader);
    state.setRetryAction([source] {
        if (source)
            source->reload();
    });
    const auto follow = [&state, source, isEmpty = std::move(screens.isEmpty)] {
        if (!source)
            return;
        // Data wins over loading and error. A reload or failed refresh with data still held keeps
        // the content showing.
        if (source->hasData()) {
            // Without an isEmpty test, any data shows the content.
            if (isEmpty && isEmpty(source->data()))
                state.showEmpty();
            else
                state.showContent();
        } else if (source->loading()) {
            state.showLoading();
        } else if (source->error()) {
            state.showFailure(*source->error());
        } else {
            state.showEmpty();
        }
    };
    // The connection uses `state` as its context, so it ends when the state is destroyed; follow
    // holds `state` by reference.
    QObject::connect(&loader, &net::ResourceLoader::changed, &state, follow);
    // One call now brings the state in line with the loader before its first change.
    follow();
}

} // namespace talvo::widgets
