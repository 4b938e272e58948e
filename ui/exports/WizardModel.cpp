/*
 * Turns the choices and the card's context into everything the wizard shows: the effective
 * instrument, the offered years and periods, the period's code and range, the parsed levels, the
 * one-minute book window, the problems with the step each blocks, the column count and the request
 * body with its key. evaluateWizard() depends only on its arguments; the wizard calls it after
 * every change and renders what it returns.
 */
#include "ui/exports/WizardModel.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace talvo::exports {

// Accepts a whole number from 1 to kMaxLevels, spaces around allowed; e.g. " 25 " gives 25, while
// "2.5", "0" and empty text give none, and "1e1" reads as 10.
std::optional<int> parseLevels(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::floor(value) != value || value < 1 || value > kMaxLevels)
        return std::nullopt;
    return int(value);
}

// Every known code starts ticked.
WizardChoices WizardChoices::initial()
{
    WizardChoices choices;
    for (const ExportCode& code : exportCodes())
        choices.codes.insert(code.code);
    return choices;
}

bool WizardView::hasProblemOn(int step) const
{
    return std::any_of(problems.begin(), problems.end(), [step](const Problem& p) { return p.step == step; });
}

// On the last step every problem is returned, whatever its step, so the summary lists them
// together.
std::vector<Problem> WizardView::problemsOn(int step) const
{
    if (step >= kStepCount)
        return problems;
    std::vector<Problem> list;
    std::copy_if(problems.begin(), problems.end(), std::back_inserter(list),
                 [step](const Problem& p) { return p.step == step; });
    return list;
}

// The chosen instrument, or the first when the choice matches none. An order-book export falls
// back to the first instrument with a book; if none has one, the instrument without a book stays
// and findProblems() reports NoBook.
std::optional<WizardInstrument> effectiveInstrument(const WizardChoices& choices, const WizardContext& context)
{
    if (context.instruments.empty())
        return std::nullopt;
    const auto& list = context.instruments;
    auto chosen = std::find_if(list.begin(), list.end(),
                               [&](const WizardInstrument& i) { return i.canonical == choices.instrument; });
    const WizardInstrument& instrument = chosen != list.end() ? *chosen : list.front();
    if (choices.kind == ExportKind::Book && !instrument.book) {
        const auto withBook = std::find_if(list.begin(), list.end(), [](const WizardInstrument& i) { return i.book; });
        if (withBook != list.end())
            return *withBook;
    }
    return instrument;
}

namespace {

QJsonObject specJson(const WizardChoices& choices, const WizardContext& context, const std::optional<int>& levels)
{
    if (choices.kind == ExportKind::Book) {
        // Invalid levels are written as 0; the Levels problem then holds back the estimate and the
        // request.
        return QJsonObject{{"kind", "book"},
                           {"resolution_min", choices.resolutionMin},
                           {"step_mult", choices.stepMult},
                           {"levels", levels.value_or(0)}};
    }
    const bool custom = choices.preset == Preset::Custom;
    QJsonArray codes;
    if (custom) {
        for (const QString& code : canonicalCodes(choices.codes, context.available))
            codes.append(code);
    }
    // Named presets send volume, past and forward as true and no codes; only a custom choice sends
    // its own switches and its canonical codes.
    return QJsonObject{{"kind", "indicators"},
                       {"preset", presetWire(choices.preset)},
                       {"volume", !custom || choices.switches.volume},
                       {"codes", codes},
                       {"past", !custom || choices.switches.past},
                       {"forward", !custom || choices.switches.forward}};
}

// Problems are added in step order, 1 then 2 then 3, which evaluateWizard() relies on when it
// takes the first problem's step.
std::vector<Problem> findProblems(const WizardChoices& choices, const WizardContext& context, const WizardView& view)
{
    std::vector<Problem> problems;
    const bool book = choices.kind == ExportKind::Book;
    const auto add = [&](ProblemKind kind, int step) { problems.push_back(Problem{kind, step}); };
    if (book && !context.bookAllowed)
        add(ProblemKind::BookLocked, 1);
    if (!view.instrument)
        add(ProblemKind::Instrument, 2);
    // Coverage that is known and has no book start means the instrument has no book data at all;
    // that case reports NoBookData and suppresses the Period problem.
    const bool noBookData = book && view.instrument && view.instrument->book && context.coverage &&
                            context.coverage->bookFromKnown && !context.coverage->bookFromMs;
    if (book && view.instrument && !view.instrument->book)
        add(ProblemKind::NoBook, 2);
    if (noBookData)
        add(ProblemKind::NoBookData, 2);
    if (!noBookData && !view.range)
        add(ProblemKind::Period, 2);
    if (!book && choices.preset != Preset::Custom && !missingCodes(choices.preset, context.available).isEmpty())
        add(ProblemKind::Preset, 3);
    if (!book && choices.preset == Preset::Custom && canonicalCodes(choices.codes, context.available).isEmpty())
        add(ProblemKind::NoCodes, 3);
    if (book && !view.levels)
        add(ProblemKind::Levels, 3);
    // A one-minute book export needs its period to overlap the window where one-minute book data
    // exists.
    if (book && choices.resolutionMin == 1 && view.range && !view.book1mOverlaps)
        add(ProblemKind::Book1m, 3);
    return problems;
}

} // namespace

