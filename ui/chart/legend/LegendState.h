#pragma once
// Everything a legend block reads when it fills itself: the catalog and visible set, the store,
// the hover point, the head's instrument facts, the pane requests and the colours.

#include "ui/drawing/ChartInputs.h"
#include "ui/indicators/ChartIndicator.h"
#include "ui/market/ChartStore.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace talvo::legend {

// The instrument facts of the price pane's head row.
struct LegendHead final {
    QString symbol;
    QString timeFrame; // "1h"
    QString source;    // the data source, e.g. "BINANCE"
    std::optional<QString> exchangeZone;
    int priceDecimals = 2;
    bool operator==(const LegendHead&) const = default;
};

// The forward line the chart's pointer is on, when its code's ForwardWant holds the lead.
struct ForwardFocus final {
    QString code;
    int k = 0;
    std::optional<double> error; // signed; absent while unknown
    market::ForwardAt at = market::ForwardAt::Target;
    bool operator==(const ForwardFocus&) const = default;
};

struct LegendColours final {
    QColor text;
    QColor muted;
    QColor up;
    QColor down;
    QColor background;
    QColor hover;
    QColor border;
    bool operator==(const LegendColours&) const = default;
};

struct LegendState final {
    QList<indicators::ChartIndicator> catalog;
    QSet<QString> visible;
    const market::ChartStore* store = nullptr;
    std::optional<market::FormingBar> forming;
    std::optional<drawing::HoverPoint> hover;
    qint64 tfSec = 3600;
    bool withdrawn = false;
    std::optional<QString> focused;
    LegendHead head;
    LegendColours colours;
    QString timeZone = QStringLiteral("UTC");
    drawing::PaneAsk ask;
    std::vector<drawing::PaneBox> boxes;
    int relieved = 0;
    QList<indicators::PaneSpec> panes;
    std::optional<ForwardFocus> forwardFocus;

    std::optional<qint64> hoverSec() const { return hover ? std::optional<qint64>(hover->timeSec) : std::nullopt; }
};

} // namespace talvo::legend
