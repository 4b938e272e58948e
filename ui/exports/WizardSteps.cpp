// The bodies of the wizard's four steps.

#include "ui/exports/EstimateRequester.h"
#include "ui/exports/ExportTexts.h"
#include "ui/exports/ExportWizard.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/RoutePaths.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/Numbers.h"
#include "ui/i18n/ZoneTime.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/ErrorBox.h"
#include "ui/widgets/SegmentedControl.h"
#include "ui/widgets/Skeleton.h"
#include "ui/widgets/Switch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimeZone>
#include <QVBoxLayout>

namespace talvo::exports {

namespace {

// Number of placeholder lines the skeleton shows while the estimate is not yet available to
// display.
constexpr int kEstimateSkeletonLines = 2;

// Builds a word-wrapped label whose "tone" dynamic property carries the given tone; the default is
// "secondary", and the summary's value labels pass an empty tone instead.
QLabel* textLine(const QString& text, QWidget* parent, const QString& tone = QStringLiteral("secondary"))
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setProperty("tone", tone);
    return label;
}

// Step captions take their text from the localisation key and share one object name, so every
// caption in the wizard can be styled together.
QLabel* caption(const QString& key, QWidget* parent)
{
    auto* label = new QLabel(i18n::text(key), parent);
    label->setObjectName(QStringLiteral("wizardCaption"));
    return label;
}

// Installs a vertical layout with no margins and 8 px spacing on the widget and returns it, so
// each step and sub-panel stacks its parts the same way.
QVBoxLayout* column(QWidget* widget)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(widgets::metrics::kSpace8Px);
    return layout;
}

// A card with a radio button as its title and a line of text under it.
struct RadioCard {
    QFrame* frame;
    QRadioButton* radio;
    QVBoxLayout* layout;
};

// Each radio sits in its own frame with auto-exclusion off, so Qt does not group the cards; which
// card is checked follows only the `checked` argument and the frame's "checked" property mirrors
// it. The frame is disabled after its children are added, which also greys out the text line under
// the radio.
RadioCard radioCard(const QString& title, const QString& text, bool checked, bool enabled, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("radioCard"));
    frame->setProperty("checked", checked);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(widgets::metrics::kSpace12Px, widgets::metrics::kSpace8Px, widgets::metrics::kSpace12Px,
                               widgets::metrics::kSpace8Px);
    layout->setSpacing(widgets::metrics::kSpace4Px);
    auto* radio = new QRadioButton(title, frame);
    radio->setObjectName(QStringLiteral("radioCardTitle"));
    radio->setAutoExclusive(false);
    radio->setChecked(checked);
    radio->setEnabled(enabled);
    layout->addWidget(radio);
    layout->addWidget(textLine(text, frame));
    frame->setEnabled(enabled);
    return RadioCard{frame, radio, layout};
}

// A switch with its label beside it; `onToggle` gets the new state.
QWidget* switchRow(const QString& name, const QString& labelKey, bool checked, QWidget* parent,
                   std::function<void(bool)> onToggle, QObject* context)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(widgets::metrics::kSpace8Px);
    auto* toggle = new widgets::Switch(row);
    toggle->setObjectName(name);
    toggle->setLabel(widgets::catalogText(labelKey));
    toggle->setChecked(checked);
    QObject::connect(toggle, &widgets::Switch::toggled, context, std::move(onToggle));
    line->addWidget(toggle);
    line->addWidget(new QLabel(i18n::text(labelKey), row), 1);
    return row;
}

// The combo boxes have their captions in separate labels, so the accessible name is set directly
// on the box to give it a readable name.
QComboBox* selector(QWidget* parent, const QString& name)
{
    auto* box = new QComboBox(parent);
    box->setAccessibleName(name);
    return box;
}

// Disabling works only when the box's model is a QStandardItemModel, which is QComboBox's default
// model. With any other model, or an index that has no item, the call does nothing.
void disableItem(QComboBox* box, int index)
{
    if (auto* model = qobject_cast<QStandardItemModel*>(box->model())) {
        if (QStandardItem* item = model->item(index))
            item->setEnabled(false);
    }
}

