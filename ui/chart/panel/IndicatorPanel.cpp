/*
 * Builds the side panel: a title row with a collapse button, then, in a scroll area, the indicator
 * groups (or a locked box in their place), followed by the predictions, display and heatmap
 * sections, all driven by one PanelEditor that the panel owns. Each setter writes one field of the
 * editor's model through updateModel. The editor's modelChanged signal is connected to refresh,
 * which first syncs the group widgets to the model and then hands the model to every section. The
 * editor's other signals are passed on unchanged as the panel's own signals. Group sections are
 * kept by group id, so refreshes reuse them, and the layout and Tab chain are rebuilt only when
 * groups or rows come or go.
 */
#include "ui/chart/panel/IndicatorPanel.h"

#include "ui/chart/panel/ArrowNavigation.h"
#include "ui/chart/panel/DisplaySection.h"
#include "ui/chart/panel/GroupSection.h"
#include "ui/chart/panel/HeatmapSection.h"
#include "ui/chart/panel/PanelControls.h"
#include "ui/chart/panel/PanelStyle.h"
#include "ui/chart/panel/PredictionsSection.h"
#include "ui/indicators/IndicatorGroups.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/LockedBox.h"
#include "ui/widgets/StyleEngine.h"
#include "ui/widgets/ThemeManager.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace talvo::panel {

namespace {

// Icon markup for the collapse button; restyle draws it at 16 px in the theme's text2 colour.
const QString kCollapseSvg = QStringLiteral(
    R"(<path d="M9 6l6 6-6 6" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round"/>)");

// Only the object name is set here, so any look the line has comes from style rules that match
// that name.
QFrame* makeSeparator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("panelSeparator"));
    return line;
}

// Every widget below `root` that takes focus by Tab, in the order of the widget tree (which is
// the order the panel builds its rows in).
void collectTabStops(QWidget* root, QList<QWidget*>& stops)
{
    for (QObject* child : root->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Skips children that are not widgets, and also top-level windows parented here, because a
        // window keeps its own Tab chain.
        if (!widget || widget->isWindow())
            continue;
        // Tests the TabFocus bit, so StrongFocus widgets count as well; the function still
        // recurses into each widget, whether or not it was collected.
        if (widget->focusPolicy() & Qt::TabFocus)
            stops << widget;
        // Depth-first, so a container's own stop comes before its children and before the next
        // sibling: a row's button, then its side buttons, then its chips.
        collectTabStops(widget, stops);
    }
}

} // namespace

