/*
 * Keeps every input in `m_state`, and each setter returns early when nothing changed. Inputs that
 * shape the blocks (theme colours, indicators, visible codes, layout, pane requests, forward
 * focus, locale) go through `sync`, which creates, updates or removes the per-pane blocks. `sync`
 * then calls `refresh`. Value inputs go through `refresh` alone, which fills every block at one
 * `nowMs` and then `place` moves them. Pointer enters and leaves from the blocks pass through
 * `m_grace` before `pointedCodeChanged` fires.
 */
#include "ui/chart/legend/ChartLegend.h"

#include "ui/i18n/Localisation.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace talvo::legend {

ChartLegend::ChartLegend(QWidget* chartHost, core::Timers& timers)
    : QObject(chartHost)
    , m_host(chartHost)
    , m_timers(timers)
    , m_grace(timers, [this](const std::optional<QString>& code) {
        m_pointed = code;
        emit pointedCodeChanged(code);
    })
{
    // Starts from the dark tokens, so the blocks have colours before any `setTheme` call.
    setTheme(widgets::designTokens(widgets::ThemeName::Dark));
    i18n::subscribe(this, [this](const QString&) { sync(); });
}

ChartLegend::~ChartLegend()
{
    // Only blocks still alive are deleted, because the `QPointer` is null for any block the host
    // already destroyed.
    for (const QPointer<PaneLegend>& block : m_blocks)
        delete block.data();
}

std::vector<PaneLegend*> ChartLegend::blocks() const
{
    std::vector<PaneLegend*> alive;
    for (const QPointer<PaneLegend>& block : m_blocks) {
        if (block)
            alive.push_back(block.data());
    }
    return alive;
}

void ChartLegend::setTheme(const widgets::DesignTokens& tokens)
{
    const LegendColours colours{tokens.text,     tokens.muted, tokens.up,          tokens.down,
                                tokens.legendBg, tokens.hover, tokens.borderStrong};
    // Only the colours the legend uses are compared, so other token changes cause no sync.
    if (colours == m_state.colours)
        return;
    m_state.colours = colours;
    sync();
}

void ChartLegend::setIndicators(const QList<indicators::ChartIndicator>& catalog,
                                const QList<indicators::PaneSpec>& panes)
{
    if (catalog == m_state.catalog && panes == m_state.panes)
        return;
    m_state.catalog = catalog;
    m_state.panes = panes;
    sync();
}

void ChartLegend::setVisibleCodes(const QSet<QString>& visible)
{
    if (visible == m_state.visible)
        return;
    m_state.visible = visible;
    sync();
}

void ChartLegend::setWithdrawn(bool withdrawn)
{
    if (withdrawn == m_state.withdrawn)
        return;
    m_state.withdrawn = withdrawn;
    refresh();
}

void ChartLegend::setTimeFrame(qint64 tfSec)
{
    // Clamped to at least one second, so 0 or a negative value becomes 1.
    tfSec = std::max<qint64>(tfSec, 1);
    if (tfSec == m_state.tfSec)
        return;
    m_state.tfSec = tfSec;
    refresh();
}

void ChartLegend::setHead(const LegendHead& head)
{
    if (head == m_state.head)
        return;
    m_state.head = head;
    refresh();
}

void ChartLegend::setTimeZone(const QString& ianaName)
{
    if (ianaName == m_state.timeZone)
        return;
    m_state.timeZone = ianaName;
    refresh();
}

void ChartLegend::setStore(const market::ChartStore* store)
{
    // There is no equality check, because the same store pointer may hold new data.
    m_state.store = store;
    refresh();
}

void ChartLegend::setForming(const std::optional<market::FormingBar>& forming)
{
    m_state.forming = forming;
    refresh();
}

void ChartLegend::setData(const market::ChartStore* store, const std::optional<market::FormingBar>& forming)
{
    m_state.store = store;
    m_state.forming = forming;
    refresh();
}

