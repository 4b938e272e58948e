/*
 * Builds the plan catalogue once as JSON records and derives from a record what a user is granted.
 * makePlans assembles each plan through plan(), which fills the shared fields and adds scopes only
 * when given; billingPlans caches the result in a function-local static built on first call.
 * billingPlan searches that array by code with case ignored, and grantedFeatures and
 * grantedViewDays turn a record into the feature-to-scopes map and the chart history length handed
 * to accounts.
 */
#include "devservice/BillingCatalog.h"

namespace talvo::devservice {

namespace {

// Stands in for unlimited chart history: 3650 days, about ten years, used when a plan's view_days
// is not a number.
constexpr int kFullViewDays = 3650;

// One channel's rate limits; window and daily take JSON null where the plan sets no cap.
QJsonObject limits(double perSec, double burst, QJsonValue window, QJsonValue daily)
{
    return QJsonObject{{"per_sec", perSec}, {"burst", burst}, {"window_10m_units", window}, {"daily_units", daily}};
}

QJsonObject plan(const QString& code, const QString& name, const QJsonArray& features, const QJsonValue& scopes,
                 int monthCents, const QJsonValue& yearCents, const QJsonValue& historyDays, const QJsonValue& viewDays,
                 const QJsonObject& limitSet)
{
    QJsonObject record{{"code", code},
                       {"name", name},
                       {"kind", "plan"},
                       {"interval", "month"},
                       {"features", features},
                       {"price_cents", monthCents},
                       {"price_year_cents", yearCents},
                       {"currency", "USD"},
                       {"history_days", historyDays},
                       {"view_days", viewDays},
                       {"limits", limitSet}};
    // Plans without scope restrictions get no scopes member at all, which grantedFeatures reads as
    // every scope for each listed feature.
    if (!scopes.isNull())
        record.insert("scopes", scopes);
    return record;
}

QJsonArray makePlans()
{
    // none marks a price or day count the plan leaves unset; a null price_year_cents later makes a
    // yearly checkout answer no_price.
    const QJsonValue none = QJsonValue::Null;
    QJsonObject max = plan(
        "MAX", "Max",
        {"web", "indicators", "history", "telegram", "api", "export", "orderbook", "forward", "forward_analysis", "ai"},
        none, 39900, none, none, none,
        QJsonObject{{"web", limits(20, 40, none, none)}, {"api", limits(20, 40, 6000, 600000)}});
    max.insert("contact_url", kSalesAddress);
    // Enterprise has price 0 and no limits; its interval is then overwritten to contract, which
    // checkout refuses with plan_by_contract.
    QJsonObject enterprise =
        plan("ENTERPRISE", "Enterprise", {"web", "indicators", "history", "telegram", "api", "export", "orderbook"},
             none, 0, none, none, none, QJsonObject{});
    enterprise.insert("interval", "contract");
    enterprise.insert("contact_url", kSalesAddress);
    // Order book is built like a plan and then marked addon, so checkout sells it only beside a
    // live plan.
    QJsonObject book = plan("BOOK", "Order book", {"orderbook"}, none, 1900, none, none, none, QJsonObject{});
    book.insert("kind", "addon");
    // Array order is display order: CORE, SIGNAL, PRO, VEVEZ, MAX, ENTERPRISE, then the add-on.
    return QJsonArray{
        plan("CORE", "Core", {"web", "indicators", "telegram"},
             QJsonObject{{"indicators", QJsonArray{"basic"}}, {"telegram", QJsonArray{"core"}}}, 2900, 29000, none, 365,
             QJsonObject{{"web", limits(5, 10, 600, none)}}),
        plan("SIGNAL", "Signal", {"web", "indicators", "telegram", "history"},
             QJsonObject{{"indicators", QJsonArray{"basic"}}, {"telegram", QJsonArray{"core"}}}, 4900, 49000, 30, 365,
             QJsonObject{{"web", limits(5, 10, 900, none)}}),
        plan("PRO", "Pro", {"web", "indicators", "telegram", "history", "api", "export", "orderbook", "forward"},
             QJsonObject{{"indicators", QJsonArray{"*"}}, {"telegram", QJsonArray{"*"}}}, 9900, 99000, 365, 1825,
             QJsonObject{{"web", limits(10, 20, 3000, none)}, {"api", limits(5, 10, 1200, 60000)}}),
        plan("VEVEZ", "Vevez",
             {"web", "indicators", "telegram", "history", "api", "export", "orderbook", "forward", "forward_analysis"},
             QJsonObject{{"indicators", QJsonArray{"*"}}, {"telegram", QJsonArray{"*"}}}, 19900, 199000, 730, none,
             QJsonObject{{"web", limits(10, 20, 6000, none)}, {"api", limits(10, 20, 3000, 240000)}}),
        max,
        enterprise,
        book,
    };
}

} // namespace

const QJsonArray& billingPlans()
{
    // Built once, on the first call; C++ guarantees a function-local static is initialised only
    // once even with concurrent callers.
    static const QJsonArray plans = makePlans();
    return plans;
}

std::optional<QJsonObject> billingPlan(const QString& code)
{
    for (const QJsonValue& value : billingPlans()) {
        const QJsonObject record = value.toObject();
        // Case is ignored, so "pro" finds PRO; the returned record keeps the catalogue's own
        // spelling.
        if (record.value("code").toString().compare(code, Qt::CaseInsensitive) == 0)
            return record;
    }
    return std::nullopt;
}

QJsonObject grantedFeatures(const QJsonObject& plan)
{
    // What "all scopes" of a feature means for the parts of the service that check scopes.
    static const QJsonObject everyScope{
        {"web", QJsonArray{"chart"}},
        {"indicators", QJsonArray{"basic", "fractal"}},
        {"telegram", QJsonArray{"core", "fractal"}},
        {"export", QJsonArray{"candles", "indicators", "orderbook"}},
        {"orderbook", QJsonArray{"heatmap"}},
        {"api", QJsonArray{"market"}},
        {"ai", QJsonArray{"skill"}},
        {"history", QJsonArray{"replay"}},
        {"forward", QJsonArray{"lines"}},
        {"forward_analysis", QJsonArray{"analysis"}},
    };
    const QJsonObject scopes = plan.value("scopes").toObject();
    QJsonObject granted;
    for (const QJsonValue& feature : plan.value("features").toArray()) {
        const QString name = feature.toString();
        const QJsonArray named = scopes.value(name).toArray();
        // A feature means all scopes when the plan lists nothing for it or lists "*": for CORE,
        // web has no entry and becomes ["chart"] while indicators stays ["basic"]; for PRO,
        // indicators "*" becomes ["basic","fractal"].
        const bool all = !scopes.contains(name) || named.contains(QJsonValue("*"));
        granted.insert(name, all ? everyScope.value(name) : QJsonValue(named));
    }
    return granted;
}

int grantedViewDays(const QJsonObject& plan)
{
    // Numeric view_days is used as given (CORE 365, PRO 1825); null, as for VEVEZ or MAX, gives
    // 3650.
    return plan.value("view_days").isDouble() ? plan.value("view_days").toInt() : kFullViewDays;
}

} // namespace talvo::devservice
