/*
 * Drives the chart page in a real window for end-to-end tests. start builds the app frame on the
 * client's manual timers, in-memory store and manual network status, adds the sign-in pages and a
 * chart page that shares one UserStores, and shows the window. The screen queries find visible
 * locked, error and state boxes under the current chart page and check whether the workspace
 * contains them. An application-wide event filter records a PaintedFrame for each paint of the
 * current page's canvas, and waitForFrame walks those records with a cursor while waitFor pumps
 * events and fires due timers.
 */
#include "tests/e2e_chart/ChartClient.h"

#include "ui/auth/AuthPages.h"
#include "ui/chart/ChartDriver.h"
#include "ui/chart/ChartPage.h"
#include "ui/chart/ChartWorkspace.h"
#include "ui/drawing/canvas/ChartCanvas.h"
#include "ui/frame/AppFrame.h"
#include "ui/frame/FrameServices.h"
#include "ui/indicators/UserStores.h"
#include "ui/net/Credentials.h"
#include "ui/net/QtHttpTransport.h"
#include "ui/widgets/ErrorBox.h"
#include "ui/widgets/LockedBox.h"
#include "ui/widgets/StateBox.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <climits>

namespace talvo::testing {

namespace {

const QString kNoInstrumentsTitle = QStringLiteral("No instruments yet");
const QString kNoCandlesTitle = QStringLiteral("No candles yet");

// The visible box of a kind, inside `inside` or outside it.
template <typename Box> Box* visibleBox(QWidget* root, const QWidget* workspace, bool inWorkspace)
{
    // Returns the first visible Box under `root` whose being inside `workspace` matches
    // `inWorkspace`; `workspace` must not be null.
    if (!root)
        return nullptr;
    for (Box* box : root->findChildren<Box*>()) {
        if (box->isVisible() && workspace->isAncestorOf(box) == inWorkspace)
            return box;
    }
    return nullptr;
}

// A card of the page or the workspace (not the inner box of an error or locked box) with this title.
widgets::StateBox* visibleCard(QWidget* root, const QString& title)
{
    if (!root)
        return nullptr;
    // Any visible state box with exactly this title counts, taken in findChildren order.
    for (widgets::StateBox* box : root->findChildren<widgets::StateBox*>()) {
        if (box->isVisible() && box->titleText() == title)
            return box;
    }
    return nullptr;
}

} // namespace

ChartClient::ChartClient() = default;

ChartClient::~ChartClient()
{
    // Removed first, so that no further paint event reaches this client while it is being torn
    // down.
    qApp->removeEventFilter(this);
    // Members are destroyed in reverse order, which would take m_stores before m_frame. Resetting
    // the frame here ends the page while the stores it holds still exist.
    m_frame.reset(); // the page leaves before the stores it uses
}

void ChartClient::start(const QString& baseUrl, const QString& location, const QString& sessionToken, int windowWidthPx)
{
    // Stored before the frame exists so the frame starts signed in; with an empty token nothing is
    // stored.
    if (!sessionToken.isEmpty())
        store.setText(QString::fromLatin1(net::kSessionTokenKey), sessionToken);
    // Made before the frame, whose config takes it by reference.
    m_transport = std::make_unique<net::QtHttpTransport>(baseUrl);
    m_frame = std::make_unique<frame::AppFrame>(
        frame::AppFrameConfig{timers, store, network, *m_transport, net::BuildKind::Desktop, {}, baseUrl, {}});
    frame::FrameServices& services = m_frame->services();
    // Built from the frame's services, so it can only come after the frame.
    m_stores =
        std::make_unique<indicators::UserStores>(services.client, services.timers, services.store, services.session);
    auth::addAuthPages(*m_frame);
    // The factory captures `this` and hands every chart page the same stores.
    m_frame->addPage(QStringLiteral("chart"),
                     [this](frame::FrameServices& services, const frame::RouteMatch&, const frame::Location& at) {
                         return new chart::ChartPage(services, *m_stores, at);
                     });
    // Installed before show so the canvas's first paints are recorded.
    qApp->installEventFilter(this);
    m_frame->resize(windowWidthPx, 800);
    m_frame->show();
    m_frame->start(location);
}

chart::ChartPage* ChartClient::page() const
{
    return m_frame ? qobject_cast<chart::ChartPage*>(m_frame->currentPage()) : nullptr;
}

PageScreen ChartClient::screen() const
{
    // The checks run in precedence order: a locked box, then an error box outside the workspace,
    // then the empty-list card, then the workspace. Anything else counts as loading, and a current
    // page that is not a chart page gives None.
    chart::ChartPage* current = page();
    if (!current)
        return PageScreen::None;
    const QWidget* workspace = current->workspace();
    if (visibleBox<widgets::LockedBox>(current, workspace, false))
        return PageScreen::Locked;
    if (visibleBox<widgets::ErrorBox>(current, workspace, false))
        return PageScreen::ListError;
    if (visibleCard(current, kNoInstrumentsTitle))
        return PageScreen::NoInstruments;
    if (workspace->isVisible())
        return PageScreen::Workspace;
    return PageScreen::Loading;
}

ChartScreen ChartClient::chartScreen() const
{
    chart::ChartPage* current = page();
    if (!current)
        return ChartScreen::Loading;
    chart::ChartWorkspace* workspace = current->workspace();
    // Only the workspace is searched below, so page-level boxes never count as chart screens.
    if (workspace->chartShown())
        return ChartScreen::Chart;
    if (visibleBox<widgets::ErrorBox>(workspace, workspace, true))
        return ChartScreen::Error;
    if (visibleCard(workspace, kNoCandlesTitle))
        return ChartScreen::NoCandles;
    return ChartScreen::Loading;
}

widgets::ErrorBox* ChartClient::visibleError() const
{
    chart::ChartPage* current = page();
    if (!current)
        return nullptr;
    widgets::ErrorBox* box = visibleBox<widgets::ErrorBox>(current, current->workspace(), false);
    // A page-level error wins over one inside the workspace.
    return box ? box : visibleBox<widgets::ErrorBox>(current->workspace(), current->workspace(), true);
}

bool ChartClient::pressTryAgain() const
{
    widgets::ErrorBox* box = visibleError();
    if (!box)
        return false;
    // The first visible button labelled exactly "Try again" is clicked; an error box without one
    // gives false.
    for (QPushButton* button : box->findChildren<QPushButton*>()) {
        if (button->isVisible() && button->text() == QStringLiteral("Try again")) {
            button->click();
            return true;
        }
    }
    return false;
}

QString ChartClient::visibleTitle() const
{
    chart::ChartPage* current = page();
    if (!current)
        return {};
    // The first visible state box in findChildren order gives the title; empty when there is no
    // page or no visible box.
    for (widgets::StateBox* box : current->findChildren<widgets::StateBox*>()) {
        if (box->isVisible())
            return box->titleText();
    }
    return {};
}

QString ChartClient::visibleText() const
{
    chart::ChartPage* current = page();
    if (!current)
        return {};
    for (widgets::StateBox* box : current->findChildren<widgets::StateBox*>()) {
        if (box->isVisible())
            return box->bodyText();
    }
    return {};
}

bool ChartClient::waitFor(const std::function<bool()>& done, int timeoutMs)
{
    // qWaitFor processes events until `done` holds or the time runs out. advance(0) fires manual
    // timers already due without moving their clock; without it they would never fire while the
    // test waits.
    return QTest::qWaitFor(
        [&] {
            timers.advance(0);
            return done();
        },
        timeoutMs);
}

bool ChartClient::waitForFrame(const std::function<bool(const PaintedFrame&)>& wanted, int timeoutMs)
{
    const bool found = waitFor(
        [&] {
            // Checks every frame recorded since the cursor and moves past each one rejected. On a
            // match the loop returns before its increment, so the cursor still points at the
            // match.
            for (; m_waitedFrames < m_frames.size(); ++m_waitedFrames) {
                if (wanted(m_frames[m_waitedFrames]))
                    return true;
            }
            return false;
        },
        timeoutMs);
    if (found)
        ++m_waitedFrames; // the next wait looks past this frame
    return found;
}

QString ChartClient::shoot(const QString& name)
{
    const QString runDir = QDir::temp().filePath(QStringLiteral("tst_e2e_chart"));
    // Shots go to a tst_e2e_chart folder in the system temp directory; a folder that cannot be
    // made gives an empty path.
    if (!QDir().mkpath(runDir))
        return {};
    const QPixmap shot = m_frame->grab();
    const QString path = QDir(runDir).filePath(name);
    if (!shot.save(path))
        return {};
    const QString extraDir = qEnvironmentVariable("TALVO_SHOT_DIR");
    // A failed copy to TALVO_SHOT_DIR also gives an empty result, even though the first file was
    // saved.
    if (!extraDir.isEmpty() && !shot.save(QDir(extraDir).filePath(name)))
        return {};
    return path;
}

bool ChartClient::eventFilter(QObject* watched, QEvent* event)
{
    // Only paints of the current chart page's canvas are recorded; other canvases are ignored.
    if (event->type() == QEvent::Paint && qobject_cast<canvas::ChartCanvas*>(watched)) {
        chart::ChartPage* current = page();
        if (current && current->canvas() == watched)
            m_frames.push_back(describeFrame());
    }
    // The event is always passed on, never consumed.
    return QObject::eventFilter(watched, event);
}

PaintedFrame ChartClient::describeFrame() const
{
    chart::ChartPage* current = page();
    // Called only from eventFilter after a current page was found, so `current` is not null here.
    drawing::ChartController& controller = current->workspace()->driver().controller();
    const canvas::ChartModel& model = current->canvas()->model();
    PaintedFrame frame;
    for (int pane = 0; pane < model.paneCount(); ++pane) {
        for (const canvas::Series* series : model.seriesOfPane(pane)) {
            // The first candlestick series sets the count. A later one is taken only while the
            // count is still 0, and otherwise falls through to the indicator check.
            if (series->kind() == canvas::SeriesKind::Candlestick && frame.candles == 0) {
                frame.candles = series->size();
                int step = INT_MAX;
                // Starts at max(1, size − 10), so at most ten gaps: with 300 candles 15 minutes
                // apart, i runs 290 to 299 and every gap is 900 s. A single candle leaves step at
                // INT_MAX, reported as 0.
                for (int i = std::max(1, series->size() - 10); i < series->size(); ++i)
                    step = std::min(step, int(series->timeAt(i) - series->timeAt(i - 1)));
                frame.candleStepSec = step == INT_MAX ? 0 : step;
            } else if (series->size() > 0 && controller.codeOfSeries(series->id())) {
                ++frame.indicatorSeries;
            }
        }
    }
    return frame;
}

} // namespace talvo::testing