// Localised name of the export kind, shown in the summary's type row.
QString typeName(ExportKind kind)
{
    return i18n::text(kind == ExportKind::Book ? QStringLiteral("exports.type.book")
                                               : QStringLiteral("exports.type.indicators"));
}

// Timestamps in the summary are shown in the system time zone.
QString dateTimeText(qint64 atMs)
{
    return i18n::formatDateTime(atMs, QTimeZone::systemTimeZone());
}

} // namespace

// Builds the kind step as two radio cards. The order-book card can be chosen only when the context
// allows the book and at least one instrument has one.
QWidget* ExportWizard::typeStep()
{
    auto* step = new QWidget;
    QVBoxLayout* layout = column(step);
    const bool anyBook = std::any_of(m_context.instruments.begin(), m_context.instruments.end(),
                                     [](const WizardInstrument& i) { return i.book; });
    const RadioCard indicators = radioCard(i18n::text(QStringLiteral("exports.type.indicators")),
                                           i18n::text(QStringLiteral("exports.type.indicatorsText")),
                                           m_choices.kind == ExportKind::Indicators, true, step);
    indicators.radio->setObjectName(QStringLiteral("typeIndicators"));
    // Clicking a card only records the kind in the choices; every other consequence follows from
    // how the wizard is evaluated.
    connect(indicators.radio, &QRadioButton::clicked, this,
            [this] { change([](WizardChoices& c) { c.kind = ExportKind::Indicators; }); });
    layout->addWidget(indicators.frame);

    // Example: with the book allowed but no instrument whose `book` is true, the card is created
    // disabled, and the no-book note is added below.
    const bool bookEnabled = m_context.bookAllowed && anyBook;
    const RadioCard book =
        radioCard(i18n::text(QStringLiteral("exports.type.book")), i18n::text(QStringLiteral("exports.type.bookText")),
                  m_choices.kind == ExportKind::Book, bookEnabled, step);
    book.radio->setObjectName(QStringLiteral("typeBook"));
    connect(book.radio, &QRadioButton::clicked, this,
            [this] { change([](WizardChoices& c) { c.kind = ExportKind::Book; }); });
    if (!m_context.bookAllowed) {
        // The card itself is disabled; its note and link stay usable.
        book.frame->setEnabled(true);
        // The "locked" dynamic property lets styling tell a plan-locked card apart from a card
        // that is simply disabled.
        book.frame->setProperty("locked", true);
        auto* locked = new QHBoxLayout;
        locked->addWidget(
            textLine(i18n::text(QStringLiteral("exports.type.bookLocked")), book.frame, QStringLiteral("muted")));
        auto* compare = new QPushButton(i18n::text(QStringLiteral("common.comparePlans")), book.frame);
        compare->setObjectName(QStringLiteral("comparePlans"));
        compare->setFlat(true);
        // The compare button leaves the wizard for the pricing route through the frame's router.
        connect(compare, &QPushButton::clicked, this,
                [this] { m_services.router.navigate(QString(frame::routes::kPricing)); });
        locked->addWidget(compare);
        locked->addStretch(1);
        book.layout->addLayout(locked);
    } else if (!anyBook) {
        book.layout->addWidget(
            textLine(i18n::text(QStringLiteral("exports.noBookInstruments")), book.frame, QStringLiteral("muted")));
    }
    layout->addWidget(book.frame);
    return step;
}

