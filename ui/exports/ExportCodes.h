#pragma once
// The indicator codes an export may contain, in their canonical order, with the width each adds
// to the file; the code families of the picker and the presets. Column counts follow from these
// alone, so the card can show a file's width before the service is asked.

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace talvo::exports {

struct ExportCode final {
    QString code;
    QString family;
    int pastWindow = 0; // k: past-value columns of one band
    int bands = 1;
    bool signalColumn = false;
    int fixedColumns = 0; // ZIVIZ and ATR: a fixed width, whatever the switches say
};

// The 46 codes in canonical order.
const std::vector<ExportCode>& exportCodes();
// The families in the picker's order, each with its codes in canonical order.
struct CodeFamily final {
    QString name;
    QStringList codes;
};
const std::vector<CodeFamily>& codeFamilies();

enum class Preset { Ancient, All, Custom };
QString presetWire(Preset preset);
std::optional<Preset> presetFromWire(const QString& wire);
// The codes of a fixed preset (empty for Custom).
QStringList presetCodes(Preset preset);

struct IndicatorSwitches final {
    bool volume = true;
    bool past = true;
    bool forward = true;
};

// The candle's times and OHLC, always in.
inline constexpr int kCandleColumns = 6;
inline constexpr int kVolumeColumns = 5;
inline constexpr int kForecastColumns = 5;

int indicatorColumns(const QStringList& codes, IndicatorSwitches switches);
int presetColumns(Preset preset);
// The order book: the period's times and price, two extra at 1 minute, and both sides' levels.
int bookColumns(int resolutionMin, int levels);

// `codes` filtered to known codes (and to `available` when there is such a set), in canonical
// order, each once.
QStringList canonicalCodes(const QSet<QString>& codes, const std::optional<QSet<QString>>& available = std::nullopt);
// The preset's codes missing from `available` (none without an availability set).
QStringList missingCodes(Preset preset, const std::optional<QSet<QString>>& available);

} // namespace talvo::exports
