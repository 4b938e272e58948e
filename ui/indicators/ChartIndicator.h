#pragma once
// One catalog indicator as the chart works with it: its group, pane, labels, colours, line and
// value style, drawing flags and own period.

#include "ui/indicators/IndicatorTypes.h"
#include "ui/indicators/LineDash.h"

#include <QColor>
#include <QString>

#include <optional>

namespace talvo::indicators {

struct ChartIndicator final {
    QString code;
    QString type; // trimmed, upper case
    IndicatorGroup group = IndicatorGroup::Trend;
    QString pane;       // pane id under the current layout and curve switch
    QString name;       // display name
    QString shortLabel; // the code suffix
    QColor colour;
    std::optional<QColor> upper; // band colours of a channel, when resolved
    std::optional<QColor> lower;
    int width = 1;
    int precision = 2;
    bool bounded = false;
    bool isSigned = false;
    bool nwe = false; // a channel of three lines
    bool marks = false;
    bool triangles = false;
    bool signalOnly = false;
    bool predicts = false;
    std::optional<double> period; // own period in minutes
    Dash dash = Dash::Solid;

    friend bool operator==(const ChartIndicator&, const ChartIndicator&) = default;
};

} // namespace talvo::indicators
