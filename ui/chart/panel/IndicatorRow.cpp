/*
 * Shows one indicator as a row: a hand-painted IndicatorRowButton with eye, line sample, elided
 * name and value, plus optional forward controls (a "+k" toggle, a magnifier toggle and a
 * LeadChooser below) that syncForwardControls makes or drops as one set. State comes in only
 * through setIndicator and refresh(model). Clicks, hover and focus never change the row directly;
 * they go to the PanelEditor (toggleCode, changeSettings, or its magnifierRequested, codePointed
 * and codeLeft signals), and the result returns through a later refresh. The button and the row
 * compare new inputs with what they hold and skip the work when nothing changed. refresh relies on
 * m_forward being non-null only when m_magnifier and m_chooser are too.
 */
#include "ui/chart/panel/IndicatorRow.h"

#include "ui/chart/panel/ArrowNavigation.h"
#include "ui/chart/panel/LeadChooser.h"
#include "ui/chart/panel/LineSample.h"
#include "ui/i18n/Localisation.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/KeptWidgets.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/ThemeManager.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace talvo::panel {

namespace {

// sizeHint returns this as the button's fixed height; the side buttons are 4 px shorter.
constexpr int kRowHeightPx = 26;
constexpr int kEyeSizePx = 14;
constexpr int kSideButtonPx = 24;

const QString kEyeSvg = QStringLiteral(
    R"(<path d="M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z" fill="none" stroke="currentColor" stroke-width="2"/>)"
    R"(<circle cx="12" cy="12" r="3" fill="none" stroke="currentColor" stroke-width="2"/>)");
// The eye-off drawing is the eye markup with one extra path appended, so both share the same base.
const QString kEyeOffSvg = kEyeSvg + QStringLiteral(R"(<path d="M3 3l18 18" stroke="currentColor" stroke-width="2"/>)");
const QString kMagnifierSvg =
    QStringLiteral(R"(<circle cx="10.5" cy="10.5" r="6.5" fill="none" stroke="currentColor" stroke-width="2"/>)"
                   R"(<path d="M15.5 15.5L21 21" stroke="currentColor" stroke-width="2.4" stroke-linecap="round"/>)");

// Side buttons are checkable, so refresh can show forward-on or magnified as the checked state.
QToolButton* makeSideButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("panelRole", QStringLiteral("side"));
    button->setFixedHeight(kSideButtonPx - 4);
    // Keeps the "+k" buttons of a group in one column when a hidden row has no magnifier.
    QSizePolicy policy = button->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    button->setSizePolicy(policy);
    return button;
}

} // namespace

// The indicator is taken by value and moved in.
IndicatorRowButton::IndicatorRowButton(indicators::ChartIndicator indicator, QWidget* parent)
    : QAbstractButton(parent)
    , m_indicator(std::move(indicator))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(m_indicator.name);
    // Only the tooltip depends on the language; the accessible name is the indicator's name.
    widgets::onLocaleChange(this, [this] { retitle(); });
}

void IndicatorRowButton::setIndicator(const indicators::ChartIndicator& indicator)
{
    // An equal indicator causes no retitle and no repaint.
    if (indicator == m_indicator)
        return;
    m_indicator = indicator;
    setAccessibleName(m_indicator.name);
    retitle();
    update();
}

void IndicatorRowButton::show(bool visible, const QString& value, bool focused)
{
    // Returns early when all three inputs match, so a refresh that changes nothing does not
    // repaint.
    if (visible == m_visible && value == m_value && focused == m_focused)
        return;
    m_visible = visible;
    m_value = value;
    m_focused = focused;
    // The value text doubles as the accessible description.
    setAccessibleDescription(value);
    retitle();
    update();
}

QSize IndicatorRowButton::sizeHint() const
{
    return {160, kRowHeightPx};
}

void IndicatorRowButton::retitle()
{
    // The tooltip names what a click will do: hide when the indicator is shown, show when it is
    // hidden.
    setToolTip(i18n::text(m_visible ? QStringLiteral("panel.hide") : QStringLiteral("panel.show"),
                          {{QStringLiteral("name"), m_indicator.name}}));
}