// Builds the instrument and period step. Item data holds each instrument's canonical name, and the
// selection shown is the view's effective instrument, not the raw choice. When the choice is empty
// or has no book for a book export, the box therefore shows the instrument the wizard will
// actually use.
QWidget* ExportWizard::periodStep()
{
    auto* step = new QWidget;
    QVBoxLayout* layout = column(step);
    const bool bookKind = m_choices.kind == ExportKind::Book;

    layout->addWidget(caption(QStringLiteral("exports.instrument"), step));
    QComboBox* instruments = selector(step, i18n::text(QStringLiteral("exports.instrument")));
    instruments->setObjectName(QStringLiteral("instrumentSelector"));
    // Each iteration adds exactly one item, so `i` is also that item's row in the box, which
    // disableItem and setCurrentIndex rely on.
    for (int i = 0; i < int(m_context.instruments.size()); ++i) {
        const WizardInstrument& instrument = m_context.instruments[size_t(i)];
        // For a book export, instruments without a book stay listed but are relabelled and
        // disabled, so they can be seen but not picked.
        const bool noBook = bookKind && !instrument.book;
        instruments->addItem(
            noBook ? i18n::text(QStringLiteral("exports.instrumentNoBook"), {{"instrument", instrument.canonical}})
                   : instrument.canonical,
            instrument.canonical);
        if (noBook)
            disableItem(instruments, i);
        if (m_view.instrument && m_view.instrument->canonical == instrument.canonical)
            instruments->setCurrentIndex(i);
    }
    // `activated` fires only on user selection, so the setCurrentIndex calls made while filling
    // the box do not feed back into change.
    connect(instruments, &QComboBox::activated, this, [this, instruments](int index) {
        const QString canonical = instruments->itemData(index).toString();
        change([canonical](WizardChoices& c) { c.instrument = canonical; });
    });
    layout->addWidget(instruments);

    layout->addWidget(caption(QStringLiteral("exports.period"), step));
    auto* row = new QHBoxLayout;
    row->setSpacing(widgets::metrics::kSpace8Px);
    auto* length = new widgets::SegmentedControl(step);
    length->setGroupName(widgets::catalogText(QStringLiteral("exports.periodLength")));
    length->setOptions({{QStringLiteral("quarter"), widgets::catalogText(QStringLiteral("exports.quarter")), {}},
                        {QStringLiteral("month"), widgets::catalogText(QStringLiteral("exports.month")), {}}});
    length->setValue(m_choices.periodLength == PeriodLength::Quarter ? QStringLiteral("quarter")
                                                                     : QStringLiteral("month"));
    // Switching between quarter and month drops the period number, since a number chosen for one
    // length does not carry over to the other.
    connect(length, &widgets::SegmentedControl::activated, this, [this](const QString& value) {
        change([value](WizardChoices& c) {
            c.periodLength = value == QStringLiteral("month") ? PeriodLength::Month : PeriodLength::Quarter;
            c.periodNumber.reset();
        });
    });
    row->addWidget(length);

    QComboBox* years = selector(step, i18n::text(QStringLiteral("exports.year")));
    years->setObjectName(QStringLiteral("yearSelector"));
    // The years come from the view; the entry matching the view's chosen year becomes current.
    // Each item stores its year as data, which the handler reads back.
    for (int year : m_view.years) {
        years->addItem(QString::number(year), year);
        if (year == m_view.period.year)
            years->setCurrentIndex(years->count() - 1);
    }
    // A new year also drops the period number, because the periods offered depend on the chosen
    // year.
    connect(years, &QComboBox::activated, this, [this, years](int index) {
        const int year = years->itemData(index).toInt();
        change([year](WizardChoices& c) {
            c.year = year;
            c.periodNumber.reset();
        });
    });
    row->addWidget(years);

    // The period box's accessible name follows the period length, so it reads as the quarter or
    // the month selector.
    const QString periodName =
        i18n::text(m_choices.periodLength == PeriodLength::Quarter ? QStringLiteral("exports.quarter")
                                                                   : QStringLiteral("exports.month"));
    QComboBox* periods = selector(step, periodName);
    periods->setObjectName(QStringLiteral("periodSelector"));
    // Period items are labelled with their period code for the chosen length and year, and store
    // the bare number that the handler writes back.
    for (int number : m_view.periods) {
        periods->addItem(periodCode(m_choices.periodLength, m_view.period.year, number), number);
        if (m_view.period.number == number)
            periods->setCurrentIndex(periods->count() - 1);
    }
    connect(periods, &QComboBox::activated, this, [this, periods](int index) {
        const int number = periods->itemData(index).toInt();
        change([number](WizardChoices& c) { c.periodNumber = number; });
    });
    row->addWidget(periods);
    row->addStretch(1);
    layout->addLayout(row);

    // Book exports get a note built from the view's count of kept days.
    if (bookKind)
        layout->addWidget(
            textLine(i18n::text(QStringLiteral("exports.book1mNote"), {{"kept", daysKeptText(m_view.daysKept)}}), step,
                     QStringLiteral("muted")));
    return step;
}

