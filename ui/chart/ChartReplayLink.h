#pragma once
// Replay and the archive on the chart page: the replay controller with its keys, the replay bar
// and banner, and the archive cards over the chart, fed from the loader's reports, the coverage,
// the plan and the speed preference. It tells the workspace a new replay minute, a seek (the
// view is adopted afresh) and playback changes, and asks for the archive loads the cards offer.

#include "ui/chart/replay/ArchiveRules.h"
#include "ui/chart/replay/ReplayController.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace talvo::frame {
struct FrameServices;
}
namespace talvo::panel {
class ChartPrefsStore;
}
namespace talvo::replay {
class ArchiveEdgeCard;
class ReplayArchiveCard;
class ReplayBanner;
class ReplayBar;
class ReplayKeys;
} // namespace talvo::replay

namespace talvo::chart {

class ChartReplayLink final : public QObject {
    Q_OBJECT
public:
    // The bar and banner are made for the workspace to place; the cards go over `chartHost`.
    ChartReplayLink(frame::FrameServices& services, panel::ChartPrefsStore& prefs, QWidget* chartHost, QWidget* scope,
                    QObject* parent = nullptr);
    ~ChartReplayLink() override;

    replay::ReplayController& controller() { return *m_controller; }
    replay::ReplayBar* bar() const;
    replay::ReplayBanner* banner() const;
    replay::ArchiveEdgeCard* edgeCard() const { return m_edgeCard; }
    replay::ReplayArchiveCard* replayCard() const { return m_replayCard; }

    // The instrument and time frame shown (a change ends the replay).
    void open(const QString& canonical, qint64 historyFromMs, market::TimeFrame tf);
    void setCoverage(const std::optional<market::Coverage>& coverage);
    // Every loader report, with the store shown.
    void followLoader(const market::LoaderState& state, const market::ChartStore* store);
    // When the archive load under way was first seen, as the status keeps it (a card shows it only
    // after a while, when the status re-derives); none without one.
    void setArchiveLoadStart(std::optional<qint64> startMs);
    // The left end of the visible span (epoch ms).
    void setVisibleFrom(qint64 fromMs);

signals:
    void minuteChanged(std::optional<qint64> minute);
    void seeking();
    void playingChanged(bool playing);
    void loadOlderRequested();
    void reloadRequested();
    void comparePlansRequested();

private:
    replay::ReplayContext context() const;
    void refreshWaiting();
    void refreshBar();
    void refreshCards();
    void armMinuteTick();

    frame::FrameServices& m_services;
    panel::ChartPrefsStore& m_prefs;
    replay::ReplayController* m_controller;
    // Placed by the workspace, whose layout then owns them; tracked in case they never were.
    QPointer<replay::ReplayBar> m_bar;
    QPointer<replay::ReplayBanner> m_banner;
    replay::ArchiveEdgeCard* m_edgeCard;
    replay::ReplayArchiveCard* m_replayCard;
    replay::ReplayKeys* m_keys;

    QString m_zone;
    std::optional<QString> m_canonical;
    qint64 m_historyFromMs = 0;
    market::TimeFrame m_tf = market::TimeFrame::M15;
    std::optional<market::Coverage> m_coverage;
    std::optional<qint64> m_newestBar;
    std::optional<qint64> m_visibleFrom;
    std::optional<qint64> m_lastEdge;
    bool m_atEdge = false;
    bool m_busy = false;
    std::optional<market::ArchiveProgress> m_load;
    std::optional<qint64> m_loadStartMs;
    std::optional<market::Refusal> m_refused;
    core::TimerId m_minuteTimer = 0;
};

} // namespace talvo::chart
