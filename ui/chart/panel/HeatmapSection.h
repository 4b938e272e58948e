#pragma once
// The panel's order book heatmap section: the heatmap switch, threshold and opacity sliders, the
// heat scale legend, the no-data note, or the locked box without the `orderbook` feature.

#include "ui/chart/panel/PanelModel.h"

#include <QWidget>

class QLabel;

namespace talvo::widgets {
class LockedBox;
}

namespace talvo::panel {

class SliderRow;
class SwitchRow;

// "Heatmap scale": scale × threshold on the left, the scale and the base asset on the right, and
// a gradient through the heat stops between them at the heatmap's opacity.
class HeatLegend final : public QWidget {
    Q_OBJECT
public:
    explicit HeatLegend(QWidget* parent);

    void show(const QList<QColor>& stops, double opacity, const QString& low, const QString& high);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QColor> m_stops;
    double m_opacity = 1;
    QString m_low;
    QString m_high;
};

class HeatmapSection final : public QWidget {
    Q_OBJECT
public:
    HeatmapSection(PanelEditor& editor, QWidget* parent);

    void refresh(const PanelModel& model);
    SwitchRow* showHeatmap() const { return m_show; }
    SliderRow* threshold() const { return m_threshold; }
    SliderRow* opacity() const { return m_opacity; }

private:
    PanelEditor& m_editor;
    QWidget* m_controls;
    SwitchRow* m_show;
    SliderRow* m_threshold;
    SliderRow* m_opacity;
    QLabel* m_legendLabel;
    HeatLegend* m_legend;
    QLabel* m_noBook;
    widgets::LockedBox* m_locked;
};

} // namespace talvo::panel
