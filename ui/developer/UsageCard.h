#pragma once
// The usage card: the hour before the card was made, for the web terminal, all API keys or one
// key (revoked keys are not offered), as four figures, the minute chart and a note. It has no
// timer: it loads again only when the selector changes or on "Try again"; a 429 is sent again
// by itself once the rate-limit pause ends.

#include "ui/developer/UsageAnswer.h"

#include <QFrame>

class QComboBox;
class QLabel;

namespace talvo::frame {
struct FrameServices;
}
namespace talvo::net {
class ResourceLoader;
}
namespace talvo::widgets {
class PageState;
class RateLimitLine;
} // namespace talvo::widgets

namespace talvo::developer {

class UsageChart;

inline constexpr qint64 kUsageHourMs = 3'600'000;

class UsageCard final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kSkeletonLines = 4;
    static constexpr double kMeterHigh = 0.8;

    UsageCard(frame::FrameServices& services, net::ResourceLoader& keys, QWidget* parent = nullptr);

    qint64 fromMs() const { return m_toMs - kUsageHourMs; }
    qint64 toMs() const { return m_toMs; }
    QComboBox* selector() const { return m_selector; }
    net::ResourceLoader* loader() const { return m_loader; }
    widgets::PageState* state() const { return m_state; }
    UsageChart* chart() const { return m_chart; }
    // The figure's label and value texts ("window", "today", "lastHour", "rejected").
    QString figureLabel(const QString& figure) const;
    QString figureValue(const QString& figure) const;

private:
    void fillSelector();
    void requestUsage();
    void render();
    void refreshRateLine();
    QWidget* makeFigures(QWidget* parent);

    frame::FrameServices& m_services;
    net::ResourceLoader& m_keys;
    const qint64 m_toMs;
    net::ResourceLoader* m_loader;
    widgets::PageState* m_state;
    QComboBox* m_selector;
    widgets::RateLimitLine* m_rateLine;
    QWidget* m_content;
    UsageChart* m_chart;
    QFrame* m_meterFill;
    QFrame* m_meter;
    double m_fill = 0;
};

} // namespace talvo::developer
