/*
 * Reads indicator definition versions and instrument histories from JSON replies and derives what
 * the indicator admin shows from them. This covers list order, catch-up progress and summaries,
 * whether a draft may be activated, template choices for a type and time frame, and checks of a
 * new code. Codes are compared through one shared collator, numeric and case-insensitive with an
 * exact tie-break, so every ordering here agrees. DraftRequest turns a version into the JSON body
 * of a draft, and activationEstimate hands the prediction and histories on to definitionEstimate.
 */
#include "ui/admin/IndicatorDefinitions.h"

#include "ui/i18n/Localisation.h"

#include <QCollator>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace talvo::admin {

namespace {

std::optional<qint64> optionalMs(const QJsonValue& value)
{
    // A missing, null or non-numeric value gives nullopt, and fractions are truncated.
    return value.isDouble() ? std::optional<qint64>(static_cast<qint64>(value.toDouble())) : std::nullopt;
}

QCollator codeCollator()
{
    // The locale is fixed to English, so the order does not change with the interface language.
    // Numeric mode puts "EMA2" before "EMA10".
    QCollator collator{QLocale(QLocale::English)};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

std::optional<DefinitionVersion> definitionVersionFromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    // Only objects with a string code and a numeric version are accepted. Every other field falls
    // back to an empty string, 0 or an empty object when missing.
    if (!object.value("code").isString() || !object.value("version").isDouble())
        return std::nullopt;
    DefinitionVersion version;
    const QJsonValue id = object.value("id");
    // The id may come as a number or a string; the number 42 becomes "42".
    version.id = id.isDouble() ? QString::number(static_cast<qint64>(id.toDouble())) : id.toString();
    version.code = object.value("code").toString();
    version.version = object.value("version").toInt();
    version.status = object.value("status").toString();
    version.type = object.value("type").toString();
    version.tfMin = object.value("tf_min").toInt();
    version.params = object.value("params").toObject();
    version.prediction = object.value("prediction").toObject();
    version.display = object.value("display").toObject();
    version.entitlementGroup = object.value("entitlement_grp").toString();
    // A missing created_at reads as 0.
    version.createdAtMs = static_cast<qint64>(object.value("created_at").toDouble());
    version.createdBy = object.value("created_by").toString();
    // Catch-up entries are kept even with missing fields; only last_start_ms is optional, and an
    // entry without it counts as not started.
    for (const QJsonValue& each : object.value("catchup").toArray()) {
        const QJsonObject entry = each.toObject();
        version.catchUp.push_back(CatchUpEntry{entry.value("instrument").toString(), entry.value("caught_up").toBool(),
                                               optionalMs(entry.value("last_start_ms"))});
    }
    return version;
}

std::vector<DefinitionVersion> definitionVersionsFromJson(const QJsonValue& value)
{
    std::vector<DefinitionVersion> versions;
    for (const QJsonValue& each : value.toArray()) {
        // Entries that fail to parse are dropped silently, so the result can be shorter than the
        // array.
        if (std::optional<DefinitionVersion> version = definitionVersionFromJson(each))
            versions.push_back(std::move(*version));
    }
    return versions;
}

int compareCodes(const QString& a, const QString& b)
{
    // The collator is built on the first call and shared by all later ones.
    static const QCollator collator = codeCollator();
    const int order = collator.compare(a, b);
    // Codes equal to the collator, such as "abc" and "ABC", are separated by exact UTF-16
    // comparison, so the order is total and repeatable.
    return order != 0 ? order : QString::compare(a, b);
}

std::vector<DefinitionVersion> listOrder(std::vector<DefinitionVersion> versions)
{
    std::stable_sort(versions.begin(), versions.end(), [](const DefinitionVersion& a, const DefinitionVersion& b) {
        const int order = compareCodes(a.code, b.code);
        // Codes ascend, and within one code the highest version comes first: EMA v3, EMA v1, FOO
        // v2. The stable sort keeps repeated code-and-version pairs in input order.
        return order != 0 ? order < 0 : a.version > b.version;
    });
    return versions;
}

IndicatorInstruments indicatorInstrumentsFromJson(const QJsonValue& value)
{
    IndicatorInstruments instruments;
    for (const QJsonValue& each : value.toArray()) {
        const QJsonObject object = each.toObject();
        const std::optional<qint64> start = optionalMs(object.value("history_from_ms"));
        // An instrument without a numeric history_from_ms stays out of historyStart but still gets
        // a history entry with no start.
        if (start)
            instruments.historyStart.insert(object.value("canonical").toString(), *start);
        instruments.histories.push_back(
            InstrumentHistory{object.value("indicators_enabled").toBool(), object.value("status").toString(), start});
    }
    return instruments;
}

double catchUpFraction(const CatchUpEntry& entry, std::optional<qint64> historyStartMs, qint64 nowMs)
{
    // Yields a fraction in [0, 1]. With the history starting at 0, now at 100 and the last start
    // at 25, the result is 0.25. The span is at least 1 so that now equal to the start cannot
    // divide by zero, and a last start before the history start clamps to 0.
    if (entry.caughtUp)
        return 1;
    if (!historyStartMs || !entry.lastStartMs)
        return 0;
    const double done = static_cast<double>(*entry.lastStartMs - *historyStartMs);
    const double span = static_cast<double>(std::max<qint64>(1, nowMs - *historyStartMs));
    return std::clamp(done / span, 0.0, 1.0);
}

QString catchUpText(const CatchUpEntry& entry, std::optional<qint64> historyStartMs, qint64 nowMs)
{
    if (entry.caughtUp)
        return i18n::text(QStringLiteral("adminIndicators.caughtUp"));
    // With a last start but no history start, the fraction is 0, so the text reads 0 %.
    if (!entry.lastStartMs)
        return i18n::text(QStringLiteral("adminIndicators.notStarted"));
    // Rounded to the nearest whole percent: 0.254 gives 25.
    const double percent = std::round(catchUpFraction(entry, historyStartMs, nowMs) * 100);
    return i18n::text(QStringLiteral("adminIndicators.progress"),
                      {{"percent", static_cast<int>(percent)}, {"time", timeText(entry.lastStartMs)}});
}

QString catchUpSummary(const DefinitionVersion& version)
{
    const auto total = static_cast<int>(version.catchUp.size());
    // A version without catch-up entries shows a dash rather than "all caught up".
    if (total == 0)
        return kDash.toString();
    const auto pending = static_cast<int>(std::count_if(version.catchUp.begin(), version.catchUp.end(),
                                                        [](const CatchUpEntry& entry) { return !entry.caughtUp; }));
    if (pending == 0)
        return i18n::text(QStringLiteral("adminIndicators.allCaughtUp"), {{"n", total}});
    return i18n::text(QStringLiteral("adminIndicators.behind"), {{"pending", pending}, {"total", total}});
}

bool canActivate(const DefinitionVersion& version)
{
    // An empty catch-up list blocks activation, even though all_of alone would hold for it.
    return version.isDraft() && !version.catchUp.empty() &&
           std::all_of(version.catchUp.begin(), version.catchUp.end(),
                       [](const CatchUpEntry& entry) { return entry.caughtUp; });
}

const QStringList& indicatorTypes()
{
    static const QStringList types{QStringLiteral("DEMA"),     QStringLiteral("NWE"),      QStringLiteral("ZIVIZ"),
                                   QStringLiteral("FREQ"),     QStringLiteral("HULL"),     QStringLiteral("FDEMA"),
                                   QStringLiteral("FCHAN"),    QStringLiteral("MFRACTAL"), QStringLiteral("FRACTAL"),
                                   QStringLiteral("HFRACTAL"), QStringLiteral("ATR")};
    return types;
}

const std::vector<int>& indicatorTimeFrames()
{
    static const std::vector<int> frames{1, 5, 15, 30, 60, 240, 720, 1440};
    return frames;
}

QString defaultGroupOf(const QString& type)
{
    static const QStringList fractalFamily{QStringLiteral("FRACTAL"), QStringLiteral("FDEMA"), QStringLiteral("FCHAN"),
                                           QStringLiteral("HFRACTAL"), QStringLiteral("MFRACTAL")};
    // Five types belong to the fractal group; every other type, including an unknown one, gets
    // "basic".
    return fractalFamily.contains(type) ? QStringLiteral("fractal") : QStringLiteral("basic");
}

QString timeFrameText(int tfMin)
{
    // 240 gives "240m".
    return QString::number(tfMin) + u'm';
}

QString versionText(int version)
{
    return u'v' + QString::number(version);
}

std::vector<DefinitionVersion> templatesFor(const std::vector<DefinitionVersion>& versions, const QString& type,
                                            int tfMin)
{
    std::vector<DefinitionVersion> kept;
    for (const DefinitionVersion& version : versions) {
        if (version.type != type)
            continue;
        const auto same = std::find_if(kept.begin(), kept.end(),
                                       [&version](const DefinitionVersion& each) { return each.code == version.code; });
        // One template is kept per code of the type. The kept version is replaced only while it is
        // not active, and then by an active version or a higher one. Once an active version is
        // kept, it stays.
        if (same == kept.end())
            kept.push_back(version);
        else if (!same->isActive() && (version.isActive() || version.version > same->version))
            *same = version;
    }
    // Templates whose time frame equals tfMin come first, then the others, each part ordered by
    // code.
    std::stable_sort(kept.begin(), kept.end(), [tfMin](const DefinitionVersion& a, const DefinitionVersion& b) {
        const bool aFirst = a.tfMin == tfMin;
        const bool bFirst = b.tfMin == tfMin;
        if (aFirst != bFirst)
            return aFirst;
        return compareCodes(a.code, b.code) < 0;
    });
    return kept;
}

QString templateText(const DefinitionVersion& version)
{
    QString text = version.code + QStringLiteral(" v") + QString::number(version.version) + QStringLiteral(" · ") +
                   timeFrameText(version.tfMin);
    // Only versions that are not active carry their status label.
    if (!version.isActive())
        text += QStringLiteral(" · ") + statusText(version.status);
    return text;
}

std::optional<QString> newCodeError(const QString& code, const std::vector<DefinitionVersion>& versions)
{
    // A code must begin with a letter or digit and may go on with letters, digits, dots,
    // underscores and hyphens.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return i18n::text(QStringLiteral("adminIndicators.codeEmpty"));
    if (!pattern.match(trimmed).hasMatch())
        return i18n::text(QStringLiteral("adminIndicators.codeChars"));
    for (const DefinitionVersion& version : versions) {
        // The duplicate check ignores case, so "ema" is refused when "EMA" exists, and the message
        // names the existing spelling.
        if (version.code.compare(trimmed, Qt::CaseInsensitive) == 0)
            return i18n::text(QStringLiteral("adminIndicators.codeExists"), {{"code", version.code}});
    }
    return std::nullopt;
}

QStringList draftVersionsOf(const std::vector<DefinitionVersion>& versions, const QString& code)
{
    // Collects the draft versions of exactly this code, case-sensitive, in ascending order: drafts
    // 3 and 1 give "v1", "v3".
    std::vector<int> numbers;
    for (const DefinitionVersion& version : versions) {
        if (version.code == code && version.isDraft())
            numbers.push_back(version.version);
    }
    std::sort(numbers.begin(), numbers.end());
    QStringList list;
    for (const int number : numbers)
        list << versionText(number);
    return list;
}

QJsonObject DraftRequest::toJson() const
{
    // Only the entitlement group is trimmed here; the code and every other field go out as given.
    return QJsonObject{{"code", code},
                       {"type", type},
                       {"tf_min", tfMin},
                       {"params", params},
                       {"prediction", prediction},
                       {"display", display},
                       {"entitlement_grp", entitlementGroup.trimmed()}};
}

DraftRequest DraftRequest::of(const DefinitionVersion& version)
{
    return DraftRequest{version.code,       version.type,    version.tfMin,           version.params,
                        version.prediction, version.display, version.entitlementGroup};
}

SpaceEstimate activationEstimate(int tfMin, const QJsonValue& prediction, const IndicatorInstruments& instruments,
                                 qint64 nowMs)
{
    // Only the histories are passed on; historyStart plays no part in the estimate.
    return definitionEstimate(tfMin, futureIntervalOf(prediction), instruments.histories, nowMs);
}

} // namespace talvo::admin
