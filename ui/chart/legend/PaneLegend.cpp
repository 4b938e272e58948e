#include "ui/chart/legend/PaneLegend.h"

#include "ui/chart/legend/LegendButtons.h"
#include "ui/chart/legend/LegendForward.h"
#include "ui/chart/legend/LegendItem.h"
#include "ui/chart/legend/LegendValues.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/Numbers.h"
#include "ui/i18n/ZoneTime.h"
#include "ui/indicators/IndicatorGroups.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace talvo::legend {

namespace {

constexpr double kHiddenGroupOpacity = 0.3;

QHBoxLayout* rowLayout(QWidget* row)
{
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    row->setFixedHeight(kRowPx - 2);
    return layout;
}

QString coloured(const QString& text, const QColor& colour)
{
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(colour.name(), text.toHtmlEscaped());
}

} // namespace

QString groupTitle(indicators::IndicatorGroup group, bool pricePane)
{
    const auto text = [](const QString& key) { return i18n::text(key); };
    if (!pricePane)
        return indicators::groupLabel(group, text);
    const indicators::GroupRecord& record = indicators::groupRecord(group);
    return i18n::text(record.nameKey) + QLatin1Char(' ') + record.code;
}

QString paneLabel(const QString& paneId, const QList<indicators::PaneSpec>& panes)
{
    for (const indicators::PaneSpec& pane : panes) {
        if (pane.id == paneId && !pane.label.isEmpty())
            return pane.label;
    }
    return paneId;
}

PaneLegend::PaneLegend(const drawing::PaneBox& box, const LegendState& state, QWidget* parent)
    : QFrame(parent)
    , m_box(box)
    , m_colours(state.colours)
{
    setObjectName(QStringLiteral("legend:") + box.id);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(6, 1, 6, 1);
    m_layout->setSpacing(2);
    build(state);
}

void PaneLegend::build(const LegendState& state)
{
    const bool price = m_box.id == kPricePaneId;
    const bool strip = isStrip(m_box);
    const std::vector<LegendGroup> groups = paneGroups(m_box.id, state.catalog, state.visible);
    bool sampleLines = false;
    for (const LegendGroup& group : groups) {
        sampleLines = sampleLines || std::any_of(group.visibleOnes.begin(), group.visibleOnes.end(),
                                                 [](const auto& i) { return i.dash != indicators::Dash::Solid; });
    }
    const std::optional<RoomButton> room = legend::roomButton(state.boxes, state.relieved, state.ask.force);
    const bool carriesRoom = room && room->paneId == m_box.id;
    if (strip) {
        auto* row = new QWidget(this);
        auto* layout = rowLayout(row);
        for (std::size_t i = 0; i < groups.size(); ++i) {
            layout->addWidget(paneToggleButton(groups[i], state, i == 0));
            for (const indicators::ChartIndicator& indicator : groups[i].visibleOnes) {
                auto* item = new LegendItem(indicator, indicator.signalOnly, sampleLines, row);
                m_items.append(item);
                layout->addWidget(item);
            }
        }
        if (carriesRoom)
            addRoomButton(layout, state);
        layout->addStretch(1);
        m_layout->addWidget(row);
        m_rows = 1;
    } else {
        if (price) {
            m_layout->addWidget(headRow());
            ++m_rows;
        }
        for (std::size_t i = 0; i < groups.size(); ++i) {
            m_layout->addWidget(groupRow(groups[i], state, i == 0, false, sampleLines, carriesRoom && i == 0));
            ++m_rows;
        }
        if (QWidget* row = forwardRow(state))
            m_layout->addWidget(row);
        if (carriesRoom && groups.empty()) {
            auto* row = new QWidget(this);
            auto* layout = rowLayout(row);
            addRoomButton(layout, state);
            layout->addStretch(1);
            m_layout->addWidget(row);
            ++m_rows;
        }
    }
    for (LegendItem* item : std::as_const(m_items)) {
        connect(item, &LegendItem::pointed, this, &PaneLegend::codePointed);
        connect(item, &LegendItem::left, this, &PaneLegend::codeLeft);
    }
}

