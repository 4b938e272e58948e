/*
 * Builds and updates the legend block drawn over one chart pane. sync turns a LegendState into a
 * list of rows. The row builders fetch their widgets from m_kept by string keys such as
 * "group:<id>/eye", so a widget whose key comes up again is reused and updated in place. Each
 * builder ORs into m_rowsChanged whether anything it touched changed. refresh then writes the live
 * values (head texts, OHLC, forward text, item values) and, when any of them changed, makes the
 * rows and the block measure themselves again at once. Clicks on toggles, eyes and the room
 * button, and hovers over items, leave the block as signals.
 */
#include "ui/chart/legend/PaneLegend.h"

#include "ui/chart/legend/LegendButtons.h"
#include "ui/chart/legend/LegendForward.h"
#include "ui/chart/legend/LegendItem.h"
#include "ui/chart/legend/LegendRow.h"
#include "ui/chart/legend/LegendValues.h"
#include "ui/chart/legend/OhlcText.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/Numbers.h"
#include "ui/i18n/ZoneTime.h"
#include "ui/indicators/IndicatorGroups.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace talvo::legend {

namespace {

// Wraps text in an HTML span coloured with the colour's name() form (#rrggbb). The text is
// HTML-escaped first, so a caption holding "<" or "&" cannot break the rich-text label it ends up
// in.
QString coloured(const QString& text, const QColor& colour)
{
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(colour.name(), text.toHtmlEscaped());
}

// Makes a label parented to `parent` whose own font is the inherited font with bold set. Ownership
// goes to the parent through Qt's object tree.
QLabel* boldLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

// Off the price pane the group's label comes from groupLabel with a lookup that translates keys.
// On the price pane it is the translated name followed by a space and the group's code.
QString groupTitle(indicators::IndicatorGroup group, bool pricePane)
{
    const auto text = [](const QString& key) { return i18n::text(key); };
    if (!pricePane)
        return indicators::groupLabel(group, text);
    const indicators::GroupRecord& record = indicators::groupRecord(group);
    return i18n::text(record.nameKey) + QLatin1Char(' ') + record.code;
}

// Returns the label of the first pane whose id matches and whose label is not empty. A matching
// pane with an empty label is passed over, so a later duplicate with a label can still win. With
// no match at all, the id itself comes back.
QString paneLabel(const QString& paneId, const QList<indicators::PaneSpec>& panes)
{
    for (const indicators::PaneSpec& pane : panes) {
        if (pane.id == paneId && !pane.label.isEmpty())
            return pane.label;
    }
    return paneId;
}

// m_rowsChanged starts true, so the first refresh after construction always measures the rows,
// even when sync found nothing new.
PaneLegend::PaneLegend(const drawing::PaneBox& box, const LegendState& state, QWidget* parent)
    : QFrame(parent)
    , m_box(box)
    , m_colours(state.colours)
{
    setObjectName(QStringLiteral("legend:") + box.id);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(6, 1, 6, 1);
    m_layout->setSpacing(2);
    sync(box, state);
}

// The rows are rebuilt from scratch on every call. Reuse happens only through m_kept's keys, so
// calling sync again with the same box and state makes no new widgets.
void PaneLegend::sync(const drawing::PaneBox& box, const LegendState& state)
{
    m_box = box;
    m_colours = state.colours;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, state.colours.text);
    setPalette(palette);
    // These lists and pointers describe only the current rows. The builders below fill them again,
    // so a row that is gone leaves no stale pointer, and refreshHead sees a null m_symbol when
    // there is no head row.
    m_items.clear();
    m_eyes.clear();
    m_groupCodes.clear();
    m_toggle = nullptr;
    m_room = nullptr;
    m_symbol = m_frame = m_exchange = m_forward = nullptr;
    m_ohlc = nullptr;
    m_rows = 0;

