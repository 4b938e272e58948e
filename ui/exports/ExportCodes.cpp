/*
 * Builds the fixed table of export codes once and derives the rest from it: the picker's families,
 * the presets' code lists, column counts and canonical filtering. exportCodes keeps the table in a
 * function-local static, and every other function walks that vector, so its order is the order of
 * every list returned here. Unknown names are skipped, never rejected.
 */
#include "ui/exports/ExportCodes.h"

#include <algorithm>

namespace talvo::exports {

namespace {

// kWindows and kWindowPast are read in pairs by index, so both arrays must keep the same length
// and order.
const QStringList kWindows{QStringLiteral("5min"), QStringLiteral("15min"), QStringLiteral("60min"),
                           QStringLiteral("240min"), QStringLiteral("1440min")};
constexpr int kWindowPast[] = {3, 7, 25, 97, 577};

// Appends one single-band code per window: for example, HULL-5min with pastWindow 3 up to
// HULL-1440min with 577.
void addWindowed(std::vector<ExportCode>& codes, const QString& family)
{
    for (qsizetype i = 0; i < kWindows.size(); ++i)
        codes.push_back({family + u'-' + kWindows.at(i), family, kWindowPast[i]});
}

// Appends eight single-band codes: six with pastWindow 4, then -4a and -4b with 49.
void addDemaLike(std::vector<ExportCode>& codes, const QString& family)
{
    for (const char* suffix : {"1a", "1b", "2a", "2b", "3a", "3b"})
        codes.push_back({family + u'-' + QLatin1String(suffix), family, 4});
    codes.push_back({family + QStringLiteral("-4a"), family, 49});
    codes.push_back({family + QStringLiteral("-4b"), family, 49});
}

// The push order is the canonical order. The initialisers follow ExportCode's field order (code,
// family, pastWindow, bands, signalColumn, fixedColumns), so NWE-15min has three bands and each
// ZIVIZ code has only a fixed width of 4.
std::vector<ExportCode> buildCodes()
{
    std::vector<ExportCode> codes;
    addDemaLike(codes, QStringLiteral("DEMA"));
    codes.push_back({QStringLiteral("NWE-15min"), QStringLiteral("NWE"), 4, 3});
    codes.push_back({QStringLiteral("NWE-60min"), QStringLiteral("NWE"), 13, 3});
    addWindowed(codes, QStringLiteral("HULL"));
    addWindowed(codes, QStringLiteral("FREQ"));
    addWindowed(codes, QStringLiteral("FRACTAL"));
    addDemaLike(codes, QStringLiteral("FDEMA"));
    codes.push_back({QStringLiteral("FCHAN-15min"), QStringLiteral("FCHAN"), 4, 3});
    codes.push_back({QStringLiteral("FCHAN-60min"), QStringLiteral("FCHAN"), 13, 3});
    codes.push_back({QStringLiteral("FCHAN-1440min"), QStringLiteral("FCHAN"), 289, 3});
    addWindowed(codes, QStringLiteral("HFRACTAL"));
    codes.push_back({QStringLiteral("MFRACTAL-1"), QStringLiteral("MFRACTAL"), 3, 1, true});
    codes.push_back({QStringLiteral("MFRACTAL-2"), QStringLiteral("MFRACTAL"), 3, 1, true});
    codes.push_back({QStringLiteral("ZIVIZ-15min"), QStringLiteral("ZIVIZ"), 0, 0, false, 4});
    codes.push_back({QStringLiteral("ZIVIZ-60min"), QStringLiteral("ZIVIZ"), 0, 0, false, 4});
    codes.push_back({QStringLiteral("ATR14-5min"), QStringLiteral("ATR"), 0, 0, false, 1});
    return codes;
}

// The returned pointer stays valid for the program's life because the static vector is never
// changed after it is built.
const ExportCode* findCode(const QString& code)
{
    const auto& codes = exportCodes();
    const auto it = std::find_if(codes.begin(), codes.end(), [&](const ExportCode& c) { return c.code == code; });
    return it == codes.end() ? nullptr : &*it;
}

} // namespace

const std::vector<ExportCode>& exportCodes()
{
    static const std::vector<ExportCode> codes = buildCodes();
    return codes;
}

const std::vector<CodeFamily>& codeFamilies()
{
    // Each family's codes come out in canonical order because the whole table is scanned in order
    // for each name.
    static const std::vector<CodeFamily> families = [] {
        std::vector<CodeFamily> list;
        for (const char* name :
             {"DEMA", "NWE", "ZIVIZ", "FREQ", "HULL", "FDEMA", "FCHAN", "MFRACTAL", "FRACTAL", "HFRACTAL", "ATR"}) {
            CodeFamily family{QLatin1String(name), {}};
            for (const ExportCode& code : exportCodes()) {
                if (code.family == family.name)
                    family.codes.append(code.code);
            }
            list.push_back(family);
        }
        return list;
    }();
    return families;
}

QString presetWire(Preset preset)
{
    switch (preset) {
    case Preset::Ancient: return QStringLiteral("ancient");
    case Preset::All: return QStringLiteral("all");
    case Preset::Custom: return QStringLiteral("custom");
    }
    return {};
}

std::optional<Preset> presetFromWire(const QString& wire)
{
    // Matches by exact, case-sensitive comparison; any other text, an empty one included, gives
    // nullopt.
    for (Preset preset : {Preset::Ancient, Preset::All, Preset::Custom}) {
        if (presetWire(preset) == wire)
            return preset;
    }
    return std::nullopt;
}

QStringList presetCodes(Preset preset)
{
    static const QSet<QString> ancientFamilies{QStringLiteral("DEMA"), QStringLiteral("NWE"), QStringLiteral("HULL"),
                                               QStringLiteral("FREQ"), QStringLiteral("ATR")};
    QStringList codes;
    if (preset == Preset::Custom)
        return codes;
    for (const ExportCode& code : exportCodes()) {
        if (preset == Preset::All || ancientFamilies.contains(code.family))
            codes.append(code.code);
    }
    return codes;
}

// With default switches, HULL-5min adds 1×(1+3+5)=9 and NWE-15min adds 3×(1+4+5)=30. MFRACTAL-1
// adds 9 plus its signal column, and ATR14-5min adds its fixed 1. With the candle and volume
// columns, those four give 6+9+30+10+1+5=61.
int indicatorColumns(const QStringList& codes, IndicatorSwitches switches)
{
    int columns = kCandleColumns;
    for (const QString& name : codes) {
        const ExportCode* code = findCode(name);
        if (!code)
            continue;
        // A fixed width ignores bands, switches and the signal column.
        if (code->fixedColumns > 0) {
            columns += code->fixedColumns;
            continue;
        }
        columns +=
            code->bands * (1 + (switches.past ? code->pastWindow : 0) + (switches.forward ? kForecastColumns : 0));
        if (code->signalColumn)
            ++columns;
    }
    return columns + (switches.volume ? kVolumeColumns : 0);
}

int presetColumns(Preset preset)
{
    return indicatorColumns(presetCodes(preset), IndicatorSwitches{});
}

// For example, resolutionMin 1 with 10 levels gives 5+3+20=28; any other resolution with 10 levels
// gives 25.
int bookColumns(int resolutionMin, int levels)
{
    constexpr int kBaseColumns = 5;
    constexpr int kOneMinuteExtra = 3;
    return kBaseColumns + (resolutionMin == 1 ? kOneMinuteExtra : 0) + 2 * levels;
}

// Walks the table rather than the set, so unknown names drop out and each code appears once in
// canonical order.
QStringList canonicalCodes(const QSet<QString>& codes, const std::optional<QSet<QString>>& available)
{
    QStringList ordered;
    for (const ExportCode& code : exportCodes()) {
        if (codes.contains(code.code) && (!available || available->contains(code.code)))
            ordered.append(code.code);
    }
    return ordered;
}

// Custom yields an empty list here, since its presetCodes is empty.
QStringList missingCodes(Preset preset, const std::optional<QSet<QString>>& available)
{
    QStringList missing;
    if (!available)
        return missing;
    for (const QString& code : presetCodes(preset)) {
        if (!available->contains(code))
            missing.append(code);
    }
    return missing;
}

} // namespace talvo::exports
