#pragma once
// The eleven indicator types the service computes: their group and the drawing flags of each type.

#include <QString>

namespace talvo::indicators {

// The indicator groups in their fixed order (sorting, the indicator panel, the `type` panes).
enum class IndicatorGroup { Trend, Chan, Mom, Freq, Hull, FTrend, FChan, MFractal, Fractal, HFractal, Vol };

// When an indicator contributes markers and legend entries only, without a line series.
enum class SignalOnly { Never, Always, WhenCurveOff };

struct TypeTraits final {
    IndicatorGroup group = IndicatorGroup::Trend;
    bool bounded = false;  // a 0–100 oscillator
    bool isSigned = false; // its range is −100 … 100
    bool channel = false;  // middle, upper and lower lines
    bool marks = false;    // draws signal marks
    SignalOnly signalOnly = SignalOnly::Never;
    bool triangles = false; // its marks are triangles
};

// A type as the service writes it, trimmed and upper-cased for comparison.
QString normalizedType(const QString& type);
// The traits of a type; an unknown type is a plain line of group `trend`.
TypeTraits typeTraits(const QString& type);
IndicatorGroup groupOfType(const QString& type);
// Whether an indicator of this type draws no line series under the curve switch (`mfCurve`).
bool isSignalOnly(const QString& type, bool curveOn);

} // namespace talvo::indicators