// The content step shows either the book settings or the indicator presets, depending on the
// chosen kind.
QWidget* ExportWizard::contentStep()
{
    auto* step = new QWidget;
    QVBoxLayout* layout = column(step);
    layout->addWidget(m_choices.kind == ExportKind::Book ? bookContent(step) : indicatorContent(step));
    return step;
}

// Builds one card per preset. A card can be chosen only when none of its codes are missing from
// what is available; otherwise it lists the missing codes in the warning tone. The fixed presets
// show their column count, and Custom shows its own count inside the picker.
QWidget* ExportWizard::indicatorContent(QWidget* parent)
{
    auto* content = new QWidget(parent);
    QVBoxLayout* layout = column(content);
    for (Preset preset : {Preset::Ancient, Preset::All, Preset::Custom}) {
        const QStringList missing = missingCodes(preset, m_context.available);
        const RadioCard card =
            radioCard(presetName(preset), presetText(preset), m_choices.preset == preset, missing.isEmpty(), content);
        card.radio->setObjectName(QStringLiteral("preset_") + presetWire(preset));
        if (!missing.isEmpty()) {
            card.layout->addWidget(
                textLine(i18n::text(QStringLiteral("exports.unavailable"), {{"codes", codeListText(missing)}}),
                         card.frame, QStringLiteral("warn")));
        } else if (preset != Preset::Custom) {
            card.layout->addWidget(textLine(columnsText(presetColumns(preset)), card.frame, QStringLiteral("muted")));
        }
        connect(card.radio, &QRadioButton::clicked, this,
                [this, preset] { change([preset](WizardChoices& c) { c.preset = preset; }); });
        layout->addWidget(card.frame);
    }
    // The picker is built only while Custom is the chosen preset.
    if (m_choices.preset == Preset::Custom)
        layout->addWidget(customPicker(content));
    return content;
}

