#pragma once
// The small chart both views draw: a drawing 600 units wide and of a given height, stretched to
// the width it gets, with a border. Lines go through their points from the last one before the x
// range to the first one after it, keep their stroke width however the drawing is stretched and
// have round joins; dots are round marks 7 units wide with a title shown as a tooltip. The top and
// bottom y values are written beside the drawing.

#include <QColor>
#include <QPointF>
#include <QString>
#include <QVector>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace talvo::forecast {

inline constexpr double kSmallChartWidth = 600;
inline constexpr double kDotWidth = 7;
inline constexpr double kFitMargin = 0.06;

struct ValueRange final {
    double from = 0;
    double to = 1;
    bool operator==(const ValueRange&) const = default;
};

struct ChartPoint final {
    double x = 0;
    double y = 0; // NaN: no value
    bool operator==(const ChartPoint&) const = default;
};

struct SmallLine final {
    std::vector<ChartPoint> points; // ascending x
    QColor colour;
    double widthPx = 1;
    double opacity = 1;
    QVector<qreal> dash; // empty: solid
    bool operator==(const SmallLine&) const = default;
};

struct SmallDot final {
    double x = 0;
    double y = 0;
    QColor colour;
    QString title;
    bool operator==(const SmallDot&) const = default;
};

struct SmallChartModel final {
    ValueRange x;
    ValueRange y;
    int heightPx = 120;
    std::vector<SmallLine> lines; // drawn in order
    std::vector<SmallDot> dots;
    std::optional<double> marker; // a dashed vertical line at this x
    QColor markerColour;
    bool operator==(const SmallChartModel&) const = default;
};

// Where a value lands in the drawing's units.
double smallChartX(double value, const ValueRange& x);
double smallChartY(double value, const ValueRange& y, double height);
// The range of the finite values of the points within `x`: none gives 0 … 1, a single value v
// gives v − 1 … v + 1, else the range widened by 6 % of its span on both sides.
ValueRange fittedRange(const std::vector<SmallLine>& lines, const ValueRange& x);
// The points a line is drawn through, in the drawing's units: from the last point before the x
// range to the first one after it, skipping points without a finite value.
std::vector<QPointF> drawnPath(const SmallLine& line, const ValueRange& x, const ValueRange& y, double height);

class SmallChart final : public QWidget {
    Q_OBJECT
public:
    explicit SmallChart(QWidget* parent = nullptr);

    void setModel(const SmallChartModel& model);
    const SmallChartModel& model() const { return m_model; }
    // How the top and bottom y values are written (default: two decimals).
    void setValueFormat(std::function<QString(double)> format);
    void setBorderColour(const QColor& colour);
    void setLabelColour(const QColor& colour);
    // The dot under a point of the widget, if any.
    std::optional<SmallDot> dotAt(const QPoint& at) const;
    // The drawing's rectangle in the widget.
    QRectF plotRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    int labelWidth() const;

    SmallChartModel m_model;
    std::function<QString(double)> m_format;
    QColor m_border;
    QColor m_labels;
};

} // namespace talvo::forecast