    const std::vector<LegendGroup> groups = paneGroups(m_box.id, state.catalog, state.visible);
    // If any visible indicator of any group on this pane has a dash other than Solid, every item
    // on the pane shows a line sample, so the items stay aligned.
    bool sampleLines = false;
    for (const LegendGroup& group : groups) {
        sampleLines = sampleLines || std::any_of(group.visibleOnes.begin(), group.visibleOnes.end(),
                                                 [](const auto& i) { return i.dash != indicators::Dash::Solid; });
    }
    // The room button belongs to a single pane, the one whose id roomButton names. Only that
    // pane's legend adds it, either to its strip, to its first group row, or to a row of its own.
    const std::optional<RoomButton> room = legend::roomButton(state.boxes, state.relieved, state.ask.force);
    const bool carriesRoom = room && room->paneId == m_box.id;
    QList<QWidget*> rows;
    if (isStrip(m_box)) {
        rows << stripRow(groups, state, sampleLines, carriesRoom);
    } else {
        if (m_box.id == kPricePaneId)
            rows << headRow();
        for (std::size_t i = 0; i < groups.size(); ++i)
            rows << groupRow(groups[i], state, i == 0, sampleLines, carriesRoom && i == 0);
        if (QWidget* row = forwardRow(state))
            rows << row;
        // With groups present, the room button sits in the first group row. Only a pane without
        // groups needs the separate room row.
        if (carriesRoom && groups.empty())
            rows << roomRow(state);
    }
    m_rows = int(rows.size());
    // New or dropped parts, new texts or looks: the next refresh measures the rows again.
    m_rowsChanged = m_kept.sweep() || m_rowsChanged;
    // Comparing the pointer lists means the widgets are placed again only when the set or order of
    // rows changed, not on every sync.
    if (rows != m_rowWidgets) {
        m_rowWidgets = rows;
        widgets::placeInOrder(m_layout, rows);
        m_rowsChanged = true;
    }
}

// A row is reused while its key ("head", "strip", "group:<id>", "room", "forward") recurs.
// Otherwise a new row is made with this block as parent.
LegendRow* PaneLegend::takeRow(const QString& key)
{
    return m_kept.take(key, [this] { return new LegendRow(this); });
}

// The key combines the row key and the indicator code, so the same code in the strip and in a
// group row gets two separate widgets. The pointed and left connections are made only once, when
// the item is created.
LegendItem* PaneLegend::item(LegendRow* row, const QString& rowKey, const indicators::ChartIndicator& indicator,
                             bool markItem, bool sample)
{
    LegendItem* item = m_kept.take(rowKey + QStringLiteral("/item:") + indicator.code, [&] {
        auto* made = new LegendItem(indicator, markItem, sample, row);
        connect(made, &LegendItem::pointed, this, &PaneLegend::codePointed);
        connect(made, &LegendItem::left, this, &PaneLegend::codeLeft);
        return made;
    });
    // setLook runs on reused and new items alike, so a change of mark or sample state also reaches
    // an item that already existed.
    m_rowsChanged = item->setLook(indicator, markItem, sample) || m_rowsChanged;
    m_items.append(item);
    return item;
}

// The head appears only on the price pane. Its four widgets are kept under "head/…" keys, and
// their texts are filled later by refreshHead.
QWidget* PaneLegend::headRow()
{
    LegendRow* row = takeRow(QStringLiteral("head"));
    m_symbol = m_kept.take(QStringLiteral("head/symbol"), [row] {
        QLabel* label = boldLabel(row);
        label->setObjectName(QStringLiteral("legendSymbol"));
        return label;
    });
    m_frame = m_kept.take(QStringLiteral("head/frame"), [row] { return new QLabel(row); });
    m_exchange = m_kept.take(QStringLiteral("head/exchange"), [row] {
        auto* label = new QLabel(row);
        label->setObjectName(QStringLiteral("legendExchange"));
        return label;
    });
    m_ohlc = m_kept.take(QStringLiteral("head/ohlc"), [row] { return new OhlcText(row); });
    m_rowsChanged = row->arrange({m_symbol, m_frame, m_exchange, m_ohlc}) || m_rowsChanged;
    return row;
}

// The strip puts every group on one line: each group's toggle followed by its visible items. Here
// an item is marked only for signalOnly, not for sitting on another pane as in groupRow.
QWidget* PaneLegend::stripRow(const std::vector<LegendGroup>& groups, const LegendState& state, bool sampleLines,
                              bool carriesRoom)
{
    const QString key = QStringLiteral("strip");
    LegendRow* row = takeRow(key);
    QList<QWidget*> parts;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        parts << paneToggleButton(row, key, groups[i], state, i == 0);
        for (const indicators::ChartIndicator& indicator : groups[i].visibleOnes)
            parts << item(row, key, indicator, indicator.signalOnly, sampleLines);
    }
    if (carriesRoom) {
        if (FlatTextButton* button = roomButton(row, key, state))
            parts << button;
    }
    m_rowsChanged = row->arrange(parts) || m_rowsChanged;
    return row;
}

