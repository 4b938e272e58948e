/*
 * Keeps indicator definition records in memory, in creation order, numbered by one id counter that
 * both seeding and createDraft advance. The constructor seeds one active, seeded record per
 * catalog entry. createDraft validates a request body and appends a draft carrying the next
 * version of its code. catchUpJson derives each instrument's progress purely from the clock and
 * the record's creation time; caughtUp and activate rely on it. activate retires the code's
 * current active version and promotes the draft, and activeIndicators builds one catalog entry
 * from each code's active record.
 */
#include "devservice/AdminIndicatorModel.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace talvo::devservice {

namespace {

// Display group for a type; a type missing from the table falls back to "trend", the same group as
// DEMA.
QString typeGroup(const QString& type)
{
    static const QHash<QString, QString> groups{{"DEMA", "trend"},        {"FDEMA", "ftrend"}, {"NWE", "chan"},
                                                {"FCHAN", "fchan"},       {"ZIVIZ", "mom"},    {"MFRACTAL", "mfractal"},
                                                {"FREQ", "freq"},         {"HULL", "hull"},    {"FRACTAL", "fractal"},
                                                {"HFRACTAL", "hfractal"}, {"ATR", "vol"}};
    return groups.value(type, QStringLiteral("trend"));
}

// The five listed types default to the "fractal" entitlement group; every other type, unknown ones
// included, gets "basic".
QString defaultEntitlement(const QString& type)
{
    static const QStringList fractal{"FRACTAL", "FDEMA", "FCHAN", "HFRACTAL", "MFRACTAL"};
    return fractal.contains(type) ? QStringLiteral("fractal") : QStringLiteral("basic");
}

// A positive interval is floored, so 3.7 gives 3; a missing, non-numeric, zero or negative value
// gives 0, which activeIndicators reads as no prediction.
int futureInterval(const QJsonObject& prediction)
{
    const double value = prediction.value("futureInterval").toDouble(0);
    return value > 0 ? static_cast<int>(std::floor(value)) : 0;
}

qint64 floorMinute(qint64 ms)
{
    // The double modulo keeps the remainder non-negative, because C++ % takes the sign of the
    // dividend: for ms = -1 the remainder term is kMinuteMs - 1, so the result is -kMinuteMs, the
    // start of the enclosing minute.
    return ms - ((ms % kMinuteMs) + kMinuteMs) % kMinuteMs;
}

} // namespace

AdminIndicatorModel::AdminIndicatorModel(std::vector<CatchUpInstrument> instruments, Clock clock)
    : m_instruments(std::move(instruments))
    , m_clock(std::move(clock))
{
    // Runs in the body, so the instruments and clock it reads are already initialised.
    seed();
}

const QStringList& AdminIndicatorModel::types()
{
    static const QStringList list{"DEMA",  "NWE",      "ZIVIZ",   "FREQ",     "HULL", "FDEMA",
                                  "FCHAN", "MFRACTAL", "FRACTAL", "HFRACTAL", "ATR"};
    return list;
}

bool AdminIndicatorModel::isTimeFrame(int tfMin)
{
    // Only these minute counts are accepted; createDraft refuses any other tf_min.
    static const std::vector<int> frames{1, 5, 15, 30, 60, 240, 720, 1440};
    return std::find(frames.begin(), frames.end(), tfMin) != frames.end();
}

bool AdminIndicatorModel::isCode(const QString& code)
{
    // The first character must be a letter or digit, and later ones may also be '.', '_' or '-';
    // an empty code fails.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    return pattern.match(code).hasMatch();
}

void AdminIndicatorModel::seed()
{
    // Seeded records are dated at the first instrument's history start, or at the clock's time
    // when there are no instruments; their catch-up is complete either way.
    const qint64 seededAt = m_instruments.empty() ? m_clock() : m_instruments.front().historyFromMs;
    for (const IndicatorSpec& definition : indicatorCatalog()) {
        DefinitionRecord record;
        record.id = m_nextId++;
        record.code = definition.code;
        record.version = 1;
        record.status = QStringLiteral("active");
        record.type = definition.type;
        record.tfMin = definition.ownMinutes;
        // Every seeded record gets these same params, whatever its catalog entry holds.
        record.params = QJsonObject{{"source", "close"}, {"length", 14}};
        // Without a positive forward length the prediction stays an empty object, which
        // futureInterval reads as 0.
        if (definition.predicts && definition.forwardLength > 0)
            record.prediction =
                QJsonObject{{"futureInterval", definition.forwardLength}, {"stepMinutes", definition.forwardMinutes}};
        record.display = QJsonObject{{"group", typeGroup(definition.type)}};
        // A negative catalog precision means none, so the key is left out.
        if (definition.precision >= 0)
            record.display.insert("precision", definition.precision);
        record.group = defaultEntitlement(definition.type);
        record.createdAtMs = seededAt;
        record.createdBy = QStringLiteral("system");
        record.seeded = true;
        m_records.push_back(record);
    }
}

