#pragma once
// The small round status dot of the status bar and the chart's status chip, in the active
// theme's up, warn or down colour.

#include "ui/chart/status/ChartStatus.h"
#include "ui/widgets/DesignTokens.h"

#include <QWidget>

class QPainter;

namespace talvo::status {

inline constexpr int kDotSizePx = 7;

QColor dotColour(DotKind kind, const widgets::DesignTokens& tokens);
// Fills a dot of kDotSizePx centred at `centre`.
void paintDot(QPainter& painter, QPointF centre, DotKind kind, const widgets::DesignTokens& tokens);

class StatusDot final : public QWidget {
    Q_OBJECT
public:
    explicit StatusDot(QWidget* parent = nullptr);

    DotKind kind() const { return m_kind; }
    void setKind(DotKind kind);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    DotKind m_kind = DotKind::Connected;
};

} // namespace talvo::status
