#pragma once
// The console's overview (GET /admin/overview): open sessions, users per plan with the users
// without an active subscription, and the last 30 UTC days of registrations and sign-ins, each
// count drawn as a bar against the largest of its table.

#include <QJsonValue>
#include <QList>
#include <QWidget>

namespace talvo::frame {
struct FrameServices;
}
namespace talvo::net {
class ResourceLoader;
}
namespace talvo::widgets {
class PageState;
class ThemeManager;
} // namespace talvo::widgets

namespace talvo::admin {

struct OverviewFigures final {
    struct PlanUsers final {
        QString plan;
        int users = 0;
    };
    struct Day final {
        QString day;
        int registrations = 0;
        int signIns = 0;
    };
    int activeSessions = 0;
    QList<PlanUsers> usersPerPlan;
    int usersWithoutPlan = 0;
    QList<Day> daily; // oldest first
};
OverviewFigures overviewFromJson(const QJsonValue& value);

// A count right-aligned in at least 32 px, then a bar 8 px high: round(value / max × 100) % of
// 160 px, at least 2 px for a value above 0, with 2 px corners.
class BarCell final : public QWidget {
    Q_OBJECT
public:
    enum class Tone { Accent, Muted, Series6 };
    static constexpr int kNumberWidthPx = 32;
    static constexpr int kBarWidthPx = 160;
    static constexpr int kBarHeightPx = 8;
    static constexpr int kMinBarPx = 2;
    static constexpr int kRadiusPx = 2;

    BarCell(const widgets::ThemeManager& theme, Tone tone, int value, int max, QWidget* parent = nullptr);
    int value() const { return m_value; }
    // The bar's width in pixels.
    int barWidth() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const widgets::ThemeManager& m_theme;
    Tone m_tone;
    int m_value;
    int m_max;
};

class OverviewSection final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSkeletonLines = 6;

    explicit OverviewSection(frame::FrameServices& services, QWidget* parent = nullptr);

    widgets::PageState* state() const { return m_state; }
    net::ResourceLoader* loader() const { return m_loader; }

private:
    void render();
    QWidget* makeContent(const OverviewFigures& figures);

    frame::FrameServices& m_services;
    net::ResourceLoader* m_loader;
    widgets::PageState* m_state;
};

} // namespace talvo::admin