// Builds the custom selection: a fixed candles box, the volume switch, a grid of code families
// with per-code boxes, the signal switches and the resulting column count. When `available` is
// none, every code counts as available.
QWidget* ExportWizard::customPicker(QWidget* parent)
{
    auto* picker = new QFrame(parent);
    picker->setObjectName(QStringLiteral("customPicker"));
    QVBoxLayout* layout = column(picker);
    const auto& available = m_context.available;
    const auto isAvailable = [&available](const QString& code) { return !available || available->contains(code); };

    // Candles are part of every custom export, so their box is checked and cannot be changed.
    auto* candles = new QCheckBox(i18n::text(QStringLiteral("exports.candles")), picker);
    candles->setChecked(true);
    candles->setEnabled(false);
    layout->addWidget(candles);
    layout->addWidget(switchRow(
        QStringLiteral("volumeSwitch"), QStringLiteral("exports.volume"), m_choices.switches.volume, picker,
        [this](bool on) { change([on](WizardChoices& c) { c.switches.volume = on; }); }, this));

    layout->addWidget(caption(QStringLiteral("exports.indicators"), picker));
    auto* families = new QGridLayout;
    families->setHorizontalSpacing(widgets::metrics::kSpace16Px);
    families->setVerticalSpacing(widgets::metrics::kSpace4Px);
    int line = 0;
    QStringList unavailable;
    // For each family, `usable` keeps its available codes and `chosen` counts how many of those
    // are in the choices. Unavailable codes are gathered across all families for one warning below
    // the grid.
    for (const CodeFamily& family : codeFamilies()) {
        QStringList usable;
        int chosen = 0;
        for (const QString& code : family.codes) {
            if (!isAvailable(code)) {
                unavailable.append(code);
                continue;
            }
            usable.append(code);
            if (m_choices.codes.contains(code))
                ++chosen;
        }
        // A one-code family is labelled with its single code, and a larger family with its size.
        // Example: a family of three codes reads "name ×3", even when only two of them are usable.
        const QString label = family.codes.size() == 1
                                  ? QStringLiteral("%1 (%2)").arg(family.name, family.codes.front())
                                  : QStringLiteral("%1 ×%2").arg(family.name).arg(family.codes.size());
        auto* box = new QCheckBox(label, picker);
        box->setObjectName(QStringLiteral("family_") + family.name);
        box->setTristate(true);
        // Example: two usable codes with one chosen give the partly checked state; both chosen
        // give checked; none chosen, or no usable codes, give unchecked.
        box->setCheckState(usable.isEmpty() || chosen == 0 ? Qt::Unchecked
                           : chosen == usable.size()       ? Qt::Checked
                                                           : Qt::PartiallyChecked);
        box->setEnabled(!usable.isEmpty());
        if (usable.isEmpty())
            box->setToolTip(i18n::text(QStringLiteral("exports.unavailableCode")));
        // `all` is captured when the picker is built, and the click handler goes by it rather than
        // by the box's new tristate value. A fully chosen family is cleared, and any other family
        // gets all its usable codes added; unavailable codes are never touched.
        const bool all = !usable.isEmpty() && chosen == usable.size();
        connect(box, &QCheckBox::clicked, this, [this, usable, all] {
            change([usable, all](WizardChoices& c) {
                for (const QString& code : usable) {
                    if (all)
                        c.codes.remove(code);
                    else
                        c.codes.insert(code);
                }
            });
        });
        // The family box spans both grid columns on its own row. Families with more than one code
        // get their per-code boxes on the next row, indented, and `line` counts the rows used.
        families->addWidget(box, line++, 0, 1, 2);
        if (family.codes.size() > 1) {
            auto* codes = new QHBoxLayout;
            codes->setContentsMargins(widgets::metrics::kSpace24Px, 0, 0, 0);
            for (const QString& code : family.codes) {
                auto* codeBox = new QCheckBox(code, picker);
                codeBox->setObjectName(QStringLiteral("code_") + code);
                // An unavailable code shows unchecked even if it is in the choices, and it cannot
                // be toggled.
                codeBox->setChecked(isAvailable(code) && m_choices.codes.contains(code));
                codeBox->setEnabled(isAvailable(code));
                if (!isAvailable(code))
                    codeBox->setToolTip(i18n::text(QStringLiteral("exports.unavailableCode")));
                // The handler is connected after setChecked, so the initial state does not trigger
                // change; after that each toggle adds or removes just this code.
                connect(codeBox, &QCheckBox::toggled, this, [this, code](bool on) {
                    change([code, on](WizardChoices& c) {
                        if (on)
                            c.codes.insert(code);
                        else
                            c.codes.remove(code);
                    });
                });
                codes->addWidget(codeBox);
            }
            codes->addStretch(1);
            families->addLayout(codes, line++, 0, 1, 2);
        }
    }
    layout->addLayout(families);
    if (!unavailable.isEmpty())
        layout->addWidget(
            textLine(i18n::text(QStringLiteral("exports.unavailable"), {{"codes", codeListText(unavailable)}}), picker,
                     QStringLiteral("warn")));
    layout->addWidget(textLine(i18n::text(QStringLiteral("exports.signals")), picker, QStringLiteral("muted")));
    layout->addWidget(switchRow(
        QStringLiteral("pastSwitch"), QStringLiteral("exports.past"), m_choices.switches.past, picker,
        [this](bool on) { change([on](WizardChoices& c) { c.switches.past = on; }); }, this));
    layout->addWidget(switchRow(
        QStringLiteral("forwardSwitch"), QStringLiteral("exports.forward"), m_choices.switches.forward, picker,
        [this](bool on) { change([on](WizardChoices& c) { c.switches.forward = on; }); }, this));
    // The column count appears only when the view has one; it has none while levels are invalid.
    if (m_view.columns) {
        QLabel* columns = textLine(columnsText(*m_view.columns), picker, QStringLiteral("accent"));
        columns->setObjectName(QStringLiteral("customColumns"));
        layout->addWidget(columns);
    }
    return picker;
}

