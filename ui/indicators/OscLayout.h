#pragma once
// The oscillator layouts (the chart setting `oscLayout`) and the pane each indicator goes to
// under a layout and the MFRACTAL curve switch.

#include "ui/indicators/IndicatorTypes.h"

#include <QList>
#include <QString>

namespace talvo::indicators {

enum class OscLayout { Type, Combined, Tf, Separate };

struct OscLayoutRecord final {
    OscLayout layout = OscLayout::Type;
    QString id;       // `type`, `combined`, `tf`, `separate`
    QString labelKey; // `osc.type`, …
    QString hintKey;  // `osc.typeHint`, …
};

// The layouts in the order they are offered.
const QList<OscLayoutRecord>& oscLayouts();
QString oscLayoutId(OscLayout layout);
// Any value other than the four ids gives `type`.
OscLayout oscLayoutFromId(const QString& id);

// Pane ids that are not a group's home pane or a code.
inline const QString kPricePane = QStringLiteral("price");
inline const QString kCombinedPane = QStringLiteral("osc");
inline const QString kMomentumFractalPane = QStringLiteral("mfractal");
inline const QString kVolatilityPane = QStringLiteral("vol");

// The pane of one indicator: MFRACTAL without its curve on the price pane; an oscillator by the
// layout; any other group in its home pane.
QString paneOf(IndicatorGroup group, const QString& code, const QString& suffix, OscLayout layout, bool curveOn);

} // namespace talvo::indicators
