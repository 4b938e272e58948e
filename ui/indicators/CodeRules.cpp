/*
 * Derives how indicators are drawn and named from their codes and types. A suffix taken from the
 * code selects the palette slot in per-type tables, the display name, and the wider line of some
 * DEMA codes. Value precision comes from an explicit value, then the type, then the price
 * decimals. Codes are ordered by group position, then naturally, with digit runs compared by
 * value.
 */
#include "ui/indicators/CodeRules.h"

#include "ui/indicators/IndicatorGroups.h"
#include "ui/indicators/IndicatorTypes.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace talvo::indicators {

namespace {

QString minutesEnding(const QString& code)
{
    // "X-15min" gives "15"; a code without a hyphen and digits right before a final "min" gives an
    // empty string.
    static const QRegularExpression pattern(QStringLiteral("-(\\d+)min$"));
    const auto match = pattern.match(code);
    return match.hasMatch() ? match.captured(1) : QString();
}

int slotFromTable(const QHash<QString, int>& table, const QString& suffix, int otherwise)
{
    return table.value(suffix, otherwise);
}

// Splits a code into runs of digits and runs of other characters.
QStringList naturalRuns(const QString& code)
{
    QStringList runs;
    QString current;
    bool currentDigits = false;
    for (const QChar c : code) {
        // Only ASCII digits start digit runs, so "EMA20x" splits into "EMA", "20" and "x".
        const bool digit = c.isDigit() && c.unicode() < 128;
        if (!current.isEmpty() && digit != currentDigits) {
            runs.append(current);
            current.clear();
        }
        currentDigits = digit;
        current.append(c);
    }
    if (!current.isEmpty())
        runs.append(current);
    return runs;
}

bool isDigitRun(const QString& run)
{
    // Checking the first character is enough, because every run holds only digits or only
    // non-digits.
    return !run.isEmpty() && run.front().isDigit() && run.front().unicode() < 128;
}

// Compares two digit runs by value without overflowing: fewer significant digits is smaller.
int compareDigitRuns(const QString& a, const QString& b)
{
    auto significant = [](const QString& run) {
        qsizetype i = 0;
        // Leading zeros are stripped but the last character is kept, so "007" becomes "7" and
        // "000" becomes "0". A longer significant part is then larger: "9" is less than "10".
        while (i + 1 < run.size() && run.at(i) == QLatin1Char('0'))
            ++i;
        return run.mid(i);
    };
    const QString sa = significant(a);
    const QString sb = significant(b);
    if (sa.size() != sb.size())
        return sa.size() < sb.size() ? -1 : 1;
    return QString::compare(sa, sb);
}

} // namespace