// m_navigation starts null and is created later, once the content widget it needs exists.
IndicatorPanel::IndicatorPanel(ChartPrefsStore& prefs, QWidget* parent)
    : QFrame(parent)
    , m_editor(std::make_unique<PanelEditor>(prefs))
    , m_navigation(nullptr)
    , m_collapse(new QToolButton(this))
    , m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("indicatorPanel"));
    setFixedWidth(widgets::metrics::kSidePanelWidthPx);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setContentsMargins(12, 8, 8, 8);
    auto* title = makeSectionTitle(widgets::catalogText(QStringLiteral("panel.indicators")), this);
    title->setObjectName(QStringLiteral("panelTitle"));
    head->addWidget(title, 1);
    m_collapse->setObjectName(QStringLiteral("panelCollapse"));
    m_collapse->setProperty("variant", QStringLiteral("ghost"));
    m_collapse->setFocusPolicy(Qt::StrongFocus);
    m_collapse->setCursor(Qt::PointingHandCursor);
    // The same catalog text goes into both the tooltip and the accessible name, through the
    // callback.
    widgets::bindText(m_collapse, widgets::catalogText(QStringLiteral("panel.collapse")), [this](const QString& text) {
        m_collapse->setToolTip(text);
        m_collapse->setAccessibleName(text);
    });
    // The button does not hide the panel itself; it writes the panel preference to false, and
    // whatever reads that preference acts on it.
    connect(m_collapse, &QToolButton::clicked, this, [this] { m_editor->prefs().setPanel(false); });
    head->addWidget(m_collapse);
    layout->addLayout(head);
    layout->addWidget(makeSeparator(this));

    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus); // Tab goes straight to the rows
    layout->addWidget(m_scroll, 1);
    // Has no parent until setWidget at the end of the constructor, which places it in the scroll
    // area and gives ownership to the scroll area.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("panelContent"));
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(8, 8, 12, 16);
    body->setSpacing(10);
    // Arrow-key moves scroll their target into view, with 8 px of horizontal margin and 24 px of
    // vertical margin.
    m_navigation = new ArrowNavigation(
        content, [this](QWidget* w) { m_scroll->ensureWidgetVisible(w, 8, 24); }, this);

    // The groups have their own host and layout so that syncGroups can reorder them without
    // touching the other sections, and so refresh can hide all of them at once when the plan is
    // locked.
    m_groupsHost = new QWidget(content);
    m_groupsLayout = new QVBoxLayout(m_groupsHost);
    m_groupsLayout->setContentsMargins(0, 0, 0, 0);
    m_groupsLayout->setSpacing(2);
    body->addWidget(m_groupsHost);
    m_locked = new widgets::LockedBox(content);
    m_locked->setTitle(widgets::catalogText(QStringLiteral("panel.indicators")));
    m_locked->setText(widgets::catalogText(QStringLiteral("panel.lockedText")));
    // Signal to signal: the box's request goes out through the editor, and from there through this
    // panel's comparePlansRequested.
    connect(m_locked, &widgets::LockedBox::comparePlansRequested, m_editor.get(), &PanelEditor::comparePlansRequested);
    body->addWidget(m_locked);
    m_predictions = new PredictionsSection(*m_editor, content);
    body->addWidget(makeSeparator(content));
    body->addWidget(m_predictions);
    m_display = new DisplaySection(*m_editor, content);
    body->addWidget(makeSeparator(content));
    body->addWidget(m_display);
    m_heatmap = new HeatmapSection(*m_editor, content);
    body->addWidget(makeSeparator(content));
    body->addWidget(m_heatmap);
    // The stretch keeps the sections packed at the top when they are shorter than the scroll area.
    body->addStretch(1);
    m_scroll->setWidget(content);

    // From here on, each editor signal is re-emitted with its arguments unchanged.
    PanelEditor* editor = m_editor.get();
    connect(editor, &PanelEditor::modelChanged, this, &IndicatorPanel::refresh);
    connect(editor, &PanelEditor::settingsChanged, this, &IndicatorPanel::settingsChanged);
    connect(editor, &PanelEditor::visibilityChanged, this, &IndicatorPanel::visibilityChanged);
    connect(editor, &PanelEditor::visibleCodesChanged, this, &IndicatorPanel::visibleCodesChanged);
    connect(editor, &PanelEditor::futureBandChanged, this, &IndicatorPanel::futureBandChanged);
    connect(editor, &PanelEditor::magnifierRequested, this, &IndicatorPanel::magnifierRequested);
    connect(editor, &PanelEditor::codePointed, this, &IndicatorPanel::codePointed);
    connect(editor, &PanelEditor::codeLeft, this, &IndicatorPanel::codeLeft);
    connect(editor, &PanelEditor::separateRequested, this, &IndicatorPanel::separateRequested);
    connect(editor, &PanelEditor::backToGeneralRequested, this, &IndicatorPanel::backToGeneralRequested);
    connect(editor, &PanelEditor::resetSettingsRequested, this, &IndicatorPanel::resetSettingsRequested);
    connect(editor, &PanelEditor::resetViewRequested, this, &IndicatorPanel::resetViewRequested);
    connect(editor, &PanelEditor::comparePlansRequested, this, &IndicatorPanel::comparePlansRequested);

    // Runs before the first refresh so the theme's rules are in place before the groups are built
    // from the initial model.
    restyle();
    refresh();
}

IndicatorPanel::~IndicatorPanel() = default;

void IndicatorPanel::setIndicators(const QList<indicators::ChartIndicator>& indicators)
{
    // Each setter replaces a single model field; the lambda captures by reference and runs inside
    // the call.
    m_editor->updateModel([&](PanelModel& m) { m.indicators = indicators; });
}

void IndicatorPanel::setSettings(const indicators::ChartSettings& settings)
{
    m_editor->updateModel([&](PanelModel& m) { m.settings = settings; });
}

void IndicatorPanel::setTimeFrame(market::TimeFrame tf)
{
    m_editor->updateModel([&](PanelModel& m) { m.tf = tf; });
}