// The button is kept per row and group, so the strip and a group row do not share one.
FlatTextButton* PaneLegend::paneToggleButton(LegendRow* row, const QString& rowKey, const LegendGroup& group,
                                             const LegendState& state, bool firstGroup)
{
    FlatTextButton* button =
        m_kept.take(rowKey + QStringLiteral("/toggle:") + indicators::groupId(group.group), [this, row] {
            auto* made = new FlatTextButton(QString(), row);
            QFont bold = made->font();
            bold.setBold(true);
            made->setFont(bold);
            made->setObjectName(QStringLiteral("paneToggle:") + m_box.id);
            // The lambda reads m_box when the click happens, so the signal carries the box from
            // the latest sync, not the box at creation.
            connect(made, &QAbstractButton::clicked, this, [this] { emit paneToggled(m_box); });
            return made;
        });
    // The fold arrow goes only on the first group's button: "▾ " when the pane is Open, "▸ " for
    // any other state. The tooltip key is chosen in three ways: collapse when open, expandAuto for
    // Auto, expand otherwise.
    const bool open = m_box.state == drawing::PaneState::Open;
    QString text = groupTitle(group.group, false);
    if (firstGroup)
        text = (open ? QStringLiteral("▾ ") : QStringLiteral("▸ ")) + text;
    if (button->text() != text) {
        button->setText(text);
        m_rowsChanged = true;
    }
    button->setColours(m_colours.text, m_colours.hover, m_colours.border, false);
    const QVariantHash values{{QStringLiteral("pane"), paneLabel(m_box.id, state.panes)}};
    const QString key = open                                      ? QStringLiteral("legend.collapse")
                        : m_box.state == drawing::PaneState::Auto ? QStringLiteral("legend.expandAuto")
                                                                  : QStringLiteral("legend.expand");
    widgets::describe(button, i18n::text(key, values));
    // m_toggle was cleared in sync, so it ends up holding the first toggle made in this pass.
    if (!m_toggle)
        m_toggle = button;
    return button;
}

// Returns null when legend::roomButton offers nothing. The state is asked again here, so roomRow
// and the other row builders need not pass the result along.
FlatTextButton* PaneLegend::roomButton(LegendRow* row, const QString& rowKey, const LegendState& state)
{
    const std::optional<RoomButton> room = legend::roomButton(state.boxes, state.relieved, state.ask.force);
    if (!room)
        return nullptr;
    m_room = m_kept.take(rowKey + QStringLiteral("/room"), [this, row] {
        auto* made = new FlatTextButton(QString(), row);
        made->setObjectName(QStringLiteral("roomButton"));
        connect(made, &QAbstractButton::clicked, this, &PaneLegend::roomClicked);
        return made;
    });
    // The text is either the translated "fit" text or a count of collapsed panes. For example,
    // collapsed = 3 gives "+3", with a plural tooltip for 3.
    const QString text =
        room->fit ? i18n::text(QStringLiteral("chart.fit")) : QStringLiteral("+%1").arg(room->collapsed);
    if (m_room->text() != text) {
        m_room->setText(text);
        m_rowsChanged = true;
    }
    m_room->setColours(m_colours.text, m_colours.hover, m_colours.border, true);
    widgets::describe(m_room, room->fit ? i18n::text(QStringLiteral("chart.fitTitle"))
                                        : i18n::plural(QStringLiteral("chart.collapsedForRoom"), room->collapsed));
    return m_room;
}

QWidget* PaneLegend::roomRow(const LegendState& state)
{
    const QString key = QStringLiteral("room");
    LegendRow* row = takeRow(key);
    QList<QWidget*> parts;
    if (FlatTextButton* button = roomButton(row, key, state))
        parts << button;
    m_rowsChanged = row->arrange(parts) || m_rowsChanged;
    return row;
}