// Builds the book settings: the resolution, the price step multiplier and the levels field with
// its range and column readouts. The 1-minute resolution is enabled only when the view says
// 1-minute book data overlaps the period.
QWidget* ExportWizard::bookContent(QWidget* parent)
{
    auto* content = new QWidget(parent);
    QVBoxLayout* layout = column(content);
    const QString kept = daysKeptText(m_view.daysKept);

    layout->addWidget(caption(QStringLiteral("exports.resolution"), content));
    auto* resolution = new widgets::SegmentedControl(content);
    resolution->setGroupName(widgets::catalogText(QStringLiteral("exports.resolution")));
    QList<widgets::SegmentOption> options;
    for (int minutes : kResolutionsMin) {
        // Example: with no 1-minute overlap, only the "1" option is disabled and the others stay
        // usable.
        const bool enabled = minutes != 1 || m_view.book1mOverlaps;
        options.append({QString::number(minutes), widgets::fixedText(resolutionText(minutes)), {}, enabled});
    }
    resolution->setOptions(options);
    resolution->setValue(QString::number(m_choices.resolutionMin));
    // The disabled 1-minute button gets a tooltip with the kept-days explanation, which is also
    // shown as a note under the control.
    if (!m_view.book1mOverlaps) {
        if (QPushButton* oneMinute = resolution->button(QStringLiteral("1")))
            oneMinute->setToolTip(i18n::text(QStringLiteral("exports.resolution1m"), {{"kept", kept}}));
    }
    connect(resolution, &widgets::SegmentedControl::activated, this, [this](const QString& value) {
        const int minutes = value.toInt();
        change([minutes](WizardChoices& c) { c.resolutionMin = minutes; });
    });
    layout->addWidget(resolution);
    // Without overlap the note explains why 1 minute is off. With overlap, the kept-days line is
    // shown only while 1 minute is the chosen resolution.
    if (!m_view.book1mOverlaps)
        layout->addWidget(textLine(i18n::text(QStringLiteral("exports.resolution1m"), {{"kept", kept}}), content,
                                   QStringLiteral("muted")));
    else if (m_choices.resolutionMin == 1)
        layout->addWidget(textLine(i18n::text(QStringLiteral("exports.book1mLine"), {{"kept", kept}}), content,
                                   QStringLiteral("muted")));

    layout->addWidget(caption(QStringLiteral("exports.priceStep"), content));
    auto* stepRow = new QHBoxLayout;
    auto* stepMult = new widgets::SegmentedControl(content);
    stepMult->setGroupName(widgets::catalogText(QStringLiteral("exports.priceStep")));
    QList<widgets::SegmentOption> multipliers;
    for (int mult : kStepMultipliers)
        multipliers.append({QString::number(mult), widgets::fixedText(QStringLiteral("×%1").arg(mult)), {}});
    stepMult->setOptions(multipliers);
    stepMult->setValue(QString::number(m_choices.stepMult));
    connect(stepMult, &widgets::SegmentedControl::activated, this, [this](const QString& value) {
        const int mult = value.toInt();
        change([mult](WizardChoices& c) { c.stepMult = mult; });
    });
    stepRow->addWidget(stepMult);
    // The price step text is shown only when there is an effective instrument to describe.
    if (m_view.instrument) {
        QLabel* stepText = textLine(priceStepText(*m_view.instrument, m_choices.stepMult), content);
        stepText->setObjectName(QStringLiteral("priceStepText"));
        stepRow->addWidget(stepText, 1);
    }
    layout->addLayout(stepRow);

    layout->addWidget(caption(QStringLiteral("exports.levels"), content));
    // The levels widgets are kept in members so that edits can update them in place through
    // showLevels.
    m_levelsField = new QLineEdit(m_choices.levelsText, content);
    m_levelsField->setObjectName(QStringLiteral("levels"));
    m_levelsField->setAccessibleName(i18n::text(QStringLiteral("exports.levels")));
    m_levelsField->setProperty("mono", true);
    m_levelsField->setMaximumWidth(widgets::metrics::kSpace48Px * 2);
    layout->addWidget(m_levelsField);
    // The hint names kMaxLevels as the upper bound, matching the range parseLevels accepts.
    layout->addWidget(textLine(i18n::text(QStringLiteral("exports.levelsHint"), {{"max", kMaxLevels}}), content,
                               QStringLiteral("muted")));
    m_levelsRange = textLine(QString(), content);
    m_levelsRange->setObjectName(QStringLiteral("rangeText"));
    layout->addWidget(m_levelsRange);
    m_levelsColumns = textLine(QString(), content, QStringLiteral("accent"));
    m_levelsColumns->setObjectName(QStringLiteral("bookColumns"));
    layout->addWidget(m_levelsColumns);

    // Refreshes the invalid flag, the price range and the column count from the view's levels,
    // columns and instrument; the field pointer is checked before use.
    const auto showLevels = [this] {
        if (!m_levelsField)
            return;
        const bool invalid = !m_view.levels;
        // Qt style sheets read dynamic properties when a widget is polished, so a changed
        // "invalid" value takes effect only after unpolish and polish. The comparison skips
        // restyling when the flag did not change.
        if (m_levelsField->property("invalid").toBool() != invalid) {
            m_levelsField->setProperty("invalid", invalid);
            m_levelsField->style()->unpolish(m_levelsField);
            m_levelsField->style()->polish(m_levelsField);
        }
        // With no instrument, or when priceRangeText gives none, the range label is emptied and
        // hidden.
        const std::optional<QString> range =
            m_view.instrument ? priceRangeText(*m_view.instrument, m_choices.stepMult, m_view.levels) : std::nullopt;
        m_levelsRange->setText(range.value_or(QString()));
        m_levelsRange->setVisible(range.has_value());
        m_levelsColumns->setText(m_view.columns ? columnsText(*m_view.columns)
                                                : i18n::text(QStringLiteral("exports.columns"), {{"n", kDash}}));
    };
    showLevels();
    // `textEdited` fires only on user typing, not on programmatic setText. The edit passes false
    // as change's second argument, and showLevels then runs to refresh the readouts from the view.
    connect(m_levelsField, &QLineEdit::textEdited, this, [this, showLevels](const QString& text) {
        change([text](WizardChoices& c) { c.levelsText = text; }, false);
        showLevels();
    });
    return content;
}

