#pragma once
// The archive cards over the chart: the edge card that offers older data from the archive (with
// the progress of that load and its refusal) and the replay card of a replay whose days come
// from the archive (its progress, or its refusal with "Try again"). Both keep their place over
// the chart as it resizes; what they show comes from ArchiveRules.

#include "ui/chart/replay/ArchiveRules.h"

#include <QFrame>

class QLabel;
class QProgressBar;
class QPushButton;

namespace talvo::replay {

// What the cards need besides the loader's state.
struct ArchiveFacts final {
    int maxDays = 31;
    qint64 historyFromMs = 0;
    QString zone = QStringLiteral("UTC");
    std::optional<qint64> replayMinute;
};

class ArchiveProgressView final : public QWidget {
    Q_OBJECT
public:
    explicit ArchiveProgressView(QWidget* parent = nullptr);
    void setProgress(const market::ArchiveProgress& progress, const QString& zone);

    QProgressBar* meter() const { return m_meter; }
    QString statusText() const;

private:
    QLabel* m_range;
    QLabel* m_status;
    QProgressBar* m_meter;
};

// A card over the chart: a title with an optional warning mark, texts and buttons.
class ArchiveCard : public QFrame {
    Q_OBJECT
public:
    enum class Place { Left, Centre };
    ArchiveCard(Place place, QWidget* parent);

    QString title() const;
    bool warned() const;

protected:
    void setTitle(const QString& text, bool warning);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void place();

    QLabel* m_warning;
    QLabel* m_title;

private:
    void restyle();
    Place m_place;
};

class ArchiveEdgeCard final : public ArchiveCard {
    Q_OBJECT
public:
    explicit ArchiveEdgeCard(QWidget* parent);
    // Shows or hides the card for this state.
    void update(const ArchiveView& view, const ArchiveFacts& facts);

    QPushButton* button() const { return m_button; }
    QString text() const;
    QString refusal() const;
    ArchiveProgressView* progress() const { return m_progress; }

signals:
    void loadOlderRequested();

private:
    QLabel* m_text;
    QLabel* m_refusal;
    ArchiveProgressView* m_progress;
    QPushButton* m_button;
};

class ReplayArchiveCard final : public ArchiveCard {
    Q_OBJECT
public:
    explicit ReplayArchiveCard(QWidget* parent);
    void update(const ArchiveView& view, const ArchiveFacts& facts);

    QPushButton* retryButton() const { return m_retry; }
    QPushButton* liveButton() const { return m_live; }
    QString text() const;

signals:
    void retryRequested();
    void backToLiveRequested();

private:
    QLabel* m_text;
    ArchiveProgressView* m_progress;
    QPushButton* m_retry;
    QPushButton* m_live;
};

} // namespace talvo::replay