WizardView evaluateWizard(const WizardChoices& choices, const WizardContext& context)
{
    WizardView view;
    const bool book = choices.kind == ExportKind::Book;
    view.instrument = effectiveInstrument(choices, context);
    const std::optional<BookCoverage> coverage = book ? context.coverage : std::nullopt;
    const bool bookKnownNull = coverage && coverage->bookFromKnown && !coverage->bookFromMs;
    // Without an instrument there is no history to offer periods of.
    view.bounds = offerBounds(context.nowMs, view.instrument ? view.instrument->historyFromMs : 0,
                              coverage ? coverage->bookFromMs : std::nullopt, bookKnownNull || !view.instrument,
                              context.viewDays);
    view.years = offeredYears(view.bounds, choices.periodLength);
    view.period = choosePeriod(view.bounds, choices.periodLength, choices.year, choices.periodNumber);
    view.periods = offeredPeriods(view.bounds, choices.periodLength, view.period.year);
    if (view.period.number)
        view.periodCode = periodCode(choices.periodLength, view.period.year, *view.period.number);
    view.range = periodRange(view.periodCode);
    view.levels = parseLevels(choices.levelsText);
    view.book1mStartMs = book1mWindowStart(context.nowMs, coverage ? coverage->book1mFromMs : std::nullopt);
    view.daysKept = book1mDaysKept(context.nowMs, view.book1mStartMs);
    view.book1mOverlaps = view.range && overlapsBook1m(*view.range, context.nowMs, view.book1mStartMs);

    view.problems = findProblems(choices, context, view);
    // Since problems come in step order, the front one holds the lowest blocked step, e.g.
    // problems on steps 2 and 3 give 2.
    view.reachableStep = view.problems.empty() ? kStepCount : view.problems.front().step;

    if (book) {
        if (view.levels)
            view.columns = bookColumns(choices.resolutionMin, *view.levels);
    } else if (choices.preset == Preset::Custom) {
        const QStringList codes = canonicalCodes(choices.codes, context.available);
        if (!codes.isEmpty())
            view.columns = indicatorColumns(codes, choices.switches);
    } else {
        view.columns = presetColumns(choices.preset);
    }
    view.spec = specJson(choices, context, view.levels);
    view.request = QJsonObject{{"instrument", view.instrument ? view.instrument->canonical : QString()},
                               {"period", view.periodCode},
                               {"spec", view.spec}};
    // The compact JSON of the request is its key: equal choices give equal keys, which is how an
    // estimate is matched to the request on screen.
    view.requestKey = QJsonDocument(view.request).toJson(QJsonDocument::Compact);
    return view;
}

} // namespace talvo::exports
