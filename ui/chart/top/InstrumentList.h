#pragma once
// The picker's rows: canonical (source part muted), source badge, and base/quote or the status
// on the right; one highlighted row that follows the pointer, and a click picks a row.

#include "ui/market/Instrument.h"

#include <QWidget>

#include <vector>

namespace talvo::top {

class InstrumentList final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeightPx = 30;

    explicit InstrumentList(QWidget* parent = nullptr);

    // The rows, with the first highlighted (none when empty).
    void setRows(std::vector<market::Instrument> rows);
    const std::vector<market::Instrument>& rows() const { return m_rows; }
    int count() const { return static_cast<int>(m_rows.size()); }

    // -1 when there are no rows.
    int highlight() const { return m_highlight; }
    // Clamped to the rows.
    void setHighlight(int row);
    void moveHighlight(int delta);
    QRect rowRect(int row) const;
    int rowAt(const QPoint& point) const;

    QSize sizeHint() const override;

signals:
    void highlightChanged(int row);
    void rowPicked(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<market::Instrument> m_rows;
    int m_highlight = -1;
};

} // namespace talvo::top