// A group row holds, in order: the eye, then the title (price pane) or the pane toggle
// (elsewhere), the visible items, and possibly the room button.
QWidget* PaneLegend::groupRow(const LegendGroup& group, const LegendState& state, bool firstGroup, bool sampleLines,
                              bool carriesRoom)
{
    const QString id = indicators::groupId(group.group);
    const QString key = QStringLiteral("group:") + id;
    LegendRow* row = takeRow(key);
    const bool anyVisible = !group.visibleOnes.isEmpty();
    QList<QWidget*> parts;

    // The codes are taken from all members, not only the visible ones, so the eye can show or hide
    // the whole group. The map was cleared in sync, so the list holds only this pass's codes.
    QStringList& codes = m_groupCodes[group.group];
    for (const indicators::ChartIndicator& indicator : group.members)
        codes.append(indicator.code);
    const indicators::IndicatorGroup which = group.group;
    // The click handler looks up m_groupCodes[which] at click time, so it uses the codes of the
    // latest sync. It asks for the opposite of what the eye now shows: a shown eye requests
    // visible = false.
    auto* eye = m_kept.take(key + QStringLiteral("/eye"), [this, row, id, which] {
        auto* made = new EyeButton(row);
        made->setObjectName(QStringLiteral("legendEye:") + id);
        connect(made, &QAbstractButton::clicked, this,
                [this, made, which] { emit groupVisibilityWanted(m_groupCodes[which], !made->shown()); });
        return made;
    });
    // anyVisible drives the eye's state and tooltip here, and also the row's faded look at the
    // end.
    eye->setShown(anyVisible, m_colours.text);
    widgets::describe(eye, i18n::text(anyVisible ? QStringLiteral("panel.hide") : QStringLiteral("panel.show"),
                                      {{QStringLiteral("name"), groupTitle(group.group, true)}}));
    m_eyes.append(eye);
    parts << eye;

    if (m_box.id == kPricePaneId) {
        QLabel* title = m_kept.take(key + QStringLiteral("/title"), [row] { return boldLabel(row); });
        m_rowsChanged = widgets::showText(title, groupTitle(group.group, true)) || m_rowsChanged;
        parts << title;
    } else {
        parts << paneToggleButton(row, key, group, state, firstGroup);
    }
    for (const indicators::ChartIndicator& indicator : group.visibleOnes) {
        // An item is marked when it only carries signals, or when its indicator is drawn on a pane
        // other than this one while listed in this group.
        const bool markItem = indicator.signalOnly || indicator.pane != m_box.id;
        parts << item(row, key, indicator, markItem, sampleLines || showsBandSample(indicator));
    }
    if (carriesRoom) {
        if (FlatTextButton* button = roomButton(row, key, state))
            parts << button;
    }
    m_rowsChanged = row->arrange(parts) || m_rowsChanged;
    // A group with no visible member stays listed but faded, so its eye remains reachable.
    row->setFaded(!anyVisible);
    return row;
}

// The row appears only when forwardRowText has text and the focused indicator is drawn on this
// pane. Its text is written by refresh, not here.
QWidget* PaneLegend::forwardRow(const LegendState& state)
{
    const std::optional<ForwardRowText> text = forwardRowText(state);
    if (!text)
        return nullptr;
    const auto indicator = std::find_if(state.catalog.begin(), state.catalog.end(),
                                        [&](const auto& item) { return item.code == state.forwardFocus->code; });
    if (indicator->pane != m_box.id)
        return nullptr;
    LegendRow* row = takeRow(QStringLiteral("forward"));
    auto* sample = m_kept.take(QStringLiteral("forward/sample"), [&] { return new SampleMark(*indicator, row); });
    sample->setIndicator(*indicator);
    m_forward = m_kept.take(QStringLiteral("forward/text"), [row] {
        auto* label = new QLabel(row);
        label->setObjectName(QStringLiteral("legendForward"));
        label->setTextFormat(Qt::RichText);
        return label;
    });
    m_rowsChanged = row->arrange({sample, m_forward}) || m_rowsChanged;
    return row;
}

