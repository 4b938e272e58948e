/*
 * Maps indicator type names to their traits, including group and signal-only rule, after trimming
 * and uppercasing the name. The other lookups all go through typeTraits, so an unknown type yields
 * a default-constructed TypeTraits.
 */
#include "ui/indicators/IndicatorTypes.h"

#include <QHash>

namespace talvo::indicators {

namespace {

using G = IndicatorGroup;

const QHash<QString, TypeTraits>& traitsByType()
{
    // Fields after the group are given by position, in the order TypeTraits declares them;
    // unlisted ones keep their defaults.
    static const QHash<QString, TypeTraits> table = {
        {QStringLiteral("DEMA"), {G::Trend}},
        {QStringLiteral("FDEMA"), {G::FTrend}},
        {QStringLiteral("NWE"), {G::Chan, false, false, true}},
        {QStringLiteral("FCHAN"), {G::FChan, false, false, true}},
        {QStringLiteral("ZIVIZ"), {G::Mom, false, false, false, true, SignalOnly::Always}},
        {QStringLiteral("MFRACTAL"), {G::MFractal, true, true, false, true, SignalOnly::WhenCurveOff, true}},
        {QStringLiteral("FREQ"), {G::Freq, true}},
        {QStringLiteral("HULL"), {G::Hull, true}},
        {QStringLiteral("FRACTAL"), {G::Fractal, true}},
        {QStringLiteral("HFRACTAL"), {G::HFractal, true}},
        {QStringLiteral("ATR"), {G::Vol}},
    };
    return table;
}

} // namespace

QString normalizedType(const QString& type)
{
    // For example, " dema " and "Dema" both become "DEMA".
    return type.trimmed().toUpper();
}

TypeTraits typeTraits(const QString& type)
{
    return traitsByType().value(normalizedType(type), TypeTraits{});
}

IndicatorGroup groupOfType(const QString& type)
{
    return typeTraits(type).group;
}

bool isSignalOnly(const QString& type, bool curveOn)
{
    switch (typeTraits(type).signalOnly) {
    case SignalOnly::Always: return true;
    // A WhenCurveOff type, such as MFRACTAL, counts as signal-only only while its curve is hidden.
    case SignalOnly::WhenCurveOff: return !curveOn;
    case SignalOnly::Never: break;
    }
    return false;
}

} // namespace talvo::indicators