// Builds the summary as a two-column grid of labelled rows, followed by the estimate block and a
// closing note. The add lambda appends each row at the next free grid row.
QWidget* ExportWizard::summaryStep()
{
    auto* step = new QWidget;
    QVBoxLayout* layout = column(step);
    auto* list = new QGridLayout;
    list->setHorizontalSpacing(widgets::metrics::kSpace16Px);
    list->setVerticalSpacing(widgets::metrics::kSpace6Px);
    int line = 0;
    const auto add = [&](const QString& key, const QString& value, const QString& name) {
        list->addWidget(textLine(i18n::text(key), step), line, 0, Qt::AlignTop);
        QLabel* valueLabel = textLine(value, step, QString());
        valueLabel->setObjectName(name);
        list->addWidget(valueLabel, line, 1);
        ++line;
    };
    add(QStringLiteral("exports.summary.type"), typeName(m_choices.kind), QStringLiteral("summaryType"));
    // The instrument and period code are joined with " · "; with no effective instrument the text
    // starts with the separator.
    add(QStringLiteral("exports.summary.instrumentPeriod"),
        (m_view.instrument ? m_view.instrument->canonical : QString()) + QStringLiteral(" · ") + m_view.periodCode,
        QStringLiteral("summaryInstrument"));
    // For book exports, the content line adds the price step only when the instrument's step is
    // known, and the price range only when one can be given.
    QString content = specSummary(m_view.spec);
    if (m_choices.kind == ExportKind::Book && m_view.instrument) {
        if (m_view.instrument->bookStep)
            content += QStringLiteral(" · ") + priceStepText(*m_view.instrument, m_choices.stepMult);
        if (const auto range = priceRangeText(*m_view.instrument, m_choices.stepMult, m_view.levels))
            content += QStringLiteral(" · ") + *range;
    }
    add(QStringLiteral("exports.summary.content"), content, QStringLiteral("summaryContent"));
    const std::optional<Estimate>& estimate = m_estimate->estimate();
    // The covers row needs an estimate that is ready for exactly this request key and has both a
    // start and an end, so an answer to an earlier request is not shown.
    if (m_estimate->readyFor(m_view.requestKey) && estimate && estimate->fromMs && estimate->toMs) {
        QString covers = dateTimeText(*estimate->fromMs) + QStringLiteral(" – ") + dateTimeText(*estimate->toMs);
        if (m_view.range) {
            QStringList why;
            // A later start is put down to the 1-minute book's kept days when the export is a book
            // at 1 minute, and otherwise to a later start.
            if (*estimate->fromMs > m_view.range->startMs)
                why.append(
                    m_choices.kind == ExportKind::Book && m_choices.resolutionMin == 1
                        ? i18n::text(QStringLiteral("exports.why.book1m"), {{"kept", daysKeptText(m_view.daysKept)}})
                        : i18n::text(QStringLiteral("exports.why.startsLater")));
            // An earlier end counts as still running when the period ends after the context's now.
            // Example: a quarter ending in the future with the estimate stopping before that end
            // gives the running reason.
            if (*estimate->toMs < m_view.range->endMs)
                why.append(i18n::text(m_view.range->endMs > m_context.nowMs
                                          ? QStringLiteral("exports.why.running")
                                          : QStringLiteral("exports.why.endsEarlier")));
            // The shortfall sentence is added on a new line only when at least one reason applies,
            // with the reasons joined by "; ".
            if (!why.isEmpty())
                covers += u'\n' + i18n::text(QStringLiteral("exports.summary.shorter"),
                                             {{"period", m_view.periodCode}, {"why", why.join(QStringLiteral("; "))}});
        }
        add(QStringLiteral("exports.summary.covers"), covers, QStringLiteral("summaryCovers"));
    }
    // The value column takes the spare width, so long values wrap there rather than squeezing the
    // labels.
    list->setColumnStretch(1, 1);
    layout->addLayout(list);
    layout->addWidget(estimateBlock(step));
    layout->addWidget(textLine(i18n::text(QStringLiteral("exports.summary.note")), step, QStringLiteral("muted")));
    return step;
}