const DefinitionRecord* AdminIndicatorModel::find(qint64 id) const
{
    for (const DefinitionRecord& record : m_records) {
        if (record.id == id)
            return &record;
    }
    return nullptr;
}

QJsonArray AdminIndicatorModel::catchUpJson(const DefinitionRecord& record) const
{
    QJsonArray entries;
    const qint64 now = m_clock();
    // The start of the last complete minute: at 10:05:30, floorMinute gives 10:05:00, so newest is
    // 10:04:00.
    const qint64 newest = floorMinute(now) - kMinuteMs;
    for (std::size_t i = 0; i < m_instruments.size(); ++i) {
        const CatchUpInstrument& instrument = m_instruments[i];
        const qint64 start = record.createdAtMs + kCatchUpDelayMs;
        // Every instrument starts at the same moment but takes longer by index: instrument 0 needs
        // 10 minutes, instrument 2 needs 14.
        const qint64 duration = kCatchUpBaseMs + static_cast<qint64>(i) * kCatchUpStepMs;
        QJsonObject entry{{"instrument", instrument.canonical}};
        // Seeded records and any non-draft count as caught up at once; a draft counts once its
        // duration has passed.
        if (record.seeded || record.status != u"draft" || now >= start + duration) {
            entry.insert("caught_up", true);
            entry.insert("last_start_ms", newest);
        } else if (now < start) {
            entry.insert("caught_up", false);
            entry.insert("last_start_ms", QJsonValue::Null);
        } else {
            // The elapsed share of the duration is applied to the span from history start to now:
            // halfway through, with 1000 minutes of history, the position is 500 minutes past
            // historyFromMs, floored to a minute.
            const double share = static_cast<double>(now - start) / static_cast<double>(duration);
            const auto reached = static_cast<qint64>(share * static_cast<double>(now - instrument.historyFromMs));
            entry.insert("caught_up", false);
            entry.insert("last_start_ms", floorMinute(instrument.historyFromMs + reached));
        }
        entries.append(entry);
    }
    return entries;
}

bool AdminIndicatorModel::caughtUp(const DefinitionRecord& record) const
{
    const QJsonArray entries = catchUpJson(record);
    // With no instruments the array is empty, so no record counts as caught up.
    return !entries.isEmpty() && std::all_of(entries.begin(), entries.end(), [](const QJsonValue& entry) {
        return entry.toObject().value("caught_up").toBool();
    });
}

QJsonObject AdminIndicatorModel::recordJson(const DefinitionRecord& record) const
{
    // catchup is recomputed from the clock on each call, so the JSON for an unchanged record still
    // changes over time.
    return QJsonObject{{"id", record.id},
                       {"code", record.code},
                       {"version", record.version},
                       {"status", record.status},
                       {"type", record.type},
                       {"tf_min", record.tfMin},
                       {"params", record.params},
                       {"prediction", record.prediction},
                       {"display", record.display},
                       {"entitlement_grp", record.group},
                       {"created_at", record.createdAtMs},
                       {"created_by", record.createdBy},
                       {"catchup", catchUpJson(record)}};
}

QJsonArray AdminIndicatorModel::listJson() const
{
    QJsonArray list;
    for (const DefinitionRecord& record : m_records)
        list.append(recordJson(record));
    return list;
}