QWidget* PaneLegend::headRow()
{
    auto* row = new QWidget(this);
    auto* layout = rowLayout(row);
    m_symbol = new QLabel(row);
    QFont bold = m_symbol->font();
    bold.setBold(true);
    m_symbol->setFont(bold);
    m_frame = new QLabel(row);
    m_exchange = new QLabel(row);
    m_ohlc = new QLabel(row);
    m_ohlc->setTextFormat(Qt::RichText);
    m_symbol->setObjectName(QStringLiteral("legendSymbol"));
    m_exchange->setObjectName(QStringLiteral("legendExchange"));
    m_ohlc->setObjectName(QStringLiteral("legendOhlc"));
    for (QLabel* label : {m_symbol, m_frame, m_exchange, m_ohlc})
        layout->addWidget(label);
    layout->addStretch(1);
    return row;
}

FlatTextButton* PaneLegend::paneToggleButton(const LegendGroup& group, const LegendState& state, bool firstGroup)
{
    const bool open = m_box.state == drawing::PaneState::Open;
    QString text = groupTitle(group.group, false);
    if (firstGroup)
        text = (open ? QStringLiteral("▾ ") : QStringLiteral("▸ ")) + text;
    auto* button = new FlatTextButton(text, this);
    QFont bold = button->font();
    bold.setBold(true);
    button->setFont(bold);
    button->setColours(m_colours.text, m_colours.hover, m_colours.border, false);
    const QVariantHash values{{QStringLiteral("pane"), paneLabel(m_box.id, state.panes)}};
    const QString key = open                                      ? QStringLiteral("legend.collapse")
                        : m_box.state == drawing::PaneState::Auto ? QStringLiteral("legend.expandAuto")
                                                                  : QStringLiteral("legend.expand");
    button->setToolTip(i18n::text(key, values));
    button->setAccessibleName(button->toolTip());
    button->setObjectName(QStringLiteral("paneToggle:") + m_box.id);
    connect(button, &QAbstractButton::clicked, this, [this] { emit paneToggled(m_box); });
    if (!m_toggle)
        m_toggle = button;
    return button;
}

void PaneLegend::addRoomButton(QLayout* row, const LegendState& state)
{
    const std::optional<RoomButton> room = legend::roomButton(state.boxes, state.relieved, state.ask.force);
    if (!room)
        return;
    m_room = new FlatTextButton(
        room->fit ? i18n::text(QStringLiteral("chart.fit")) : QStringLiteral("+%1").arg(room->collapsed), this);
    m_room->setObjectName(QStringLiteral("roomButton"));
    m_room->setColours(m_colours.text, m_colours.hover, m_colours.border, true);
    m_room->setToolTip(room->fit ? i18n::text(QStringLiteral("chart.fitTitle"))
                                 : i18n::plural(QStringLiteral("chart.collapsedForRoom"), room->collapsed));
    m_room->setAccessibleName(m_room->toolTip());
    connect(m_room, &QAbstractButton::clicked, this, &PaneLegend::roomClicked);
    row->addWidget(m_room);
}

QWidget* PaneLegend::groupRow(const LegendGroup& group, const LegendState& state, bool firstGroup, bool strip,
                              bool sampleLines, bool carriesRoom)
{
    auto* row = new QWidget(this);
    auto* layout = rowLayout(row);
    const bool price = m_box.id == kPricePaneId;
    const bool anyVisible = !group.visibleOnes.isEmpty();
    if (!strip) {
        auto* eye = new EyeButton(row);
        eye->setShown(anyVisible, m_colours.text);
        const QString name = groupTitle(group.group, true);
        eye->setToolTip(i18n::text(anyVisible ? QStringLiteral("panel.hide") : QStringLiteral("panel.show"),
                                   {{QStringLiteral("name"), name}}));
        eye->setAccessibleName(eye->toolTip());
        eye->setObjectName(QStringLiteral("legendEye:") + indicators::groupId(group.group));
        QStringList codes;
        for (const indicators::ChartIndicator& indicator : group.members)
            codes.append(indicator.code);
        connect(eye, &QAbstractButton::clicked, this,
                [this, codes, anyVisible] { emit groupVisibilityWanted(codes, !anyVisible); });
        m_eyes.append(eye);
        layout->addWidget(eye);
    }
    if (price) {
        auto* title = new QLabel(groupTitle(group.group, true), row);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        layout->addWidget(title);
    } else {
        layout->addWidget(paneToggleButton(group, state, firstGroup));
    }
    for (const indicators::ChartIndicator& indicator : group.visibleOnes) {
        const bool markItem = indicator.signalOnly || indicator.pane != m_box.id;
        auto* item = new LegendItem(indicator, markItem, sampleLines || showsBandSample(indicator), row);
        m_items.append(item);
        layout->addWidget(item);
    }
    if (carriesRoom)
        addRoomButton(layout, state);
    layout->addStretch(1);
    if (!anyVisible) {
        auto* effect = new QGraphicsOpacityEffect(row);
        effect->setOpacity(kHiddenGroupOpacity);
        row->setGraphicsEffect(effect);
    }
    return row;
}

