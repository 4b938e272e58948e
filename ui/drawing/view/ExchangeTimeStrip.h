#pragma once
// The widget of the exchange-time row: a thin strip under the chart that paints an ExchangeRow,
// the zone label at the right with its tooltip, and the crosshair's exchange time.

#include "ui/drawing/view/ExchangeTimeRow.h"

#include <QColor>
#include <QFont>
#include <QWidget>

#include <optional>

namespace talvo::view {

struct ExchangeStripStyle {
    QColor background{Qt::white};
    QColor text{Qt::darkGray};
    QColor border{Qt::lightGray};
    QColor cursorBackground{Qt::lightGray};
    QColor cursorText{Qt::black};
    QFont font;
    int heightPx = 18;
};

class ExchangeTimeStrip final : public QWidget {
    Q_OBJECT

public:
    explicit ExchangeTimeStrip(QWidget* parent = nullptr);

    void setStripStyle(const ExchangeStripStyle& style);
    // Takes the row and repaints; an equal row changes nothing. Returns whether it changed.
    bool setRow(const ExchangeRow& row);
    const ExchangeRow& row() const { return m_row; }
    // The tooltip over the zone label (the caller's translated title).
    void setZoneTitle(const QString& title) { m_zoneTitle = title; }
    // The crosshair's exchange time at x, or none to hide it.
    void setCursorLabel(const std::optional<QString>& text, double x);
    // How often a new row was taken (tests see that equal rows are not redrawn).
    int rowChanges() const { return m_rowChanges; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRect zoneLabelRect() const;

    ExchangeStripStyle m_style;
    ExchangeRow m_row;
    QString m_zoneTitle;
    std::optional<QString> m_cursorText;
    double m_cursorX = 0;
    int m_rowChanges = 0;
};

} // namespace talvo::view
