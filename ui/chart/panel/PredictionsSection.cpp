/*
 * Builds the predictions section of the indicator panel and keeps it in step with the panel model.
 * Every control writes back through PanelEditor. The switches, the fan slider and the draw-at
 * choice each edit one ChartSettings field through changeSettings, and the future band goes
 * through setFutureBand. The locked box's compare request is re-emitted as the editor's
 * comparePlansRequested. refresh copies model state onto the controls, shows or hides the
 * forward-line parts by access, and fades the draw-at block while forward lines are off.
 */
#include "ui/chart/panel/PredictionsSection.h"

#include "ui/chart/panel/PanelControls.h"
#include "ui/widgets/LockedBox.h"
#include "ui/widgets/SegmentedControl.h"
#include "ui/widgets/Switch.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace talvo::panel {

namespace {

using indicators::FutureBand;

// Maps a segment id back to a band by comparing it with futureBandId of each of the four bands. An
// unknown id falls back to Auto, so the settings never receive a band outside this list.
FutureBand futureBandFromId(const QString& id)
{
    for (const FutureBand band : {FutureBand::Auto, FutureBand::P10, FutureBand::P25, FutureBand::P40}) {
        if (indicators::futureBandId(band) == id)
            return band;
    }
    return FutureBand::Auto;
}

// Dims a widget with a 0.45 opacity effect or removes the effect. Any graphics effect counts as
// faded, and the early return stops refresh from replacing the effect on every call.
void setFaded(QWidget* widget, bool faded)
{
    if (faded == (widget->graphicsEffect() != nullptr))
        return;
    if (!faded) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    // The effect is parented to the widget, and Qt's setGraphicsEffect deletes any effect it
    // replaces.
    auto* fade = new QGraphicsOpacityEffect(widget);
    fade->setOpacity(0.45);
    widget->setGraphicsEffect(fade);
}

} // namespace