void IndicatorPanel::setContext(const PanelContext& context)
{
    m_editor->updateModel([&](PanelModel& m) { m.context = context; });
}

void IndicatorPanel::setSettingsState(const SettingsState& state)
{
    m_editor->updateModel([&](PanelModel& m) { m.settingsState = state; });
}

void IndicatorPanel::setLastValues(const QHash<QString, double>& lastValues)
{
    m_editor->updateModel([&](PanelModel& m) { m.lastValues = lastValues; });
}

void IndicatorPanel::setForwardErrors(const QHash<QString, std::vector<indicators::LeadError>>& errors)
{
    m_editor->updateModel([&](PanelModel& m) { m.forwardErrors = errors; });
}

void IndicatorPanel::setMagnifierCode(const std::optional<QString>& code)
{
    m_editor->updateModel([&](PanelModel& m) { m.magnifierCode = code; });
}

void IndicatorPanel::setFocusedCode(const std::optional<QString>& code)
{
    m_editor->updateModel([&](PanelModel& m) { m.focusedCode = code; });
}

void IndicatorPanel::refresh()
{
    // Runs first so that sections for newly listed groups exist before the loop below refreshes
    // them.
    syncGroups();
    const PanelModel& model = m_editor->model();
    // When locked, the box replaces the groups and the predictions; the display and heatmap
    // sections stay and are still refreshed.
    m_locked->setVisible(model.context.locked);
    m_locked->setPlan(model.context.planName);
    m_groupsHost->setVisible(!model.context.locked);
    for (GroupSection* group : std::as_const(m_groups))
        group->refresh(model);
    m_predictions->setVisible(!model.context.locked);
    m_predictions->refresh(model);
    m_display->refresh(model);
    m_heatmap->refresh(model);
}

void IndicatorPanel::syncGroups()
{
    // Values and switches are refreshed in place and keyboard focus stays where it is; widgets are
    // made or dropped only for groups, rows and forward controls that come or go.
    const PanelModel& model = m_editor->model();
    QList<GroupSection*> groups;
    // Walks the group table in its own order, so panel order follows the table, and skips groups
    // with no indicators in the model.
    for (const indicators::GroupRecord& record : indicators::groupTable()) {
        if (model.ofGroup(record.group).isEmpty())
            continue;
        // Reuses the section kept under this group's id, or makes a new one with the lambda.
        groups << m_keptGroups.take(indicators::groupId(record.group), [&] {
            return new GroupSection(record.group, *m_editor, *m_navigation, m_groupsHost);
        });
    }
    // Deals with the sections that were not taken in this pass; its result seeds `changed`.
    bool changed = m_keptGroups.sweep();
    if (groups != m_groups) {
        m_groups = groups;
        // Only a different list of groups, or a different order, reaches the layout.
        widgets::placeInOrder(m_groupsLayout, {groups.begin(), groups.end()});
    }
    for (GroupSection* group : std::as_const(m_groups))
        changed = group->syncRows(model) || changed;
    if (changed)
        orderTabStops();
}

void IndicatorPanel::orderTabStops()
{
    QList<QWidget*> stops;
    // Starts from the panel itself, so the collapse button leads the chain ahead of the rows.
    collectTabStops(this, stops);
    // Links each pair of neighbours: for stops A, B, C it sets A→B and B→C. With zero or one stop,
    // nothing is linked.
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

void IndicatorPanel::changeEvent(QEvent* event)
{
    // Setting the new theme's rules sends a palette change of its own, which finds them set.
    if (event->type() == QEvent::PaletteChange && restyle())
        refresh(); // icons drawn in the old theme's colours
    QFrame::changeEvent(event);
}

bool IndicatorPanel::restyle()
{
    // The application's palette changes with the theme; the panel's rules follow it.
    const widgets::DesignTokens& tokens = widgets::activeTokens();
    // The icon is redrawn on every call, at the current pixel ratio, even when the style sheet
    // turns out to be unchanged.
    m_collapse->setIcon(QIcon(widgets::svgPixmap(kCollapseSvg, tokens.text2, 16, devicePixelRatioF())));
    // False means the sheet was already set; update and the refresh in changeEvent are skipped.
    if (!widgets::setOwnStyleSheet(this, panelStyleSheet(tokens)))
        return false;
    update();
    return true;
}

} // namespace talvo::panel
