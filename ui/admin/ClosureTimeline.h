#pragma once
// The seven-day closure timeline of a trading calendar: the window (from today's 00:00 UTC, fixed
// when built), the closures placed on it as blocks (clipped to the window, at least 2 px wide,
// with "start – end UTC" as tooltip), the eight day labels of its axis, and the widget that draws
// the blocks hatched in the theme's colours.

#include "ui/admin/AdminFormat.h"

#include <QStringList>
#include <QWidget>

#include <vector>

namespace talvo::widgets {
class ThemeManager;
}

namespace talvo::admin {

inline constexpr qint64 kPreviewSpanMs = 7 * kDayMs;
inline constexpr int kPreviewDays = 7;
inline constexpr double kMinBlockPx = 2;

struct PreviewWindow final {
    qint64 fromMs = 0;
    qint64 toMs = 0;
};
// The window that starts at the UTC day of `nowMs`.
PreviewWindow previewWindowAt(qint64 nowMs);

struct Closure final {
    qint64 fromMs = 0;
    qint64 toMs = 0;
};
std::vector<Closure> closuresFromJson(const QJsonValue& value);

struct PreviewBlock final {
    double x = 0;
    double width = 0;
    QString tooltip;
};
// The blocks of the closures on a timeline `widthPx` wide; a closure with nothing left in the
// window is skipped.
std::vector<PreviewBlock> previewBlocks(const std::vector<Closure>& closures, PreviewWindow window, double widthPx);
// "MM-DD" of each day boundary from the window's start to its end (eight labels).
QStringList previewAxisLabels(PreviewWindow window);

class ClosureTimeline final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeightPx = 28;
    static constexpr int kHatchStepPx = 6;

    explicit ClosureTimeline(const widgets::ThemeManager& theme, QWidget* parent = nullptr);
    void setClosures(PreviewWindow window, std::vector<Closure> closures);
    std::vector<PreviewBlock> blocks() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    const widgets::ThemeManager& m_theme;
    PreviewWindow m_window;
    std::vector<Closure> m_closures;
};

} // namespace talvo::admin