PredictionsSection::PredictionsSection(PanelEditor& editor, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_showFuture(new SwitchRow(widgets::catalogText(QStringLiteral("panel.showFuture")), {}, this))
    , m_futureBandLabel(new QLabel(this))
    , m_futureBand(new widgets::SegmentedControl(this))
    , m_fan(new SliderRow(widgets::catalogText(QStringLiteral("panel.fan")),
                          widgets::catalogText(QStringLiteral("panel.fanDepth")), 0, 5, 1,
                          [](int value) { return QString::number(value); }, this,
                          {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                           QStringLiteral("4"), QStringLiteral("5")}))
    , m_forwardLines(new SwitchRow(widgets::catalogText(QStringLiteral("fwd.lines")),
                                   widgets::catalogText(QStringLiteral("fwd.masterTitle")), this))
    , m_drawAtBlock(new QWidget(this))
    , m_drawAt(new widgets::SegmentedControl(m_drawAtBlock))
    , m_note(makeHint(widgets::catalogText(QStringLiteral("fwd.note")), this))
    , m_locked(new widgets::LockedBox(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(makeSectionTitle(widgets::catalogText(QStringLiteral("panel.predictions")), this));

    m_showFuture->toggle()->setObjectName(QStringLiteral("showFuture"));
    // The section keeps no settings of its own. Each change is a lambda that sets one field, and
    // changeSettings applies it.
    connect(m_showFuture, &SwitchRow::toggled, this,
            [this](bool on) { m_editor.changeSettings([on](indicators::ChartSettings& s) { s.showFuture = on; }); });
    layout->addWidget(m_showFuture);

    auto* band = new QVBoxLayout;
    band->setSpacing(4);
    // The label text and the tooltip come from two catalog keys bound separately. The tooltip
    // binding sets the same hint on both the label and the segmented control.
    widgets::bindText(m_futureBandLabel, widgets::catalogText(QStringLiteral("panel.futureBand")),
                      [this](const QString& text) { m_futureBandLabel->setText(text); });
    widgets::bindText(m_futureBandLabel, widgets::catalogText(QStringLiteral("panel.futureBandTitle")),
                      [this](const QString& text) {
                          m_futureBandLabel->setToolTip(text);
                          m_futureBand->setToolTip(text);
                      });
    m_futureBand->setSmall(true);
    m_futureBand->setGroupName(widgets::catalogText(QStringLiteral("panel.futureBand")));
    // Option ids come from futureBandId, the same function futureBandFromId compares against, so
    // the ids and the lookup stay matched. Only Auto's caption is from the catalog; the percent
    // captions are fixed text.
    m_futureBand->setOptions({
        {indicators::futureBandId(FutureBand::Auto), widgets::catalogText(QStringLiteral("panel.futureAuto")), {}},
        {indicators::futureBandId(FutureBand::P10), widgets::fixedText(QStringLiteral("10%")), {}},
        {indicators::futureBandId(FutureBand::P25), widgets::fixedText(QStringLiteral("25%")), {}},
        {indicators::futureBandId(FutureBand::P40), widgets::fixedText(QStringLiteral("40%")), {}},
    });
    // The chosen band goes through setFutureBand rather than through changeSettings like the other
    // controls.
    connect(m_futureBand, &widgets::SegmentedControl::activated, this,
            [this](const QString& id) { m_editor.setFutureBand(futureBandFromId(id)); });
    band->addWidget(m_futureBandLabel);
    band->addWidget(m_futureBand);
    layout->addLayout(band);

    m_fan->slider()->setObjectName(QStringLiteral("fan"));
    connect(m_fan, &SliderRow::moved, this,
            [this](int depth) { m_editor.changeSettings([depth](indicators::ChartSettings& s) { s.fan = depth; }); });
    layout->addWidget(m_fan);

    m_forwardLines->toggle()->setObjectName(QStringLiteral("forwardLines"));
    connect(m_forwardLines, &SwitchRow::toggled, this,
            [this](bool on) { m_editor.changeSettings([on](indicators::ChartSettings& s) { s.forward.on = on; }); });
    layout->addWidget(m_forwardLines);

    // The draw-at label, control and note share one block, so refresh can hide or fade them
    // together.
    auto* drawAt = new QVBoxLayout(m_drawAtBlock);
    drawAt->setContentsMargins(0, 0, 0, 0);
    drawAt->setSpacing(4);
    auto* drawAtHead = new QVBoxLayout;
    drawAtHead->setSpacing(4);
    auto* drawAtLabel = new QLabel(m_drawAtBlock);
    widgets::bindText(drawAtLabel, widgets::catalogText(QStringLiteral("fwd.drawAt")),
                      [drawAtLabel](const QString& text) { drawAtLabel->setText(text); });
    widgets::bindText(drawAtLabel, widgets::catalogText(QStringLiteral("fwd.drawAtTitle")),
                      [this, drawAtLabel](const QString& text) {
                          drawAtLabel->setToolTip(text);
                          m_drawAt->setToolTip(text);
                      });
    m_drawAt->setSmall(true);
    m_drawAt->setGroupName(widgets::catalogText(QStringLiteral("fwd.drawAtLabel")));
    m_drawAt->setOptions({
        {indicators::drawAtId(indicators::DrawAt::Target), widgets::catalogText(QStringLiteral("fwd.target")), {}},
        {indicators::drawAtId(indicators::DrawAt::Forecast), widgets::catalogText(QStringLiteral("fwd.forecast")), {}},
    });
    // drawAtFromId turns the segment id back into a DrawAt before it is stored in forward.at.
    connect(m_drawAt, &widgets::SegmentedControl::activated, this, [this](const QString& id) {
        const indicators::DrawAt at = indicators::drawAtFromId(id);
        m_editor.changeSettings([at](indicators::ChartSettings& s) { s.forward.at = at; });
    });
    drawAtHead->addWidget(drawAtLabel);
    drawAtHead->addWidget(m_drawAt);
    drawAt->addLayout(drawAtHead);
    drawAt->addWidget(m_note);
    layout->addWidget(m_drawAtBlock);

    m_locked->setTitle(widgets::catalogText(QStringLiteral("fwd.locked")));
    m_locked->setText(widgets::catalogText(QStringLiteral("fwd.lockedText")));
    // This is a signal-to-signal connection, so a compare request from the locked box reaches
    // whatever listens to the editor.
    connect(m_locked, &widgets::LockedBox::comparePlansRequested, &m_editor, &PanelEditor::comparePlansRequested);
    layout->addWidget(m_locked);
}

void PredictionsSection::refresh(const PanelModel& model)
{
    const indicators::ChartSettings& s = model.settings;
    m_showFuture->setChecked(s.showFuture);
    m_futureBand->setValue(indicators::futureBandId(s.futureBand));
    m_fan->setValue(s.fan);
    // The fan keeps its stored depth but cannot be changed while the future is hidden.
    m_fan->setEnabled(s.showFuture);
    const indicators::ForwardAccess& access = model.context.forward;
    // With lines access the master switch shows; without it the locked box below shows instead.
    m_forwardLines->setVisible(access.lines);
    m_forwardLines->setChecked(s.forward.on);
    // The block also needs analysis access. For example, lines true and analysis false hides the
    // block while the master switch stays visible.
    m_drawAtBlock->setVisible(access.lines && access.analysis);
    m_drawAt->setValue(indicators::drawAtId(s.forward.at));
    // With forward lines off the block stays visible but dimmed, so the current choice can still
    // be read.
    setFaded(m_drawAtBlock, !s.forward.on);
    m_locked->setVisible(!access.lines);
    // The plan name is set even while the box is hidden, so it is current if access changes.
    m_locked->setPlan(model.context.planName);
}

} // namespace talvo::panel
