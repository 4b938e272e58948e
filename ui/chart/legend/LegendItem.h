#pragma once
// One indicator in a legend row: its sample, short label and value, or for a signal indicator its
// latest mark and the mark's time. Pointing at it reports its code.

#include "ui/chart/legend/LegendState.h"

#include <QWidget>

namespace talvo::legend {

class LegendItem final : public QWidget {
    Q_OBJECT
public:
    // `markItem`: show the latest mark rather than a value; `sample`: draw the line or band sample.
    LegendItem(const indicators::ChartIndicator& indicator, bool markItem, bool sample, QWidget* parent = nullptr);

    const QString& code() const { return m_indicator.code; }
    const indicators::ChartIndicator& indicator() const { return m_indicator; }
    // The indicator's looks and the item's kind after an edit (refresh() reads the value again);
    // true when its width may have changed.
    bool setLook(const indicators::ChartIndicator& indicator, bool markItem, bool sample);
    // Reads the value or mark again; true when the item's texts (and so its width) changed.
    bool refresh(const LegendState& state, qint64 nowMs);
    QString valueText() const { return m_value; }
    QSize sizeHint() const override;

signals:
    void pointed(const QString& code);
    void left(const QString& code);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    indicators::ChartIndicator m_indicator;
    bool m_markItem = false;
    bool m_sample = false;
    bool m_focused = false;
    QString m_value;
    QString m_glyph;
    QColor m_glyphColour;
    bool m_glyphFaded = false;
    QString m_markTime;
    QColor m_textColour;
    QColor m_focusColour;
    mutable std::optional<QSize> m_sizeHint; // measured once per text and font
};

// A 10 px line sample of `dash`, or a channel's band box, centred at `y`.
void paintLegendSample(QPainter& painter, qreal left, qreal y, const indicators::ChartIndicator& indicator);
inline constexpr int kLegendSampleWidthPx = 10;
// A channel whose band colours differ from its line colour shows the band box.
bool showsBandSample(const indicators::ChartIndicator& indicator);

} // namespace talvo::legend
