/*
 * Helpers without state that turn plan records into what the pricing page shows: the yearly saving
 * label, card prices and notes, comparison and limit cells, per-card feature and limit lines, and
 * the action a card offers the current user. Prices are whole cents, and derived values such as
 * months saved, percent and monthly share are computed in integers with half-up rounding.
 * Comparison and limit rows map through switches to catalogue keys and cells. featureItems reuses
 * comparisonCell to list only what a plan adds over the plan before it.
 */
#include "ui/billing/PricingRules.h"

#include "ui/i18n/Localisation.h"
#include "ui/i18n/Numbers.h"
#include "ui/net/CurrentUser.h"

#include <cmath>

namespace talvo::billing {

namespace {

constexpr qint64 kMonthsPerYear = 12;
constexpr qint64 kDaysPerYear = 365;
// "2 months free" covers a least saving of 1.95 to 2.05 months, in hundredths of a month.
constexpr qint64 kTwoMonthsLowHundredths = 195;
constexpr qint64 kTwoMonthsHighHundredths = 205;
// Text of dash cells, used where a plan lacks the limits a row needs.
const QString kDash = QStringLiteral("—");

// A saving of `numerator / denominator` months.
struct MonthsSaved {
    // Months saved as an exact fraction; the denominator is a plan's monthly price in cents, which
    // yearlySaving only uses when it is positive.
    qint64 numerator = 0;
    qint64 denominator = 1;
    // Compares the fractions by cross-multiplying, which gives the right order only because both
    // denominators are positive; for example, 2000/1000 < 1500/500 since 2000*500 < 1500*1000.
    bool lessThan(const MonthsSaved& other) const
    {
        return numerator * other.denominator < other.numerator * denominator;
    }
};

// Whole values print with no decimals; others print with two decimals and trailing zeros trimmed,
// so 2.5 prints as 2.5 and 2.25 stays 2.25.
QString numberText(double value)
{
    if (value == std::floor(value))
        return i18n::localNumber(value, 0);
    QString text = i18n::localNumber(value, 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    return text;
}

// A missing count means no limit and prints the unlimited text.
QString unitsText(const std::optional<qint64>& units)
{
    return units ? i18n::localNumber(static_cast<double>(*units), 0) : i18n::text(QStringLiteral("pricing.unlimited"));
}

Cell included(bool yes)
{
    return Cell{yes ? Cell::Kind::Included : Cell::Kind::NotIncluded, {}};
}

Cell textCell(const QString& text)
{
    return Cell{Cell::Kind::Text, text};
}

Cell dash()
{
    return Cell{Cell::Kind::Dash, kDash};
}

// Gives a dash when the plan has no limits or no per-second rate. The burst is added in
// parentheses only when it differs, so perSec 5 with burst 10 gives "5 (10)", while burst 5 gives
// just "5".
Cell rateCell(const std::optional<RateLimits>& limits)
{
    if (!limits || !limits->perSec)
        return dash();
    QString text = numberText(*limits->perSec);
    if (limits->burst && *limits->burst != *limits->perSec)
        text += QStringLiteral(" (") + numberText(*limits->burst) + u')';
    return textCell(text);
}

// Takes a pointer to the RateLimits field to read: a missing limits block gives a dash, but a
// block whose field is missing gives the unlimited text.
Cell unitsCell(const std::optional<RateLimits>& limits, const std::optional<qint64> RateLimits::*member)
{
    if (!limits)
        return dash();
    return textCell(unitsText((*limits).*member));
}

// Case-insensitive match in which an empty first code never matches, so an empty user plan matches
// no plan.
bool sameCode(const QString& a, const QString& b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QString intervalName(BillingInterval interval)
{
    return interval == BillingInterval::Year ? QStringLiteral("year") : QStringLiteral("month");
}

// Takes the smallest saving in months across the shown plans that have a yearly price and a
// positive monthly price. A smallest saving from 1.95 to 2.05 months gives TwoMonthsFree, a zero
// or negative one gives None, and any other gives a percentage of a year. For example, monthly
// 1000 and yearly 10000 save 2000/1000 months; 200000 hundredths lies within 195000..205000, so
// the label reads two months free.
SavingLabel yearlySaving(const QList<PlanRecord>& shown)
{
    std::optional<MonthsSaved> least;
    for (const PlanRecord& plan : shown) {
        if (!plan.priceYearCents || plan.priceCents <= 0)
            continue;
        // The saving is twelve monthly payments minus the yearly price, over the monthly price; a
        // yearly price above twelve months' worth gives a negative numerator.
        const MonthsSaved saved{kMonthsPerYear * plan.priceCents - *plan.priceYearCents, plan.priceCents};
        if (!least || saved.lessThan(*least))
            least = saved;
    }
    if (!least)
        return {};
    const qint64 hundredths = 100 * least->numerator;
    if (hundredths >= kTwoMonthsLowHundredths * least->denominator &&
        hundredths <= kTwoMonthsHighHundredths * least->denominator)
        return SavingLabel{SavingLabel::Kind::TwoMonthsFree, 0};
    if (least->numerator <= 0)
        return {};
    // round(m / 12 × 100), half up, in whole numbers.
    const qint64 denominator = kMonthsPerYear * least->denominator;
    // Half-up rounding in integers: monthly 1000 and yearly 11000 save 1 month, so (2*100000 +
    // 12000) / 24000 = 8, from 8.33%.
    const qint64 percent = (2 * hundredths + denominator) / (2 * denominator);
    // Savings under half a percent round to 0 and are not shown.
    if (percent <= 0)
        return {};
    return SavingLabel{SavingLabel::Kind::Percent, static_cast<int>(percent)};
}

// Returns empty text for None, so the yearly segment label then gets an empty saving.
QString savingText(const SavingLabel& label)
{
    switch (label.kind) {
    case SavingLabel::Kind::None: return {};
    case SavingLabel::Kind::TwoMonthsFree: return i18n::text(QStringLiteral("pricing.twoMonthsFree"));
    case SavingLabel::Kind::Percent: return i18n::text(QStringLiteral("pricing.save"), {{"pct", label.percent}});
    }
    return {};
}

// The yearly price over twelve, rounded half up: 10002 gives 20016/24 = 834, and 9999 gives
// 20010/24 = 833.
qint64 monthlyShareCents(qint64 yearlyCents)
{
    return (2 * yearlyCents + kMonthsPerYear) / (2 * kMonthsPerYear);
}

// The yearly price applies only in yearly mode and only for a plan that has one, with the monthly
// share as its note. Otherwise the monthly price is shown, noted as monthly-only when yearly mode
// is on.
CardPrice cardPrice(const PlanRecord& plan, BillingInterval interval)
{
    if (interval == BillingInterval::Year && plan.priceYearCents)
        return CardPrice{*plan.priceYearCents, true, CardPrice::Note::BilledYearly,
                         monthlyShareCents(*plan.priceYearCents)};
    return CardPrice{plan.priceCents, false,
                     interval == BillingInterval::Year ? CardPrice::Note::MonthlyOnly : CardPrice::Note::None, 0};
}

QString priceText(const PlanRecord& plan, const CardPrice& price)
{
    return i18n::moneyFromCents(price.cents, plan.currency);
}

QString priceUnitText(const CardPrice& price)
{
    return i18n::text(price.perYear ? QStringLiteral("pricing.perYear") : QStringLiteral("pricing.perMonth"));
}

QString priceNoteText(const PlanRecord& plan, const CardPrice& price)
{
    switch (price.note) {
    case CardPrice::Note::None: return {};
    case CardPrice::Note::MonthlyOnly: return i18n::text(QStringLiteral("pricing.monthlyOnly"));
    case CardPrice::Note::BilledYearly:
        return i18n::text(QStringLiteral("pricing.billedYearly"),
                          {{"price", i18n::moneyFromCents(price.noteCents, plan.currency)}});
    }
    return {};
}

// No day count means the full history. Exact multiples of 365 print as years, so 730 gives 2
// years, while 400 or 0 print as days.
QString daysText(std::optional<qint64> days)
{
    if (!days)
        return i18n::text(QStringLiteral("pricing.full"));
    if (*days >= kDaysPerYear && *days % kDaysPerYear == 0) {
        const double years = static_cast<double>(*days / kDaysPerYear);
        return i18n::plural(QStringLiteral("pricing.years"), years, {{"n", i18n::localNumber(years)}});
    }
    const double count = static_cast<double>(*days);
    return i18n::plural(QStringLiteral("pricing.days"), count, {{"n", i18n::localNumber(count)}});
}

QString rowLabelKey(ComparisonRow row)
{
    switch (row) {
    case ComparisonRow::Web: return QStringLiteral("pricing.row.web");
    case ComparisonRow::CoreIndicators: return QStringLiteral("pricing.row.coreIndicators");
    case ComparisonRow::FractalIndicators: return QStringLiteral("pricing.row.fractalIndicators");
    case ComparisonRow::Replay: return QStringLiteral("pricing.row.replay");
    case ComparisonRow::History: return QStringLiteral("pricing.row.history");
    case ComparisonRow::TelegramCore: return QStringLiteral("pricing.row.telegramCore");
    case ComparisonRow::TelegramFractal: return QStringLiteral("pricing.row.telegramFractal");
    case ComparisonRow::Api: return QStringLiteral("pricing.row.api");
    case ComparisonRow::Export: return QStringLiteral("pricing.row.export");
    case ComparisonRow::Orderbook: return QStringLiteral("pricing.row.orderbook");
    case ComparisonRow::Forward: return QStringLiteral("pricing.row.forward");
    case ComparisonRow::Analysis: return QStringLiteral("pricing.row.analysis");
    case ComparisonRow::Ai: return QStringLiteral("pricing.row.ai");
    }
    return {};
}

QString limitLabelKey(LimitRow row)
{
    switch (row) {
    case LimitRow::WebRate: return QStringLiteral("pricing.limit.webRate");
    case LimitRow::WebWindow: return QStringLiteral("pricing.limit.webWindow");
    case LimitRow::WebDay: return QStringLiteral("pricing.limit.webDay");
    case LimitRow::ApiRate: return QStringLiteral("pricing.limit.apiRate");
    case LimitRow::ApiWindow: return QStringLiteral("pricing.limit.apiWindow");
    case LimitRow::ApiDay: return QStringLiteral("pricing.limit.apiDay");
    case LimitRow::ApiCharts: return QStringLiteral("pricing.limit.apiCharts");
    }
    return {};
}

// The Replay row shows day counts as text when the plan has the history feature, and the History
// row when it has the web feature; otherwise both show not-included. The other rows are plain
// feature checks.
Cell comparisonCell(const PlanRecord& plan, ComparisonRow row)
{
    switch (row) {
    case ComparisonRow::Web: return included(plan.hasFeature(QStringLiteral("web")));
    case ComparisonRow::CoreIndicators:
        return included(plan.hasScopedFeature(QStringLiteral("indicators"), QStringLiteral("basic")));
    case ComparisonRow::FractalIndicators:
        return included(plan.hasScopedFeature(QStringLiteral("indicators"), QStringLiteral("fractal")));
    case ComparisonRow::Replay:
        return plan.hasFeature(QStringLiteral("history")) ? textCell(daysText(plan.historyDays)) : included(false);
    case ComparisonRow::History:
        return plan.hasFeature(QStringLiteral("web")) ? textCell(daysText(plan.viewDays)) : included(false);
    case ComparisonRow::TelegramCore:
        return included(plan.hasScopedFeature(QStringLiteral("telegram"), QStringLiteral("core")));
    case ComparisonRow::TelegramFractal:
        return included(plan.hasScopedFeature(QStringLiteral("telegram"), QStringLiteral("fractal")));
    case ComparisonRow::Api: return included(plan.hasFeature(QStringLiteral("api")));
    case ComparisonRow::Export: return included(plan.hasFeature(QStringLiteral("export")));
    case ComparisonRow::Orderbook: return included(plan.hasFeature(QStringLiteral("orderbook")));
    case ComparisonRow::Forward: return included(plan.hasFeature(QStringLiteral("forward")));
    case ComparisonRow::Analysis: return included(plan.hasFeature(QStringLiteral("forward_analysis")));
    case ComparisonRow::Ai: return included(plan.hasFeature(QStringLiteral("ai")));
    }
    return included(false);
}

Cell limitCell(const PlanRecord& plan, LimitRow row)
{
    switch (row) {
    case LimitRow::WebRate: return rateCell(plan.webLimits);
    case LimitRow::WebWindow: return unitsCell(plan.webLimits, &RateLimits::window10mUnits);
    case LimitRow::WebDay: return unitsCell(plan.webLimits, &RateLimits::dailyUnits);
    case LimitRow::ApiRate: return rateCell(plan.apiLimits);
    case LimitRow::ApiWindow: return unitsCell(plan.apiLimits, &RateLimits::window10mUnits);
    case LimitRow::ApiDay: return unitsCell(plan.apiLimits, &RateLimits::dailyUnits);
    // Daily API credits are divided by kCreditsPerFullChart before conversion to double; the cell
    // is a dash when there are no API limits or no daily figure.
    case LimitRow::ApiCharts:
        if (!plan.apiLimits || !plan.apiLimits->dailyUnits)
            return dash();
        return textCell(i18n::localNumber(static_cast<double>(*plan.apiLimits->dailyUnits / kCreditsPerFullChart)));
    }
    return dash();
}

// An out-of-range index gives an empty list. Every plan after the first starts with an
// everything-in line naming the plan before it, then lists only included rows whose cell differs
// from that plan's cell. The first plan lists all its included rows.
QStringList featureItems(const QList<PlanRecord>& shown, qsizetype index)
{
    QStringList items;
    if (index < 0 || index >= shown.size())
        return items;
    const PlanRecord& plan = shown.at(index);
    const PlanRecord* previous = index > 0 ? &shown.at(index - 1) : nullptr;
    if (previous)
        items << i18n::text(QStringLiteral("pricing.everythingIn"), {{"plan", previous->name}});
    for (ComparisonRow row : kComparisonRows) {
        const Cell cell = comparisonCell(plan, row);
        if (cell.kind == Cell::Kind::NotIncluded)
            continue;
        if (previous && comparisonCell(*previous, row) == cell)
            continue;
        const QString label = i18n::text(rowLabelKey(row));
        // Text cells keep only the part of the row label before its first colon and add the plan's
        // value after it.
        if (cell.kind == Cell::Kind::Included)
            items << label;
        else
            items << label.section(u':', 0, 0) + QStringLiteral(": ") + cell.text;
    }
    return items;
}

// Web limits give a credits line plus a full-charts line (flagged true) when a ten-minute window
// is set, or else one unlimited line. API limits always give a credits line, then one line joining
// the per-day and per-second figures when either exists.
QList<LimitLine> limitLines(const PlanRecord& plan)
{
    QList<LimitLine> lines;
    if (plan.webLimits) {
        if (const std::optional<qint64> window = plan.webLimits->window10mUnits) {
            lines << LimitLine{i18n::text(QStringLiteral("pricing.webCredits"),
                                          {{"n", i18n::localNumber(static_cast<double>(*window))}}),
                               false};
            lines << LimitLine{
                i18n::text(QStringLiteral("pricing.fullCharts"),
                           {{"n", i18n::localNumber(static_cast<double>(*window / kCreditsPerFullChart))}}),
                true};
        } else {
            lines << LimitLine{i18n::text(QStringLiteral("pricing.webUnlimited")), false};
        }
    }
    if (plan.apiLimits) {
        lines << LimitLine{
            i18n::text(QStringLiteral("pricing.apiCredits"), {{"n", unitsText(plan.apiLimits->window10mUnits)}}),
            false};
        QStringList parts;
        if (plan.apiLimits->dailyUnits)
            parts << i18n::text(QStringLiteral("pricing.perDay"),
                                {{"n", i18n::localNumber(static_cast<double>(*plan.apiLimits->dailyUnits))}});
        if (plan.apiLimits->perSec)
            parts << i18n::text(QStringLiteral("pricing.perSecond"), {{"n", numberText(*plan.apiLimits->perSec)}});
        if (!parts.isEmpty())
            lines << LimitLine{parts.join(QStringLiteral(" · ")), false};
    }
    return lines;
}

// An explicit plan code decides on its own; only without one is the user's plan field compared
// against both the code and the name.
bool isUsersPlan(const net::CurrentUser& user, const PlanRecord& plan)
{
    if (user.planCode)
        return sameCode(*user.planCode, plan.code);
    return user.plan && (sameCode(*user.plan, plan.code) || sameCode(*user.plan, plan.name));
}

// Visitors get Start and the user's own plan gets Current. Otherwise the action is Change if the
// user has any plan, a plan code included, and Choose if not.
CardAction cardAction(const PlanRecord& plan, const std::optional<net::CurrentUser>& user)
{
    if (!user)
        return CardAction::Start;
    if (isUsersPlan(*user, plan))
        return CardAction::Current;
    const bool hasPlan = (user->plan && !user->plan->isEmpty()) || user->planCode;
    return hasPlan ? CardAction::Change : CardAction::Choose;
}

QString cardActionKey(CardAction action)
{
    switch (action) {
    case CardAction::Start: return QStringLiteral("pricing.action.start");
    case CardAction::Current: return QStringLiteral("pricing.action.current");
    case CardAction::Change: return QStringLiteral("pricing.action.change");
    case CardAction::Choose: return QStringLiteral("pricing.action.choose");
    }
    return {};
}

// Only the listed codes, matched case-sensitively, get a key, built from the lowercased code, so
// PRO gives pricing.tagline.pro and pro gives an empty key.
QString taglineKey(const QString& code)
{
    static const QStringList withTagline{"CORE", "SIGNAL", "PRO", "VEVEZ", "MAX"};
    if (!withTagline.contains(code))
        return {};
    return QStringLiteral("pricing.tagline.") + code.toLower();
}

} // namespace talvo::billing