// Returns false without doing anything when this block has no head row, that is on panes other
// than the price pane.
bool PaneLegend::refreshHead(const LegendState& state)
{
    if (!m_symbol)
        return false;
    const LegendHead& head = state.head;
    bool changed = widgets::showText(m_symbol, head.symbol);
    // The time frame and source are joined with " · ", skipping empty ones. A time frame of "1h"
    // with an empty source gives just "1h".
    QStringList frame;
    for (const QString& part : {head.timeFrame, head.source}) {
        if (!part.isEmpty())
            frame.append(part);
    }
    changed = widgets::showText(m_frame, frame.join(QStringLiteral(" · "))) || changed;
    const std::optional<market::Bar> bar =
        state.store ? headBar(*state.store, state.forming, state.hoverSec()) : std::nullopt;
    // The hidden state is recorded before the change, so a label that only appears or disappears
    // also counts as a change.
    const bool exchangeWasHidden = m_exchange->isHidden();
    if (head.exchangeZone && i18n::isUsableZone(*head.exchangeZone)) {
        // The exchange clock follows the hovered time, then the forming bar, then the last stored
        // bar, and falls back to the wall clock. Seconds are turned into milliseconds for
        // formatting.
        std::optional<qint64> atSec = state.hoverSec();
        if (!atSec && state.forming)
            atSec = state.forming->bar.time;
        if (!atSec && state.store && !state.store->bars.empty())
            atSec = state.store->bars.back().time;
        const qint64 atMs = atSec ? *atSec * 1000 : QDateTime::currentMSecsSinceEpoch();
        changed = widgets::showText(m_exchange, i18n::zoneDisplayName(*head.exchangeZone) + QLatin1Char(' ') +
                                                    i18n::formatTime(atMs, i18n::zoneNamed(*head.exchangeZone))) ||
                  changed;
        const QString tip =
            i18n::text(QStringLiteral("chart.exchangeTime"), {{QStringLiteral("tz"), *head.exchangeZone}});
        if (tip != m_exchange->toolTip())
            m_exchange->setToolTip(tip);
        m_exchange->show();
    } else {
        m_exchange->hide();
    }
    changed = changed || exchangeWasHidden != m_exchange->isHidden();
    // With no bar, the OHLC parts are emptied in the muted colour.
    if (!bar)
        return m_ohlc->setParts({}, state.colours.muted, state.colours.muted) || changed;
    // A bar whose close equals its open counts as up. The labels O, H, L and C stay muted, and the
    // values take the bar's colour.
    const QColor colour = bar->close >= bar->open ? state.colours.up : state.colours.down;
    std::vector<OhlcText::Part> parts;
    const std::pair<const char*, double> values[] = {
        {"O", bar->open}, {"H", bar->high}, {"L", bar->low}, {"C", bar->close}};
    for (const auto& [letter, value] : values)
        parts.push_back({QString::fromLatin1(letter), i18n::localDecimals(value, head.priceDecimals)});
    return m_ohlc->setParts(std::move(parts), state.colours.muted, colour) || changed;
}

// std::exchange clears the flag while reading it, so changes made by sync are measured once, here,
// together with the value changes below.
void PaneLegend::refresh(const LegendState& state, qint64 nowMs)
{
    bool resized = std::exchange(m_rowsChanged, false);
    resized = refreshHead(state) || resized;
    // m_forward is non-null only while forwardRow built its row in the last sync. The text is rich
    // text, so the name and value are escaped and the caption is escaped inside coloured.
    if (m_forward) {
        if (const std::optional<ForwardRowText> text = forwardRowText(state)) {
            resized = widgets::showText(m_forward, QStringLiteral("<b>%1</b> %2 %3")
                                                       .arg(text->name.toHtmlEscaped(), text->value.toHtmlEscaped(),
                                                            coloured(text->caption, state.colours.muted))) ||
                      resized;
        }
    }
    for (LegendItem* item : std::as_const(m_items))
        resized = item->refresh(state, nowMs) || resized;
    // A hover or a poll often changes nothing the block shows: its sizes stay then.
    if (!resized)
        return;
    // New values change the items' widths: the rows and the block take their sizes afresh now,
    // not only when the layouts' posted requests arrive.
    for (QWidget* row : std::as_const(m_rowWidgets)) {
        row->layout()->invalidate();
        row->updateGeometry();
    }
    m_layout->invalidate();
    adjustSize();
}

// The base class handles the event first; the resize follows after its own processing.
bool PaneLegend::event(QEvent* event)
{
    const bool handled = QFrame::event(event);
    // A block is not in a layout: it follows its content's size itself.
    if (event->type() == QEvent::LayoutRequest)
        adjustSize();
    return handled;
}

// The whole widget is painted as a rounded rectangle (radius 4) in the background colour, without
// an outline. QFrame's own frame drawing is not called.
void PaneLegend::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colours.background);
    painter.drawRoundedRect(rect(), 4, 4);
}

} // namespace talvo::legend
