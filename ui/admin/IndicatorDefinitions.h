#pragma once
// What the console knows about the service's indicator definitions (GET /admin/indicators): the
// versions of each code in list order, their catch-up over the instruments, when a draft may be
// activated, the templates a new indicator starts from, the checks of a new code, and the draft
// request the service numbers and stores. No widgets here.

#include "ui/admin/AdminFormat.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace talvo::admin {

struct CatchUpEntry final {
    QString instrument;
    bool caughtUp = false;
    std::optional<qint64> lastStartMs; // the newest minute computed; none before it starts
};

struct DefinitionVersion final {
    QString id;
    QString code;
    int version = 0;
    QString status; // draft, active, paused or retired
    QString type;
    int tfMin = 0;
    QJsonObject params;
    QJsonObject prediction;
    QJsonObject display;
    QString entitlementGroup;
    qint64 createdAtMs = 0;
    QString createdBy;
    std::vector<CatchUpEntry> catchUp;

    bool isDraft() const { return status == u"draft"; }
    bool isActive() const { return status == u"active"; }
    bool isRetired() const { return status == u"retired"; }
};

std::optional<DefinitionVersion> definitionVersionFromJson(const QJsonValue& value);
// Every well-formed element, in the service's order.
std::vector<DefinitionVersion> definitionVersionsFromJson(const QJsonValue& value);

// Codes compared in English order with numbers by value: FREQ-5min before FREQ-15min.
int compareCodes(const QString& a, const QString& b);
// Grouped by code in code order, the newest version first within a code.
std::vector<DefinitionVersion> listOrder(std::vector<DefinitionVersion> versions);

// The instruments as the catch-up bars and the estimate need them (GET /admin/instruments).
struct IndicatorInstruments final {
    QHash<QString, qint64> historyStart; // canonical → history_from_ms, where known
    std::vector<InstrumentHistory> histories;
};
IndicatorInstruments indicatorInstrumentsFromJson(const QJsonValue& value);

// How far one entry has got: 1 caught up; 0 without a history start or a computed minute; else
// the computed share of the history up to now, within 0–1.
double catchUpFraction(const CatchUpEntry& entry, std::optional<qint64> historyStartMs, qint64 nowMs);
// "caught up", "not started" or "{percent}% · at {time}".
QString catchUpText(const CatchUpEntry& entry, std::optional<qint64> historyStartMs, qint64 nowMs);
// The catch-up cell: "—" without entries, "all {n} caught up", else "{pending} of {total} behind".
QString catchUpSummary(const DefinitionVersion& version);
// A draft with at least one catch-up entry, every one caught up.
bool canActivate(const DefinitionVersion& version);

// The types in the order offered, and the time frames in minutes.
const QStringList& indicatorTypes();
const std::vector<int>& indicatorTimeFrames();
inline constexpr int kDefaultTimeFrame = 15;
// "fractal" for the Fractal family, else "basic".
QString defaultGroupOf(const QString& type);
// "15m"
QString timeFrameText(int tfMin);
// "v3"
QString versionText(int version);

// One version per code of `type`, those of `tfMin` first, then by code.
std::vector<DefinitionVersion> templatesFor(const std::vector<DefinitionVersion>& versions, const QString& type,
                                            int tfMin);
// "FREQ-15min v2 · 15m", with " · " and the status when not active.
QString templateText(const DefinitionVersion& version);

// The local checks of a new code: none when it is fine, else the message.
std::optional<QString> newCodeError(const QString& code, const std::vector<DefinitionVersion>& versions);

// The versions of the same code that are drafts, as "v2, v3"; empty when none.
QStringList draftVersionsOf(const std::vector<DefinitionVersion>& versions, const QString& code);

// What the service needs to store a draft.
struct DraftRequest final {
    QString code;
    QString type;
    int tfMin = 0;
    QJsonValue params;
    QJsonValue prediction;
    QJsonValue display;
    QString entitlementGroup; // trimmed when sent

    QJsonObject toJson() const;
    static DraftRequest of(const DefinitionVersion& version);
};

// The cost of activating `tfMin` with `prediction` over the instruments.
SpaceEstimate activationEstimate(int tfMin, const QJsonValue& prediction, const IndicatorInstruments& instruments,
                                 qint64 nowMs);

} // namespace talvo::admin
