#pragma once
// The legend row of the focused forward line: its sample, the indicator's name with "+k", the
// forward value at the hovered time (else at its last point), its error when known and, muted,
// the lead's caption.

#include "ui/chart/legend/LegendState.h"

#include <QWidget>

namespace talvo::legend {

struct ForwardRowText final {
    QString name;    // "DEMA 1a +4"
    QString value;   // "· 77 104,06 · error +1,20"
    QString caption; // "(made 4 h earlier)"
};

// None when the focused line's code is not in the catalog.
std::optional<ForwardRowText> forwardRowText(const LegendState& state);

// A line sample in an indicator's dash and colour.
class SampleMark final : public QWidget {
    Q_OBJECT
public:
    SampleMark(const indicators::ChartIndicator& indicator, QWidget* parent = nullptr);
    void setIndicator(const indicators::ChartIndicator& indicator);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    indicators::ChartIndicator m_indicator;
};

} // namespace talvo::legend
