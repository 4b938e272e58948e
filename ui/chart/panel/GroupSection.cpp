/*
 * GroupHeader is a painted button showing the group's open mark, name, code and a visible/all
 * count. GroupSection joins it with a group-wide visibility switch and a body of IndicatorRows.
 * The open state lives in the editor's prefs: the header only asks through openWanted, the section
 * forwards a toggle when the request differs, and refresh reads the state back into the header and
 * body. syncRows makes, reuses and orders rows by indicator code, while refresh only updates the
 * rows already in m_rows. When the group's members change, syncRows has to run before refresh.
 */
#include "ui/chart/panel/GroupSection.h"

#include "ui/chart/panel/ArrowNavigation.h"
#include "ui/chart/panel/IndicatorRow.h"
#include "ui/chart/panel/PanelControls.h"
#include "ui/i18n/Localisation.h"
#include "ui/indicators/IndicatorGroups.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/Switch.h"
#include "ui/widgets/ThemeManager.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace talvo::panel {

namespace {
// Fixed height of the header, returned by sizeHint with a 180 px preferred width.
constexpr int kHeaderHeightPx = 28;
} // namespace

GroupHeader::GroupHeader(indicators::IndicatorGroup group, QWidget* parent)
    : QAbstractButton(parent)
    , m_group(group)
{
    // Strong focus lets Tab reach the header, where Left and Right open and close the group.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The painted name is looked up in paintEvent, so a locale change needs the accessible name
    // reset and a repaint.
    widgets::onLocaleChange(this, [this] {
        setAccessibleName(groupTitle(m_group));
        update();
    });
    // A click asks for the opposite of the state last shown. m_open itself changes only when
    // show() is called back from refresh.
    connect(this, &QAbstractButton::clicked, this, [this] { emit openWanted(!m_open); });
}

void GroupHeader::show(bool open, int visibleCount, int count)
{
    // The count reads visible/all, e.g. 2 of 5 visible gives "2/5". When neither that text nor the
    // open state changed, the repaint is skipped.
    const QString shownCount = QStringLiteral("%1/%2").arg(visibleCount).arg(count);
    if (open == m_open && shownCount == m_count)
        return;
    m_open = open;
    m_count = shownCount;
    setAccessibleDescription(m_count);
    update();
}

QSize GroupHeader::sizeHint() const
{
    return {180, kHeaderHeightPx};
}

void GroupHeader::paintEvent(QPaintEvent*)
{
    const widgets::DesignTokens& tokens = widgets::activeTokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px focus outline on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Focus draws an accent outline over the hover fill; hover alone draws only the fill.
    if (hasFocus() || underMouse()) {
        painter.setPen(hasFocus() ? QPen(tokens.accentText, 1) : Qt::NoPen);
        painter.setBrush(tokens.hover);
        painter.drawRoundedRect(box, 4, 4);
    }
    // The open mark: a triangle pointing right, turned down while open.
    const QPointF centre(12, box.center().y());
    painter.save();
    painter.translate(centre);
    painter.rotate(m_open ? 90 : 0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tokens.text2);
    painter.drawPolygon(QPolygonF({QPointF(-2.5, -4), QPointF(3, 0), QPointF(-2.5, 4)}));
    painter.restore();

    // The text is laid out from the right. The count ends 6 px before the edge, and the name
    // starts at x 24, elided into the room left of the count less an 8 px gap. For example, with a
    // 180 px width and a 20 px count, right is 173.5 and the room is 173.5 − 20 − 8 − 24 = 121.5.
    QFont font = painter.font();
    font.setPixelSize(12);
    const QFontMetricsF plain(font);
    const qreal countWidth = plain.horizontalAdvance(m_count);
    const qreal right = box.right() - 6;
    painter.setFont(font);
    painter.setPen(tokens.muted);
    painter.drawText(QRectF(right - countWidth, box.top(), countWidth, box.height()), Qt::AlignVCenter, m_count);

    const indicators::GroupRecord& record = indicators::groupRecord(m_group);
    const QString name = i18n::text(record.nameKey);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    const QFontMetricsF bold(font);
    const qreal left = 24;
    // Clamping at zero keeps the name's box from having a negative width on a very narrow header.
    const qreal room = std::max<qreal>(0, right - countWidth - 8 - left);
    const QString shownName = bold.elidedText(name, Qt::ElideRight, room);
    painter.setPen(tokens.text);
    painter.drawText(QRectF(left, box.top(), room, box.height()), Qt::AlignVCenter, shownName);
    const qreal nameWidth = bold.horizontalAdvance(shownName);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    painter.setPen(tokens.muted);
    // The code follows the name after a 6 px gap and is elided into whatever room the name left.
    const qreal codeLeft = left + nameWidth + 6;
    painter.drawText(QRectF(codeLeft, box.top(), std::max<qreal>(0, room - nameWidth - 6), box.height()),
                     Qt::AlignVCenter, plain.elidedText(record.code, Qt::ElideRight, room - nameWidth - 6));
}