// Shows one of three things: an error box with retry when the request failed and has an error; a
// skeleton in any other case without a ready estimate, including a failure with no error;
// otherwise a grid of the four estimated values.
QWidget* ExportWizard::estimateBlock(QWidget* parent)
{
    using State = EstimateRequester::State;
    const State state = m_estimate->state();
    if (state == State::Failed && m_estimate->error()) {
        auto* box = new widgets::ErrorBox(m_services.countdown, m_services.network, parent);
        box->setObjectName(QStringLiteral("estimateError"));
        box->setError(*m_estimate->error());
        // Retry goes back to the requester, which owns the estimate's state.
        box->setRetryAction([this] { m_estimate->retry(); });
        return box;
    }
    if (state != State::Ready || !m_estimate->estimate()) {
        auto* skeleton = new widgets::Skeleton(kEstimateSkeletonLines, parent);
        skeleton->setObjectName(QStringLiteral("estimateLoading"));
        return skeleton;
    }
    const Estimate& estimate = *m_estimate->estimate();
    auto* grid = new QFrame(parent);
    grid->setObjectName(QStringLiteral("estimateGrid"));
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setHorizontalSpacing(widgets::metrics::kSpace24Px);
    // Column and row counts are converted to double for local number formatting, and size and time
    // are marked as approximate with "≈".
    const QList<QPair<QString, QString>> values{
        {QStringLiteral("exports.summary.columns"), i18n::localNumber(double(estimate.columns))},
        {QStringLiteral("exports.summary.rows"), i18n::localNumber(double(estimate.rows))},
        {QStringLiteral("exports.summary.size"), QStringLiteral("≈ ") + byteSizeText(estimate.bytesEstimate)},
        {QStringLiteral("exports.summary.time"),
         QStringLiteral("≈ ") + estimateDurationText(estimate.secondsEstimate)}};
    // Labels go in the first grid row and values in the second, with one grid column per value.
    for (int i = 0; i < values.size(); ++i) {
        cells->addWidget(textLine(i18n::text(values[i].first), grid, QStringLiteral("muted")), 0, i);
        auto* value = new QLabel(values[i].second, grid);
        value->setObjectName(QStringLiteral("estimateValue"));
        cells->addWidget(value, 1, i);
    }
    return grid;
}

} // namespace talvo::exports