QWidget* PaneLegend::forwardRow(const LegendState& state)
{
    const std::optional<ForwardRowText> text = forwardRowText(state);
    if (!text)
        return nullptr;
    const auto indicator = std::find_if(state.catalog.begin(), state.catalog.end(),
                                        [&](const auto& item) { return item.code == state.forwardFocus->code; });
    if (indicator->pane != m_box.id)
        return nullptr;
    auto* row = new QWidget(this);
    auto* layout = rowLayout(row);
    layout->addWidget(new SampleMark(*indicator, row));
    m_forward = new QLabel(row);
    m_forward->setObjectName(QStringLiteral("legendForward"));
    m_forward->setTextFormat(Qt::RichText);
    layout->addWidget(m_forward);
    layout->addStretch(1);
    ++m_rows;
    return row;
}

void PaneLegend::refreshHead(const LegendState& state)
{
    if (!m_symbol)
        return;
    const LegendHead& head = state.head;
    m_symbol->setText(head.symbol);
    QStringList frame;
    for (const QString& part : {head.timeFrame, head.source}) {
        if (!part.isEmpty())
            frame.append(part);
    }
    m_frame->setText(frame.join(QStringLiteral(" · ")));
    const std::optional<market::Bar> bar =
        state.store ? headBar(*state.store, state.forming, state.hoverSec()) : std::nullopt;
    if (head.exchangeZone && i18n::isUsableZone(*head.exchangeZone)) {
        std::optional<qint64> atSec = state.hoverSec();
        if (!atSec && state.forming)
            atSec = state.forming->bar.time;
        if (!atSec && state.store && !state.store->bars.empty())
            atSec = state.store->bars.back().time;
        const qint64 atMs = atSec ? *atSec * 1000 : QDateTime::currentMSecsSinceEpoch();
        m_exchange->setText(i18n::zoneDisplayName(*head.exchangeZone) + QLatin1Char(' ') +
                            i18n::formatTime(atMs, i18n::zoneNamed(*head.exchangeZone)));
        m_exchange->setToolTip(
            i18n::text(QStringLiteral("chart.exchangeTime"), {{QStringLiteral("tz"), *head.exchangeZone}}));
        m_exchange->show();
    } else {
        m_exchange->hide();
    }
    if (!bar) {
        m_ohlc->clear();
        return;
    }
    const QColor colour = bar->close >= bar->open ? state.colours.up : state.colours.down;
    QStringList parts;
    const std::pair<const char*, double> values[] = {
        {"O", bar->open}, {"H", bar->high}, {"L", bar->low}, {"C", bar->close}};
    for (const auto& [letter, value] : values) {
        parts.append(coloured(QString::fromLatin1(letter), state.colours.muted) + QLatin1Char(' ') +
                     coloured(i18n::localDecimals(value, head.priceDecimals), colour));
    }
    m_ohlc->setText(parts.join(QStringLiteral("&nbsp;&nbsp;")));
}

void PaneLegend::refresh(const LegendState& state, qint64 nowMs)
{
    m_colours = state.colours;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, state.colours.text);
    setPalette(palette);
    refreshHead(state);
    if (m_forward) {
        if (const std::optional<ForwardRowText> text = forwardRowText(state)) {
            m_forward->setText(QStringLiteral("<b>%1</b> %2 %3")
                                   .arg(text->name.toHtmlEscaped(), text->value.toHtmlEscaped(),
                                        coloured(text->caption, state.colours.muted)));
        }
    }
    for (LegendItem* item : std::as_const(m_items))
        item->refresh(state, nowMs);
    // New values change the items' widths: the rows and the block take their sizes afresh now,
    // not only when the layouts' posted requests arrive.
    for (QWidget* row : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (row->layout()) {
            row->layout()->invalidate();
            row->updateGeometry();
        }
    }
    m_layout->invalidate();
    adjustSize();
}

bool PaneLegend::event(QEvent* event)
{
    const bool handled = QFrame::event(event);
    // A block is not in a layout: it follows its content's size itself.
    if (event->type() == QEvent::LayoutRequest)
        adjustSize();
    return handled;
}

void PaneLegend::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colours.background);
    painter.drawRoundedRect(rect(), 4, 4);
}

} // namespace talvo::legend
