#pragma once
// The closure preview of one trading calendar: the next seven days from today's 00:00 UTC (fixed
// when built), asked from GET /admin/calendars/{id}/closures; the hatched timeline with its day
// axis and the table of closures in UTC and in the calendar's local time. A failed load stays
// inside the preview ("Preview unavailable.").

#include "ui/admin/ClosureTimeline.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace talvo::frame {
struct FrameServices;
}

namespace talvo::admin {

// "start → end offset" in the zone's local date and time, with the offset label at the start.
QString localClosureText(const Closure& closure, const QString& zoneName);

class ClosurePreview final : public QWidget {
    Q_OBJECT
public:
    enum class Shown { Loading, Failed, Empty, Closures };

    ClosurePreview(frame::FrameServices& services, const QString& calendarId, const QString& zoneName,
                   QWidget* parent = nullptr);

    PreviewWindow window() const { return m_window; }
    Shown shown() const { return m_shown; }
    ClosureTimeline* timeline() const { return m_timeline; }
    QStringList axisLabels() const;

private:
    void render();

    QString m_zoneName;
    PreviewWindow m_window;
    std::vector<Closure> m_closures;
    Shown m_shown = Shown::Loading;
    ClosureTimeline* m_timeline;
    QWidget* m_axis;
    QLabel* m_status;
    QWidget* m_table = nullptr;
    QVBoxLayout* m_layout;
};

} // namespace talvo::admin
