#pragma once
// What the client derives from an indicator code and type alone: the short suffix, the palette
// slot, the line width, the value precision, the display name and the catalog's sort order.

#include <QString>

#include <optional>

namespace talvo::indicators {

// The short form of a code: "DEMA-1a" → 1a, "ATR14-5min" → 14, "NWE-15min" → 15, else the code.
QString codeSuffix(const QString& code);

// 1-based index into the theme's 16 series colours, by type and suffix.
int paletteSlot(const QString& code, const QString& type);

// 2 for the slow DEMA pair (suffix beginning "4"), else 1.
int lineWidth(const QString& code, const QString& type);

// Decimals of an indicator's values: `precision` when it is an integer 0–8, else by type, else
// the instrument's price decimals (2 when the instrument has none).
int valuePrecision(const QString& type, std::optional<double> precision, std::optional<int> priceDecimals);

// `name` when present and different from the code; else "FREQ 5", "NWE 60", "ATR14 · 5m" or the code.
QString displayName(const QString& code, const QString& type, const std::optional<QString>& name);

// Natural order of codes: digit runs compare by value ("FREQ-5min" before "FREQ-15min").
bool naturalCodeLess(const QString& a, const QString& b);
// Catalog order: by the position of the type's group, then by code in natural order.
bool catalogLess(const QString& codeA, const QString& typeA, const QString& codeB, const QString& typeB);

} // namespace talvo::indicators
