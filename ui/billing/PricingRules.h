#pragma once
// What the pricing page computes from the plan records: the yearly saving label, the price of a
// card per billing interval, the days text, the comparison and limit cells, a card's feature list
// (only what differs from the plan before it) and its limit lines, and the action of a card for
// the signed-in user. Texts come from the current locale's catalog.

#include "ui/billing/BillingRecords.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace talvo::net {
struct CurrentUser;
}

namespace talvo::billing {

enum class BillingInterval { Month, Year };

// "month" or "year", as the checkout request names them.
QString intervalName(BillingInterval interval);

struct SavingLabel final {
    enum class Kind { None, TwoMonthsFree, Percent };
    Kind kind = Kind::None;
    int percent = 0;
    bool operator==(const SavingLabel&) const = default;
};

// The least yearly saving over the shown plans with a yearly and a positive monthly price.
SavingLabel yearlySaving(const QList<PlanRecord>& shown);
// "2 months free" or "save 13%"; empty without a saving.
QString savingText(const SavingLabel& label);

// Yearly cents / 12, to whole cents rounded half up.
qint64 monthlyShareCents(qint64 yearlyCents);

struct CardPrice final {
    enum class Note { None, MonthlyOnly, BilledYearly };
    qint64 cents = 0;
    bool perYear = false;
    Note note = Note::None;
    qint64 noteCents = 0; // BilledYearly: the monthly share
};
CardPrice cardPrice(const PlanRecord& plan, BillingInterval interval);
// The price and its unit ("$290", "/ year") and the note under it (empty for none).
QString priceText(const PlanRecord& plan, const CardPrice& price);
QString priceUnitText(const CardPrice& price);
QString priceNoteText(const PlanRecord& plan, const CardPrice& price);

// "Full" for none, whole years for multiples of 365, else days.
QString daysText(std::optional<qint64> days);

enum class ComparisonRow {
    Web,
    CoreIndicators,
    FractalIndicators,
    Replay,
    History,
    TelegramCore,
    TelegramFractal,
    Api,
    Export,
    Orderbook,
    Forward,
    Analysis,
    Ai,
};
inline constexpr std::array<ComparisonRow, 13> kComparisonRows{
    ComparisonRow::Web,     ComparisonRow::CoreIndicators, ComparisonRow::FractalIndicators, ComparisonRow::Replay,
    ComparisonRow::History, ComparisonRow::TelegramCore,   ComparisonRow::TelegramFractal,   ComparisonRow::Api,
    ComparisonRow::Export,  ComparisonRow::Orderbook,      ComparisonRow::Forward,           ComparisonRow::Analysis,
    ComparisonRow::Ai};
QString rowLabelKey(ComparisonRow row);

enum class LimitRow { WebRate, WebWindow, WebDay, ApiRate, ApiWindow, ApiDay, ApiCharts };
inline constexpr std::array<LimitRow, 7> kLimitRows{LimitRow::WebRate,  LimitRow::WebWindow, LimitRow::WebDay,
                                                    LimitRow::ApiRate,  LimitRow::ApiWindow, LimitRow::ApiDay,
                                                    LimitRow::ApiCharts};
QString limitLabelKey(LimitRow row);

// One cell of the comparison table: included, not included, a text, or a muted dash.
struct Cell final {
    enum class Kind { Included, NotIncluded, Text, Dash };
    Kind kind = Kind::NotIncluded;
    QString text;
    bool operator==(const Cell&) const = default;
};
Cell comparisonCell(const PlanRecord& plan, ComparisonRow row);
Cell limitCell(const PlanRecord& plan, LimitRow row);

// The card's list at `index` among the shown plans: "Everything in {previous}, plus" after the
// first card, then every row the plan has that differs from the plan before it.
QStringList featureItems(const QList<PlanRecord>& shown, qsizetype index);

struct LimitLine final {
    QString text;
    bool muted = false;
};
QList<LimitLine> limitLines(const PlanRecord& plan);

enum class CardAction { Start, Current, Change, Choose };
// Whether the user's plan is this record: by code when the service sends it, else the plan name
// against the record's name or code, ignoring case.
bool isUsersPlan(const net::CurrentUser& user, const PlanRecord& plan);
CardAction cardAction(const PlanRecord& plan, const std::optional<net::CurrentUser>& user);
QString cardActionKey(CardAction action);

inline const QString kPopularPlanCode = QStringLiteral("PRO");
// The card's tagline key, or empty for codes without one.
QString taglineKey(const QString& code);

// Credits of one full chart: the API's daily limit / this gives the charts per day.
inline constexpr qint64 kCreditsPerFullChart = 60;

} // namespace talvo::billing
