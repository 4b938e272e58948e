/*
 * Wires the indicator-definition routes onto the router and owns the AdminIndicatorModel that
 * keeps the definitions. The constructor gives the model two things: the instruments to catch up
 * on, read once from the market, and a clock callback that calls nowMs. Because of that callback,
 * moving the offset moves the model's time too. Create and activate write an audit entry only
 * after the model accepts the change. serveCatalog installs a callback on the market that asks the
 * model for active versions on each call, so the catalog follows activations without holding a
 * copy.
 */
#include "devservice/AdminIndicatorRoutes.h"

#include "devservice/MarketWindows.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonParseError>

namespace talvo::devservice {

namespace {

// Names a draft's author by email, or by account id when the email is empty; for example, id 7
// with no email gives "admin:7".
QString authorOf(const DevUser& user)
{
    return user.email.isEmpty() ? QStringLiteral("admin:%1").arg(user.id) : user.email;
}

// Only active and paused listings are caught up on; any other status is left out. Every entry
// starts at the market-wide history start, and the list is built once in the constructor.
std::vector<CatchUpInstrument> catchUpInstruments(const MarketState& market)
{
    std::vector<CatchUpInstrument> list;
    for (const InstrumentSpec& listed : market.data.instruments()) {
        if (listed.status == u"active" || listed.status == u"paused")
            list.push_back(CatchUpInstrument{listed.canonical, market.data.historyFromMs()});
    }
    return list;
}

// Passes the model's own status, code and message through unchanged.
DevReply refusal(const AdminIndicatorModel::Refusal& refused)
{
    return DevReply::error(refused.status, refused.code, refused.message);
}

} // namespace

// The clock lambda captures this, and the model is owned through m_model, so the model cannot
// outlive the routes whose offset it reads.
AdminIndicatorRoutes::AdminIndicatorRoutes(Accounts& accounts, AuditRecorder recorder, const MarketState& market)
    : m_accounts(accounts)
    , m_recorder(std::move(recorder))
    , m_model(std::make_unique<AdminIndicatorModel>(catchUpInstruments(market), [this] { return nowMs(); }))
{
}

// The wall clock plus the offset that POST /dev/indicators accumulates. A negative advance_ms
// moves this clock backwards.
qint64 AdminIndicatorRoutes::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch() + m_clockOffsetMs;
}

void AdminIndicatorRoutes::serveCatalog(MarketState& market)
{
    // The lambda captures this, so these routes must outlive every call the market makes to
    // activeIndicators.
    market.activeIndicators = [this] {
        std::vector<std::pair<IndicatorSpec, QString>> list;
        for (const AdminIndicatorModel::ActiveIndicator& each : m_model->activeIndicators())
            list.emplace_back(each.definition, each.group);
        return list;
    };
}

void AdminIndicatorRoutes::addRoutes(DevRouter& router)
{
    router.add("GET", QStringLiteral("/admin/indicators"),
               requireAdmin(m_accounts,
                            [this](const DevRequest&, const DevUser&) { return DevReply::json(m_model->listJson()); }));
    router.add("POST", QStringLiteral("/admin/indicators"),
               requireAdmin(m_accounts,
                            [this](const DevRequest& request, const DevUser& user) { return create(request, user); }));
    router.add("POST", QStringLiteral("/admin/indicators/:id/activate"),
               requireAdmin(m_accounts, [this](const DevRequest& request, const DevUser& user) {
                   return activate(request, user);
               }));
    // Unlike the three routes above, this handler takes no user and goes through no requireAdmin
    // check.
    router.add("POST", QStringLiteral("/dev/indicators"), [this](const DevRequest& request) {
        const QJsonObject body = QJsonDocument::fromJson(request.http.body()).object();
        // A missing or non-numeric advance_ms reads as 0, so the call just reports the time. A
        // fraction is truncated: 1500.7 adds 1500.
        m_clockOffsetMs += static_cast<qint64>(body.value("advance_ms").toDouble(0));
        return DevReply::json(QJsonObject{{"now_ms", static_cast<double>(nowMs())}});
    });
}

DevReply AdminIndicatorRoutes::create(const DevRequest& request, const DevUser& user)
{
    QJsonParseError parseError{};
    const QJsonDocument body = QJsonDocument::fromJson(request.http.body(), &parseError);
    // Both a parse failure and valid JSON that is not an object, such as an array, give 400.
    if (parseError.error != QJsonParseError::NoError || !body.isObject())
        return DevReply::error(400, QStringLiteral("bad_request"), QStringLiteral("the body must be a JSON object"));
    AdminIndicatorModel::Refusal refused;
    // refused is only meaningful when createDraft returns no record; its status comes from the
    // model, not from this route.
    const std::optional<DefinitionRecord> created = m_model->createDraft(body.object(), authorOf(user), refused);
    if (!created)
        return refusal(refused);
    // The audit entry is written only after the draft exists, so it carries the id and the version
    // the model assigned.
    m_recorder(user, request, QStringLiteral("indicator.create"), QStringLiteral("indicator:%1").arg(created->id),
               QJsonObject{{"code", created->code},
                           {"version", created->version},
                           {"type", created->type},
                           {"tf_min", created->tfMin},
                           {"entitlement_grp", created->group}});
    return DevReply::json(m_model->recordJson(*created), 201);
}

DevReply AdminIndicatorRoutes::activate(const DevRequest& request, const DevUser& user)
{
    bool ok = false;
    // A non-numeric id leaves ok false and skips the lookup, so it gets the same 404 as an unknown
    // id.
    const qint64 id = request.params.value(QStringLiteral("id")).toLongLong(&ok);
    const DefinitionRecord* record = ok ? m_model->find(id) : nullptr;
    if (!record)
        return DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("no such indicator"));
    // An empty result means success. A refusal returns before the audit, so a refused activation
    // leaves no log entry.
    if (const std::optional<AdminIndicatorModel::Refusal> refused = m_model->activate(id))
        return refusal(*refused);
    m_recorder(user, request, QStringLiteral("indicator.activate"), QStringLiteral("indicator:%1").arg(id),
               QJsonObject{{"code", record->code}, {"version", record->version}});
    // record is read after activate, so the reply shows the definition's state after activation.
    return DevReply::json(m_model->recordJson(*record));
}

} // namespace talvo::devservice