void IndicatorRowButton::paintEvent(QPaintEvent*)
{
    const widgets::DesignTokens& tokens = widgets::activeTokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Insets by half a pixel so the 1 px focus outline lands on pixel centres.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The background is drawn for the model's focused code, for hover, or for keyboard focus. Only
    // keyboard focus adds an outline, and the model-focus fill takes priority over the hover fill.
    if (m_focused || underMouse() || hasFocus()) {
        painter.setPen(hasFocus() ? QPen(tokens.accentText, 1) : Qt::NoPen);
        painter.setBrush(m_focused ? tokens.accentSubtle : tokens.hover);
        painter.drawRoundedRect(box, 4, 4);
    }
    const qreal mid = box.center().y();
    qreal x = 4;
    const QPixmap eye = widgets::svgPixmap(m_visible ? kEyeSvg : kEyeOffSvg, m_visible ? tokens.text2 : tokens.muted,
                                           kEyeSizePx, devicePixelRatioF());
    // The eye is drawn before the opacity is lowered, so a hidden row's eye shows only its muted
    // colour.
    painter.drawPixmap(QPointF(x, mid - kEyeSizePx / 2.0), eye);
    x += kEyeSizePx + 6;

    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setOpacity(m_visible ? 1.0 : 0.45);
    // Layout runs left to right: the eye sits at x = 4, the sample starts at 4 + 14 + 6 = 24, and
    // the name starts after the sample's returned width plus 6.
    x += paintPanelSample(painter, x, mid, m_indicator, {tokens.up, tokens.down}) + 6;

    QFont valueFont = font;
    valueFont.setPixelSize(11);
    // The value is measured first and right-aligned, and the name gets whatever is left. For
    // example, a 160 px button with a 30 px value gives a name width of 155.5 − 30 − 6 − x; the
    // clamp at zero elides the name away on narrow rows.
    const qreal valueWidth = QFontMetricsF(valueFont).horizontalAdvance(m_value);
    const qreal right = box.right() - 4;
    painter.setFont(valueFont);
    painter.setPen(m_visible ? tokens.text2 : tokens.muted);
    painter.drawText(QRectF(right - valueWidth, box.top(), valueWidth, box.height()), Qt::AlignVCenter | Qt::AlignRight,
                     m_value);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    painter.setPen(m_visible ? tokens.text : tokens.muted);
    const qreal nameWidth = std::max<qreal>(0, right - valueWidth - 6 - x);
    painter.drawText(QRectF(x, box.top(), nameWidth, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     metrics.elidedText(m_indicator.name, Qt::ElideRight, nameWidth));
}

void IndicatorRowButton::enterEvent(QEnterEvent* event)
{
    // The paint reads underMouse, so entering and leaving repaint to show or drop the hover fill.
    update();
    QAbstractButton::enterEvent(event);
}

void IndicatorRowButton::leaveEvent(QEvent* event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

IndicatorRow::IndicatorRow(const indicators::ChartIndicator& indicator, PanelEditor& editor,
                           ArrowNavigation& navigation, QWidget* parent)
    : QWidget(parent)
    , m_indicator(indicator)
    , m_codeSpec(indicators::forwardSpec(indicator.code))
    , m_editor(editor)
    , m_navigation(navigation)
    , m_button(new IndicatorRowButton(indicator, this))
    , m_top(new QHBoxLayout)
{
    setObjectName(QStringLiteral("indicator:") + indicator.code);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_top->setContentsMargins(0, 0, 0, 0);
    m_top->setSpacing(3);
    m_top->addWidget(m_button, 1);
    m_button->setObjectName(QStringLiteral("row:") + indicator.code);
    navigation.addRow(m_button);
    // Watches the button's focus so keyboard focus reports the code the way hovering does.
    m_button->installEventFilter(this);
    // A copy of the code is kept for the lambda, so clicks always toggle this row's code.
    const QString code = indicator.code;
    // The click only asks the editor; the eye changes when the model comes back through refresh.
    connect(m_button, &QAbstractButton::clicked, this, [this, code] { m_editor.toggleCode(code); });
    layout->addLayout(m_top);
    // Rebuilds the translated value and forward texts from the editor's current model.
    widgets::onLocaleChange(this, [this] { refresh(m_editor.model()); });
}

void IndicatorRow::setIndicator(const indicators::ChartIndicator& indicator)
{
    if (indicator == m_indicator)
        return;
    m_indicator = indicator;
    m_button->setIndicator(indicator);
    // Forward controls may be absent; only the ones that exist are updated.
    if (m_magnifier)
        retitleMagnifier();
    if (m_chooser)
        m_chooser->setIndicator(indicator);
}

bool IndicatorRow::syncForwardControls(const indicators::ForwardAccess& access)
{
    // A predicting line indicator whose code names its leads, with forward lines in the plan (the
    // code's spec is read once, with the row).
    const bool wanted = access.lines && m_indicator.predicts && !m_indicator.signalOnly && m_codeSpec.has_value();
    // Nothing to do when the wanted state already matches; false tells the caller that no widgets
    // came or went.
    if (wanted == (m_forward != nullptr))
        return false;
    if (wanted) {
        addForwardControls();
        return true;
    }
    for (QWidget* control : std::initializer_list<QWidget*>{m_forward, m_magnifier, m_chooser})
        widgets::discardWidget(control);
    m_forward = nullptr;
    m_magnifier = nullptr;
    m_chooser = nullptr;
    // Resetting the cached colour makes the first refresh after the controls are added again set
    // the magnifier icon.
    m_magnifierColour = QColor();
    return true;
}

void IndicatorRow::addForwardControls()
{
    const QString code = m_indicator.code;
    m_forward = makeSideButton(this);
    m_forward->setObjectName(QStringLiteral("forward:") + code);
    m_top->addWidget(m_forward);
    connect(m_forward, &QToolButton::clicked, this, [this, code] {
        m_editor.changeSettings([&](indicators::ChartSettings& s) {
            // Flips this code's forward lines in the settings, using the spec read with the row.
            s.forward = indicators::toggleCodeForward(s.forward, code, *m_codeSpec);
        });
    });
    m_magnifier = makeSideButton(this);
    m_magnifier->setObjectName(QStringLiteral("magnifier:") + code);
    m_magnifier->setFixedWidth(kSideButtonPx);
    m_top->addWidget(m_magnifier);
    widgets::onLocaleChange(m_magnifier, [this] { retitleMagnifier(); });
    connect(m_magnifier, &QToolButton::clicked, this, [this, code] { emit m_editor.magnifierRequested(code); });
    // Passes the row's navigation so the chips join arrow-key movement, and asks for the error
    // line.
    m_chooser = new LeadChooser(m_indicator, *m_codeSpec, m_editor, &m_navigation, true, this);
    // Added to the row's vertical layout, so it sits below the top line.
    layout()->addWidget(m_chooser);
    // Into a row that may be on screen already; refresh() hides what is not wanted.
    for (QWidget* control : std::initializer_list<QWidget*>{m_forward, m_magnifier, m_chooser})
        control->show();
}

void IndicatorRow::retitleMagnifier()
{
    widgets::describe(m_magnifier,
                      i18n::text(QStringLiteral("mag.open"), {{QStringLiteral("name"), m_indicator.name}}));
}

void IndicatorRow::refresh(const PanelModel& model)
{
    const bool visible = model.isVisible(m_indicator.code);
    // A hidden indicator shows a dash.
    QString value = QStringLiteral("—");
    // A signal-only indicator shows a label for its marker kind instead of a number; the others
    // format the last value, or nullopt when the model has none for the code.
    if (visible && m_indicator.signalOnly)
        value = i18n::text(m_indicator.triangles ? QStringLiteral("panel.triangles") : QStringLiteral("panel.arrows"));
    else if (visible)
        value = panelValueText(m_indicator, model.lastValues.contains(m_indicator.code)
                                                ? std::optional<double>(model.lastValues.value(m_indicator.code))
                                                : std::nullopt);
    // focusedCode is optional, so it matches only when it is set and equal to this code.
    m_button->show(visible, value, model.focusedCode == m_indicator.code);
    // Rows without forward controls stop here.
    if (!m_forward)
        return;
    const indicators::ForwardPrefs& prefs = model.settings.forward;
    const bool on = indicators::codeForwardOn(prefs, m_indicator.code);
    m_forward->setChecked(on);
    m_forward->setText(indicators::chipLabel(on, *m_codeSpec,
                                             indicators::chosenLeads(prefs, m_indicator.code, *m_codeSpec),
                                             [](const QString& key) { return i18n::text(key); }));
    const QString title = i18n::text(on ? QStringLiteral("fwd.hideTitle") : QStringLiteral("fwd.showTitle"),
                                     {{QStringLiteral("name"), m_indicator.name}});
    widgets::describe(m_forward, title);
    const widgets::DesignTokens& tokens = widgets::activeTokens();
    const bool magnified = model.magnifierCode == m_indicator.code;
    // Hidden rows hide the magnifier, but its size is kept, so the "+k" buttons stay in one
    // column.
    m_magnifier->setVisible(visible);
    m_magnifier->setChecked(magnified);
    const QColor iconColour = magnified ? tokens.accentText : tokens.text2;
    // The icon is rebuilt only when the colour or the pixel ratio moves, for example on a theme
    // change or on a move to a screen with a different ratio.
    if (iconColour != m_magnifierColour || devicePixelRatioF() != m_magnifierRatio) {
        m_magnifierColour = iconColour;
        m_magnifierRatio = devicePixelRatioF();
        m_magnifier->setIcon(QIcon(widgets::svgPixmap(kMagnifierSvg, iconColour, 14, m_magnifierRatio)));
    }
    // The chooser appears only when forward lines are on and the indicator is shown, and it is
    // refreshed only then.
    m_chooser->setVisible(on && visible);
    if (on && visible)
        m_chooser->refresh(model);
}

void IndicatorRow::enterEvent(QEnterEvent* event)
{
    // Entering anywhere in the row, side buttons included, reports the code as pointed.
    emit m_editor.codePointed(m_indicator.code);
    QWidget::enterEvent(event);
}

void IndicatorRow::leaveEvent(QEvent* event)
{
    emit m_editor.codeLeft(m_indicator.code);
    QWidget::leaveEvent(event);
}

bool IndicatorRow::eventFilter(QObject* watched, QEvent* event)
{
    // The keyboard's row focuses the code as pointing does.
    if (watched == m_button && event->type() == QEvent::FocusIn)
        emit m_editor.codePointed(m_indicator.code);
    else if (watched == m_button && event->type() == QEvent::FocusOut)
        emit m_editor.codeLeft(m_indicator.code);
    // The event is always passed on, so the button still handles its own focus.
    return QWidget::eventFilter(watched, event);
}

} // namespace talvo::panel