QString codeSuffix(const QString& code)
{
    // The checks run in order. "DEMA-1a" gives "1a" (the match ignores case), and "ATR14-5min"
    // gives "14", because the ATR prefix check (which is case-sensitive) comes before the minutes
    // check.
    static const QRegularExpression paired(QStringLiteral("^(?:DEMA|FDEMA|MFRACTAL)-([A-Za-z0-9_]+)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (const auto match = paired.match(code); match.hasMatch())
        return match.captured(1);
    if (code.startsWith(QLatin1String("ATR"))) {
        static const QRegularExpression digits(QStringLiteral("^ATR(\\d+)"));
        const auto match = digits.match(code);
        return match.hasMatch() ? match.captured(1) : QStringLiteral("ATR");
    }
    if (const QString minutes = minutesEnding(code); !minutes.isEmpty())
        return minutes;
    return code;
}

int paletteSlot(const QString& code, const QString& type)
{
    static const QHash<QString, int> demaSlots = {{"1a", 5}, {"1b", 13}, {"2a", 6}, {"2b", 14},
                                                  {"3a", 7}, {"3b", 15}, {"4a", 8}, {"4b", 16}};
    static const QHash<QString, int> channelSlots = {{"15", 2}, {"60", 11}, {"1440", 12}};
    static const QHash<QString, int> oscillatorSlots = {{"5", 1}, {"15", 2}, {"60", 4}, {"240", 6}, {"1440", 7}};
    // An unknown suffix falls back to the type's default: "NWE-60min" gives slot 11, "NWE-30min"
    // gives 2, and unlisted types give 1.
    const QString t = normalizedType(type);
    const QString suffix = codeSuffix(code);
    if (t == QLatin1String("DEMA") || t == QLatin1String("FDEMA"))
        return slotFromTable(demaSlots, suffix, 5);
    if (t == QLatin1String("NWE") || t == QLatin1String("FCHAN"))
        return slotFromTable(channelSlots, suffix, 2);
    if (t == QLatin1String("FREQ") || t == QLatin1String("HULL") || t == QLatin1String("FRACTAL") ||
        t == QLatin1String("HFRACTAL"))
        return slotFromTable(oscillatorSlots, suffix, 1);
    if (t == QLatin1String("ZIVIZ"))
        return suffix == QLatin1String("60") ? 8 : 5;
    if (t == QLatin1String("MFRACTAL"))
        return suffix == QLatin1String("2") ? 8 : 5;
    if (t == QLatin1String("ATR"))
        return 3;
    return 1;
}

int lineWidth(const QString& code, const QString& type)
{
    // Only DEMA suffixes starting with 4, such as "4a" or "4b", are drawn two wide.
    const bool slowDema =
        normalizedType(type) == QLatin1String("DEMA") && codeSuffix(code).startsWith(QLatin1Char('4'));
    return slowDema ? 2 : 1;
}

int valuePrecision(const QString& type, std::optional<double> precision, std::optional<int> priceDecimals)
{
    // Only a whole number from 0 to 8 is accepted: 3.0 gives 3, while 2.5 or 9 fall through to the
    // type rules and finally to the price decimals, or 2.
    if (precision && std::isfinite(*precision) && std::floor(*precision) == *precision && *precision >= 0 &&
        *precision <= 8)
        return static_cast<int>(*precision);
    const QString t = normalizedType(type);
    if (t == QLatin1String("FREQ") || t == QLatin1String("HULL"))
        return 1;
    if (t == QLatin1String("FRACTAL") || t == QLatin1String("HFRACTAL") || t == QLatin1String("MFRACTAL") ||
        t == QLatin1String("ZIVIZ"))
        return 2;
    return priceDecimals.value_or(2);
}

QString displayName(const QString& code, const QString& type, const std::optional<QString>& name)
{
    // A given name is used unless it merely repeats the code; for example, a HULL code
    // "HULL-60min" becomes "HULL 60".
    if (name && *name != code)
        return *name;
    static const QStringList typeAndSuffix = {
        QStringLiteral("FREQ"),  QStringLiteral("HULL"),     QStringLiteral("FRACTAL"), QStringLiteral("HFRACTAL"),
        QStringLiteral("ZIVIZ"), QStringLiteral("MFRACTAL"), QStringLiteral("NWE"),     QStringLiteral("FCHAN")};
    const QString t = normalizedType(type);
    if (typeAndSuffix.contains(t))
        return t + QLatin1Char(' ') + codeSuffix(code);
    if (t == QLatin1String("ATR"))
        return QStringLiteral("ATR14 · 5m");
    return code;
}

bool naturalCodeLess(const QString& a, const QString& b)
{
    const QStringList runsA = naturalRuns(a);
    const QStringList runsB = naturalRuns(b);
    for (qsizetype i = 0; i < runsA.size() && i < runsB.size(); ++i) {
        const QString& ra = runsA.at(i);
        const QString& rb = runsB.at(i);
        // Digit runs compare by value and other runs by case-sensitive string order, so "A9" sorts
        // before "A10".
        const int order = isDigitRun(ra) && isDigitRun(rb) ? compareDigitRuns(ra, rb) : QString::compare(ra, rb);
        if (order != 0)
            return order < 0;
    }
    // When the shared runs are equal, fewer runs sort first. The full string then breaks the tie,
    // so "A07" sorts before "A7".
    if (runsA.size() != runsB.size())
        return runsA.size() < runsB.size();
    return QString::compare(a, b) < 0;
}

bool catalogLess(const QString& codeA, const QString& typeA, const QString& codeB, const QString& typeB)
{
    // The group order decides first; codes are compared naturally only within the same group.
    const int positionA = groupPosition(groupOfType(typeA));
    const int positionB = groupPosition(groupOfType(typeB));
    if (positionA != positionB)
        return positionA < positionB;
    return naturalCodeLess(codeA, codeB);
}

} // namespace talvo::indicators
