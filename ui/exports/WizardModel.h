#pragma once
// The export wizard's working state and what follows from it: the effective instrument, the
// offered years and periods, the problems in their fixed order (each tied to a step; the first one
// bounds how far the wizard may go), the column count and the export request as JSON. Pure: the
// widgets only show what evaluateWizard() gives.

#include "ui/exports/ExportCodes.h"
#include "ui/exports/ExportPeriods.h"

#include <QJsonObject>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace talvo::exports {

enum class ExportKind { Indicators, Book };

inline constexpr int kMaxLevels = 400;
inline constexpr int kDefaultLevels = 50;
inline constexpr int kStepCount = 4;
inline const QList<int> kResolutionsMin{1, 5, 15, 30, 60, 240, 720, 1440};
inline const QList<int> kStepMultipliers{1, 2, 5, 10};

// A whole number from 1 to 400 in the trimmed text, read in decimal or exponent notation ("1e2"
// is 100, "7.5" is refused); none for anything else, the empty text included.
std::optional<int> parseLevels(const QString& text);

struct WizardChoices final {
    ExportKind kind = ExportKind::Indicators;
    Preset preset = Preset::Ancient;
    IndicatorSwitches switches;
    QSet<QString> codes; // all codes at the start
    int resolutionMin = 5;
    int stepMult = 1;
    QString levelsText = QString::number(kDefaultLevels);
    QString instrument; // empty: the first
    PeriodLength periodLength = PeriodLength::Quarter;
    std::optional<int> year;
    std::optional<int> periodNumber;

    static WizardChoices initial();
};

// What the wizard knows of one instrument.
struct WizardInstrument final {
    QString canonical;
    bool book = false;
    std::optional<double> bookStep; // finite and above 0 when known
    QString quote;
    int priceDecimals = 2;
    qint64 historyFromMs = 0;
};

// The order-book part of an instrument's coverage: `bookFromKnown` tells a start that is null
// (the instrument has no book stored) from one the answer did not mention.
struct BookCoverage final {
    bool bookFromKnown = false;
    std::optional<qint64> bookFromMs;
    std::optional<qint64> book1mFromMs;
};

struct WizardContext final {
    qint64 nowMs = 0;
    bool bookAllowed = false;
    std::optional<int> viewDays;
    std::vector<WizardInstrument> instruments;
    std::optional<QSet<QString>> available; // none: every code counts as available
    // The effective instrument's coverage, once read (a failed read leaves none).
    std::optional<BookCoverage> coverage;
};

enum class ProblemKind { BookLocked, Instrument, NoBook, NoBookData, Period, Preset, NoCodes, Levels, Book1m };

struct Problem final {
    ProblemKind kind;
    int step = 1;
};

struct WizardView final {
    std::optional<WizardInstrument> instrument; // the effective one
    OfferBounds bounds;
    std::vector<int> years;
    std::vector<int> periods; // of the chosen year
    PeriodChoice period;
    QString periodCode; // empty when no period is chosen
    std::optional<PeriodRange> range;
    std::optional<int> levels;
    qint64 book1mStartMs = 0;
    int daysKept = 1;
    bool book1mOverlaps = false;
    std::vector<Problem> problems;
    int reachableStep = kStepCount;
    std::optional<int> columns; // none while levels are invalid
    QJsonObject spec;
    QJsonObject request;
    // The request's exact JSON text: the estimate's identity.
    QByteArray requestKey;

    bool hasProblemOn(int step) const;
    std::vector<Problem> problemsOn(int step) const;
};

// The effective instrument: the chosen one (else the first); for the order book, when it has none,
// the first with a book.
std::optional<WizardInstrument> effectiveInstrument(const WizardChoices& choices, const WizardContext& context);

WizardView evaluateWizard(const WizardChoices& choices, const WizardContext& context);

} // namespace talvo::exports