void ChartLegend::setHover(const std::optional<drawing::HoverPoint>& hover)
{
    // Only whether there is a hover and its time are compared. The new hover is always stored, but
    // the blocks refresh only when one of those two changes.
    const bool same =
        hover.has_value() == m_state.hover.has_value() && (!hover || hover->timeSec == m_state.hover->timeSec);
    m_state.hover = hover;
    if (!same)
        refresh();
}

void ChartLegend::setLayout(const std::vector<drawing::PaneBox>& boxes, int relieved)
{
    if (boxes == m_state.boxes && relieved == m_state.relieved)
        return;
    m_state.boxes = boxes;
    m_state.relieved = relieved;
    sync();
}

void ChartLegend::setPaneAsk(const drawing::PaneAsk& ask)
{
    if (ask == m_state.ask)
        return;
    m_state.ask = ask;
    sync();
}

void ChartLegend::setForwardFocus(const std::optional<ForwardFocus>& focus)
{
    if (focus == m_state.forwardFocus)
        return;
    m_state.forwardFocus = focus;
    sync();
}

void ChartLegend::setFocusedCode(const std::optional<QString>& code)
{
    if (code == m_state.focused)
        return;
    m_state.focused = code;
    refresh();
}

PaneLegend* ChartLegend::block(const QString& paneId) const
{
    for (PaneLegend* block : blocks()) {
        if (block->box().id == paneId)
            return block;
    }
    return nullptr;
}

void ChartLegend::sync()
{
    // Without the host there is no widget to parent or place blocks on.
    if (!m_host)
        return;
    std::vector<QPointer<PaneLegend>> kept;
    // `kept` follows the order of the boxes, so `m_blocks` ends up in layout order.
    for (const drawing::PaneBox& box : m_state.boxes) {
        if (PaneLegend* block = this->block(box.id)) {
            block->sync(box, m_state);
            kept.push_back(block);
            continue;
        }
        auto* block = new PaneLegend(box, m_state, m_host);
        connect(block, &PaneLegend::codePointed, this, [this](const QString& code) { m_grace.set(code); });
        connect(block, &PaneLegend::codeLeft, this, [this](const QString&) { m_grace.set(std::nullopt); });
        connect(block, &PaneLegend::groupVisibilityWanted, this, &ChartLegend::visibilityRequested);
        connect(block, &PaneLegend::paneToggled, this,
                [this](const drawing::PaneBox& toggled) { emit paneAskRequested(toggledPane(m_state.ask, toggled)); });
        // Emits the flipped force flag but leaves `m_state.ask` as it is until the page sends it
        // back through `setPaneAsk`.
        connect(block, &PaneLegend::roomClicked, this, [this] {
            drawing::PaneAsk next = m_state.ask;
            next.force = !next.force;
            emit paneAskRequested(next);
        });
        block->show();
        kept.push_back(block);
    }
    // A pane gone takes its block along (deleted later: a click on its toggle may have led here).
    for (PaneLegend* block : blocks()) {
        if (std::find(kept.begin(), kept.end(), block) == kept.end()) {
            block->hide();
            block->deleteLater();
        }
    }
    m_blocks = std::move(kept);
    refresh();
}

void ChartLegend::refresh()
{
    // A single `nowMs` keeps all blocks consistent within one refresh.
    const qint64 nowMs = m_timers.nowMs();
    for (PaneLegend* block : blocks())
        block->refresh(m_state, nowMs);
    place();
}

void ChartLegend::place()
{
    // The lowest pane edge, which `blockLeft` takes as the chart's bottom.
    int chartBottom = 0;
    for (const drawing::PaneBox& box : m_state.boxes)
        chartBottom = std::max(chartBottom, box.top + box.height);
    for (PaneLegend* block : blocks()) {
        const int top = blockTop(block->box());
        const int left = blockLeft(top, blockHeight(block->box(), block->rows()), chartBottom);
        block->move(left, top);
        // Raised so each block stays above the chart drawn in the same host.
        block->raise();
    }
}

} // namespace talvo::legend