void GroupHeader::keyPressEvent(QKeyEvent* event)
{
    // Only unmodified Left and Right are taken: Right asks to open, Left to close, and nothing is
    // emitted when the group is already in that state. Both keys are consumed either way, while
    // every other key goes to the button's own handling.
    if (event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        const bool open = event->key() == Qt::Key_Right;
        if (open != m_open)
            emit openWanted(open);
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

GroupSection::GroupSection(indicators::IndicatorGroup group, PanelEditor& editor, ArrowNavigation& navigation,
                           QWidget* parent)
    : QWidget(parent)
    , m_group(group)
    , m_groupId(indicators::groupId(group))
    , m_editor(editor)
    , m_navigation(navigation)
    , m_header(new GroupHeader(group, this))
    , m_switch(new widgets::Switch(this))
    , m_body(new QWidget(this))
    , m_bodyLayout(new QVBoxLayout(m_body))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 2);
    layout->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(6);
    head->addWidget(m_header, 1);
    head->addWidget(m_switch, 0, Qt::AlignVCenter);
    layout->addLayout(head);
    m_header->setObjectName(QStringLiteral("group:") + m_groupId);
    m_switch->setObjectName(QStringLiteral("groupSwitch:") + m_groupId);
    // Only the header is added to the arrow navigation here; each row receives the same navigation
    // object.
    navigation.addRow(m_header);
    m_switch->setLabel([group] {
        return i18n::text(QStringLiteral("panel.show"), {{QStringLiteral("name"), groupTitle(group)}});
    });
    // toggleGroupOpen flips the stored state, so it is called only when the requested state
    // differs from the prefs. A repeated request therefore cannot undo itself.
    connect(m_header, &GroupHeader::openWanted, this, [this](bool open) {
        if (open != m_editor.prefs().isOpen(m_groupId))
            m_editor.toggleGroupOpen(m_groupId);
    });
    // The group's codes are read from the model at click time, so the switch covers exactly the
    // indicators the group has now.
    connect(m_switch, &widgets::Switch::clicked, this, [this](bool on) {
        QStringList codes;
        for (const indicators::ChartIndicator& indicator : m_editor.model().ofGroup(m_group))
            codes << indicator.code;
        m_editor.setCodesVisible(codes, on);
    });

    m_bodyLayout->setContentsMargins(8, 0, 0, 4);
    m_bodyLayout->setSpacing(0);
    // Only the Momentum FRACTAL group gets the curve switch. syncRows keeps it after the indicator
    // rows.
    if (group == indicators::IndicatorGroup::MFractal) {
        m_curve = new SwitchRow(widgets::catalogText(QStringLiteral("panel.curve")),
                                widgets::catalogText(QStringLiteral("panel.curveTitle")), m_body);
        m_curve->setSwitchLabel(widgets::catalogText(QStringLiteral("panel.mfCurve")));
        m_curve->toggle()->setObjectName(QStringLiteral("curveSwitch"));
        m_curve->setContentsMargins(6, 0, 6, 0);
        connect(m_curve, &SwitchRow::toggled, this,
                [this](bool on) { m_editor.changeSettings([on](indicators::ChartSettings& s) { s.mfCurve = on; }); });
        m_bodyLayout->addWidget(m_curve);
    }
    layout->addWidget(m_body);
    // The rows are built once at construction; afterwards the owner must call syncRows whenever
    // the model's membership changes.
    syncRows(editor.model());
}

bool GroupSection::syncRows(const PanelModel& model)
{
    QList<IndicatorRow*> rows;
    bool controlsChanged = false;
    for (const indicators::ChartIndicator& indicator : model.ofGroup(m_group)) {
        // take hands back the row kept under the indicator's code, or builds a new one with the
        // factory. sweep afterwards handles the rows not taken in this pass, and its result counts
        // as a change to the rows.
        IndicatorRow* row = m_keptRows.take(
            indicator.code, [&] { return new IndicatorRow(indicator, m_editor, m_navigation, m_body); });
        row->setIndicator(indicator);
        // The sync call comes before || so every row syncs its forward controls even after an
        // earlier row has reported a change.
        controlsChanged = row->syncForwardControls(model.context.forward) || controlsChanged;
        rows << row;
    }
    const bool rowsChanged = m_keptRows.sweep();
    // The layout is rebuilt only when the set or order of rows changed, and the curve switch is
    // always placed last.
    if (rows != m_rows) {
        m_rows = rows;
        QList<QWidget*> ordered(rows.begin(), rows.end());
        if (m_curve)
            ordered << m_curve;
        widgets::placeInOrder(m_bodyLayout, ordered);
    }
    return rowsChanged || controlsChanged;
}

void GroupSection::refresh(const PanelModel& model)
{
    // The group switch shows as on while at least one member is visible. For example, 1 of 4
    // visible gives the header "1/4" and a checked switch.
    const QList<indicators::ChartIndicator> members = model.ofGroup(m_group);
    int visible = 0;
    for (const indicators::ChartIndicator& indicator : members)
        visible += model.isVisible(indicator.code) ? 1 : 0;
    const bool open = m_editor.prefs().isOpen(m_groupId);
    m_header->show(open, visible, static_cast<int>(members.size()));
    m_switch->setChecked(visible > 0);
    // A closed group only hides its body; its rows are still refreshed, so they are current when
    // it opens.
    m_body->setVisible(open);
    for (IndicatorRow* row : std::as_const(m_rows))
        row->refresh(model);
    if (m_curve)
        m_curve->setChecked(model.settings.mfCurve);
}

} // namespace talvo::panel