std::optional<DefinitionRecord> AdminIndicatorModel::createDraft(const QJsonObject& body, const QString& author,
                                                                 Refusal& error)
{
    // Records the refusal in the caller's `error` and yields std::nullopt, which converts to the
    // empty result.
    const auto refuse = [&error](int status, const char* code, const QString& message) {
        error = Refusal{status, QString::fromLatin1(code), message};
        return std::nullopt;
    };
    const QString code = body.value("code").toString().trimmed();
    const QString type = body.value("type").toString();
    // A missing or non-integer tf_min becomes 0, which isTimeFrame rejects.
    const int tfMin = body.value("tf_min").toInt(0);
    const QString group = body.value("entitlement_grp").toString().trimmed();
    if (!isCode(code))
        return refuse(400, "bad_request", QStringLiteral("code: letters, digits, '.', '_' and '-'"));
    if (!types().contains(type))
        return refuse(400, "bad_request", QStringLiteral("unknown indicator type"));
    if (!isTimeFrame(tfMin))
        return refuse(400, "bad_request", QStringLiteral("tf_min is not an offered time frame"));
    // All three must be JSON objects, though empty objects pass.
    for (const char* part : {"params", "prediction", "display"}) {
        if (!body.value(QLatin1String(part)).isObject())
            return refuse(400, "bad_request", QStringLiteral("%1 must be a JSON object").arg(QLatin1String(part)));
    }
    if (group.isEmpty())
        return refuse(400, "bad_request", QStringLiteral("entitlement_grp is required"));
    int version = 1;
    // Codes are matched case-insensitively: one differing only in case is a 409 conflict, and a
    // repeated code must keep its type. The new version is one above the highest so far, so
    // existing versions 1 and 2 give 3.
    for (const DefinitionRecord& record : m_records) {
        if (record.code.compare(code, Qt::CaseInsensitive) != 0)
            continue;
        if (record.code != code)
            return refuse(409, "conflict", QStringLiteral("indicator %1 exists").arg(record.code));
        if (record.type != type)
            return refuse(400, "bad_request", QStringLiteral("%1 is of type %2").arg(record.code, record.type));
        version = std::max(version, record.version + 1);
    }
    DefinitionRecord record;
    record.id = m_nextId++;
    record.code = code;
    record.version = version;
    record.status = QStringLiteral("draft");
    record.type = type;
    record.tfMin = tfMin;
    record.params = body.value("params").toObject();
    record.prediction = body.value("prediction").toObject();
    record.display = body.value("display").toObject();
    record.group = group;
    // The creation time is what starts this draft's catch-up.
    record.createdAtMs = m_clock();
    record.createdBy = author;
    // The caller receives a copy, so a later activate does not change what it holds.
    m_records.push_back(record);
    return record;
}

std::optional<AdminIndicatorModel::Refusal> AdminIndicatorModel::activate(qint64 id)
{
    auto found = std::find_if(m_records.begin(), m_records.end(),
                              [id](const DefinitionRecord& record) { return record.id == id; });
    if (found == m_records.end())
        return Refusal{404, QStringLiteral("not_found"), QStringLiteral("no such indicator")};
    if (found->status != u"draft")
        return Refusal{409, QStringLiteral("conflict"), QStringLiteral("only a draft can be activated")};
    // For a draft, this depends on how long ago it was created.
    if (!caughtUp(*found))
        return Refusal{409, QStringLiteral("not_caught_up"),
                       QStringLiteral("the catch-up has not finished on every instrument")};
    // Only exact-code active records retire; paused ones are untouched. The draft itself is not
    // active yet, so it is never caught here.
    for (DefinitionRecord& record : m_records) {
        if (record.code == found->code && record.status == u"active")
            record.status = QStringLiteral("retired");
    }
    found->status = QStringLiteral("active");
    return std::nullopt;
}

std::vector<AdminIndicatorModel::ActiveIndicator> AdminIndicatorModel::activeIndicators() const
{
    std::vector<ActiveIndicator> list;
    QStringList codes;
    // Codes are kept in order of each code's first record, drafts and retired ones included, so a
    // code keeps its place across versions.
    for (const DefinitionRecord& record : m_records) {
        if (!codes.contains(record.code))
            codes << record.code;
    }
    for (const QString& code : std::as_const(codes)) {
        const auto active = std::find_if(m_records.begin(), m_records.end(), [&code](const DefinitionRecord& record) {
            return record.code == code && record.status == u"active";
        });
        if (active == m_records.end())
            continue;
        // A catalog entry serves as the base; a code the catalog lacks gets a default spec filled
        // from the record's time frame.
        const IndicatorSpec* known = indicatorSpec(code);
        IndicatorSpec definition = known ? *known : IndicatorSpec{};
        if (!known) {
            definition.code = code;
            definition.tf = active->tfMin;
            definition.ownMinutes = active->tfMin;
            definition.forwardMinutes = active->tfMin;
        }
        definition.type = active->type;
        // A record time frame that differs from the catalog's overrides tf and ownMinutes, but
        // forwardMinutes stays as the catalog gave it.
        if (active->tfMin != definition.ownMinutes) {
            definition.tf = active->tfMin;
            definition.ownMinutes = active->tfMin;
        }
        const int future = futureInterval(active->prediction);
        definition.predicts = future > 0;
        definition.forwardLength = future;
        const QJsonValue precision = active->display.value("precision");
        // Only a numeric precision counts, clamped to 0..8 (12 becomes 8); anything else gives -1.
        definition.precision = precision.isDouble() ? std::clamp(precision.toInt(), 0, 8) : -1;
        list.push_back(ActiveIndicator{definition, active->group});
    }
    return list;
}

} // namespace talvo::devservice
