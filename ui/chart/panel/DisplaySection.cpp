/*
 * Builds the panel's display section and keeps it in step with a PanelModel. The constructor lays
 * out three parts: the indicator block, with the oscillator layout picker and the display
 * switches; the instrument block, with the separate-settings switch and the back-to-general and
 * reset buttons; and the store's warning hints with the view reset. Each user action is handed to
 * the PanelEditor, either as a changeSettings edit or as one of its request signals, and
 * refresh(model) then sets every control from the model. m_switches pairs each switch with a
 * reader of its ChartSettings field, so refresh can set them all in one loop.
 */
#include "ui/chart/panel/DisplaySection.h"

#include "ui/chart/panel/PanelControls.h"
#include "ui/i18n/Localisation.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/Switch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::panel {

namespace {

using indicators::ChartSettings;

// The model's time frame as display text; it fills the `tf` placeholder of the settings and view
// texts.
QString tfText(const PanelModel& model)
{
    return market::timeFrameText(model.tf);
}

// A Default-variant button with a catalogue label. The fixed size policy keeps it at its size
// hint, so in the button row it does not stretch and the trailing stretch takes the spare width.
QPushButton* makeSmallButton(const QString& labelKey, QWidget* parent)
{
    QPushButton* button = widgets::makeButton(widgets::catalogText(labelKey), widgets::ButtonVariant::Default, parent);
    button->setObjectName(QStringLiteral("panelButton"));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

// Members are initialised in their declaration order, which makes each block widget before the
// children parented to it. Reordering the header's fields would hand an unmade parent to
// m_oscLayout or the instrument controls.
DisplaySection::DisplaySection(PanelEditor& editor, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_indicatorBlock(new QWidget(this))
    , m_oscLayout(new QComboBox(m_indicatorBlock))
    , m_instrumentBlock(new QWidget(this))
    , m_separate(new SwitchRow(widgets::catalogText(QStringLiteral("panel.separate")),
                               widgets::catalogText(QStringLiteral("panel.separateTitle")), m_instrumentBlock))
    , m_settingsText(makeHint({}, m_instrumentBlock))
    , m_backToGeneral(makeSmallButton(QStringLiteral("panel.backToGeneral"), m_instrumentBlock))
    , m_resetSettings(makeSmallButton(QStringLiteral("panel.resetSettings"), m_instrumentBlock))
    , m_unsaved(makeHint(widgets::catalogText(QStringLiteral("panel.unsaved")), this))
    , m_conflict(makeHint(widgets::catalogText(QStringLiteral("chartSettings.conflict")), this))
    , m_viewText(makeHint({}, this))
{
    // The section sits flush in the panel; only the 6 px spacing separates its parts.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(makeSectionTitle(widgets::catalogText(QStringLiteral("panel.display")), this));

    // This layout must exist before any addSwitch call, because addSwitch appends its row through
    // m_indicatorBlock->layout().
    auto* block = new QVBoxLayout(m_indicatorBlock);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(6);
    auto* oscLabel = new QLabel(m_indicatorBlock);
    // The label's text also becomes the combo box's accessible name, and the title text becomes
    // the tooltip of both, so the two always describe the picker alike.
    widgets::bindText(oscLabel, widgets::catalogText(QStringLiteral("panel.oscLayout")),
                      [this, oscLabel](const QString& text) {
                          oscLabel->setText(text);
                          m_oscLayout->setAccessibleName(text);
                      });
    widgets::bindText(oscLabel, widgets::catalogText(QStringLiteral("panel.oscTitle")),
                      [this, oscLabel](const QString& text) {
                          oscLabel->setToolTip(text);
                          m_oscLayout->setToolTip(text);
                      });
    // With the label as buddy, its mnemonic moves focus to the combo box.
    oscLabel->setBuddy(m_oscLayout);
    m_oscLayout->setObjectName(QStringLiteral("oscLayout"));
    // Items start with empty text and carry only the layout id as data. The locale handler below
    // fills text and tooltip by index, so the item order must stay that of oscLayouts().
    for (const indicators::OscLayoutRecord& record : indicators::oscLayouts())
        m_oscLayout->addItem(QString(), record.id);
    widgets::onLocaleChange(m_oscLayout, [this] {
        const auto& layouts = indicators::oscLayouts();
        for (int i = 0; i < layouts.size(); ++i) {
            m_oscLayout->setItemText(i, i18n::text(layouts[i].labelKey));
            m_oscLayout->setItemData(i, i18n::text(layouts[i].hintKey), Qt::ToolTipRole);
        }
    });
    // activated fires only on user choice, not on setCurrentIndex, so refresh setting the index
    // does not echo back into changeSettings.
    connect(m_oscLayout, &QComboBox::activated, this, [this](int index) {
        const indicators::OscLayout layout = indicators::oscLayoutFromId(m_oscLayout->itemData(index).toString());
        m_editor.changeSettings([layout](ChartSettings& s) { s.oscLayout = layout; });
    });
    auto* oscRow = new QHBoxLayout;
    oscRow->setSpacing(8);
    oscRow->addWidget(oscLabel, 1);
    oscRow->addWidget(m_oscLayout);
    block->addLayout(oscRow);
    layout->addWidget(m_indicatorBlock);

    // The unary plus turns each captureless lambda into the plain function pointer that the
    // m_switches element type needs.
    m_switches << qMakePair(
        addSwitch(QStringLiteral("panel.oscGuides"), QStringLiteral("oscGuides"),
                  [](ChartSettings& s, bool on) { s.oscGuides = on; }),
        +[](const ChartSettings& s) { return s.oscGuides; });
    // Widgets land in the block in call order, so this hint sits between the oscillator guides
    // switch and the value labels switch.
    block->addWidget(makeHint(widgets::catalogText(QStringLiteral("panel.paneHint")), m_indicatorBlock));
    m_switches << qMakePair(
        addSwitch(QStringLiteral("panel.valueLabels"), QStringLiteral("valueLabels"),
                  [](ChartSettings& s, bool on) { s.valueLabels = on; }),
        +[](const ChartSettings& s) { return s.valueLabels; });
    m_switches << qMakePair(
        addSwitch(QStringLiteral("panel.withdrawn"), QStringLiteral("withdrawn"),
                  [](ChartSettings& s, bool on) { s.withdrawn = on; }),
        +[](const ChartSettings& s) { return s.withdrawn; });
    m_switches << qMakePair(
        addSwitch(QStringLiteral("panel.focus"), QStringLiteral("focus"),
                  [](ChartSettings& s, bool on) { s.focus = on; }),
        +[](const ChartSettings& s) { return s.focus; });
    m_switches << qMakePair(
        addSwitch(QStringLiteral("panel.boldLines"), QStringLiteral("boldLines"),
                  [](ChartSettings& s, bool on) { s.boldLines = on; }),
        +[](const ChartSettings& s) { return s.boldLines; });

    auto* instrument = new QVBoxLayout(m_instrumentBlock);
    instrument->setContentsMargins(0, 4, 0, 0);
    instrument->setSpacing(4);
    m_separate->toggle()->setObjectName(QStringLiteral("separate"));
    // The switch's new state goes straight to the editor's separateRequested signal; this section
    // keeps no state of its own.
    connect(m_separate, &SwitchRow::toggled, &m_editor, &PanelEditor::separateRequested);
    instrument->addWidget(m_separate);
    instrument->addWidget(m_settingsText);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    m_backToGeneral->setObjectName(QStringLiteral("backToGeneral"));
    m_resetSettings->setObjectName(QStringLiteral("resetSettings"));
    connect(m_backToGeneral, &QPushButton::clicked, &m_editor, &PanelEditor::backToGeneralRequested);
    connect(m_resetSettings, &QPushButton::clicked, &m_editor, &PanelEditor::resetSettingsRequested);
    buttons->addWidget(m_backToGeneral);
    buttons->addWidget(m_resetSettings);
    buttons->addStretch(1);
    instrument->addLayout(buttons);
    layout->addWidget(m_instrumentBlock);

    // Only the unsaved hint gets the `warn` tone and its own object name; the conflict hint keeps
    // makeHint's defaults.
    m_unsaved->setProperty("tone", QStringLiteral("warn"));
    m_unsaved->setObjectName(QStringLiteral("panelWarning"));
    layout->addWidget(m_unsaved);
    layout->addWidget(m_conflict);

    layout->addWidget(m_viewText);
    // The view reset button is not kept as a member: it never changes after construction, so
    // refresh has nothing to set on it.
    auto* resetView = makeSmallButton(QStringLiteral("panel.resetView"), this);
    resetView->setObjectName(QStringLiteral("resetView"));
    widgets::bindText(resetView, widgets::catalogText(QStringLiteral("panel.resetTitle")),
                      [resetView](const QString& text) { resetView->setToolTip(text); });
    connect(resetView, &QPushButton::clicked, &m_editor, &PanelEditor::resetViewRequested);
    layout->addWidget(resetView);
    layout->addWidget(makeHint(widgets::catalogText(QStringLiteral("panel.dragHint")), this));
    // A locale change reruns refresh so that the texts built with `tf` and `symbol` values are
    // rebuilt in the new language.
    widgets::onLocaleChange(this, [this] { refresh(m_editor.model()); });
}

SwitchRow* DisplaySection::addSwitch(const QString& labelKey, const QString& objectName,
                                     void (*apply)(ChartSettings&, bool))
{
    // The tooltip key is the label key plus `Title`, e.g. `panel.focus` gives `panel.focusTitle`,
    // so each switch needs both catalogue entries.
    auto* row = new SwitchRow(widgets::catalogText(labelKey), widgets::catalogText(labelKey + QStringLiteral("Title")),
                              m_indicatorBlock);
    row->toggle()->setObjectName(objectName);
    // apply is captured by value and called inside the editor's edit, so one connection serves
    // every switch field.
    connect(row, &SwitchRow::toggled, this,
            [this, apply](bool on) { m_editor.changeSettings([apply, on](ChartSettings& s) { apply(s, on); }); });
    m_indicatorBlock->layout()->addWidget(row);
    return row;
}

void DisplaySection::refresh(const PanelModel& model)
{
    const PanelContext& context = model.context;
    const SettingsState& state = model.settingsState;
    const ChartSettings& s = model.settings;
    // A locked context hides the whole indicator block, picker and switches alike.
    m_indicatorBlock->setVisible(!context.locked);
    // The stored layout is found by its id. If no item carries that id, findData gives -1 and the
    // picker shows no selection.
    m_oscLayout->setCurrentIndex(m_oscLayout->findData(indicators::oscLayoutId(s.oscLayout)));
    for (const auto& [row, read] : std::as_const(m_switches))
        row->setChecked(read(s));

    // The instrument block appears only when the context names an instrument.
    m_instrumentBlock->setVisible(context.instrument.has_value());
    m_separate->setChecked(state.instrumentHasOwn);
    const QVariantHash values{{QStringLiteral("tf"), tfText(model)}, {QStringLiteral("symbol"), context.symbol}};
    // Instrument settings take precedence over time-frame settings: with both flags true the text
    // is `panel.instrumentSettings`, and with neither it is `panel.defaultSettings`.
    m_settingsText->setText(i18n::text(state.instrumentHasOwn  ? QStringLiteral("panel.instrumentSettings")
                                       : state.timeFrameHasOwn ? QStringLiteral("panel.ownSettings")
                                                               : QStringLiteral("panel.defaultSettings"),
                                       values));
    // Exactly one of the two buttons is visible. Back-to-general shows while the instrument has
    // its own settings; otherwise reset shows, enabled only when the time frame has its own
    // settings to drop.
    m_backToGeneral->setVisible(state.instrumentHasOwn);
    m_backToGeneral->setToolTip(i18n::text(QStringLiteral("panel.backToGeneralTitle"), values));
    m_resetSettings->setVisible(!state.instrumentHasOwn);
    m_resetSettings->setEnabled(state.timeFrameHasOwn);
    m_resetSettings->setToolTip(i18n::text(QStringLiteral("panel.resetSettingsTitle"), values));
    // The failed and conflict hints follow their SettingsState flags independently, so both can
    // show at once.
    m_unsaved->setVisible(state.failed);
    m_conflict->setVisible(state.conflict);
    m_viewText->setText(
        i18n::text(context.ownView ? QStringLiteral("panel.ownView") : QStringLiteral("panel.defaultView"), values));
}

} // namespace talvo::panel
