#pragma once
// The chart page's content for the frame's status slot, left to right: the connection dot and
// text, the last processed minute, the age of the data, older candles loading, the archive load;
// then a spacer and the local and exchange time items with their titles. When the slot is too
// narrow for all of them, the least needed items step aside whole rather than being cut.

#include "ui/chart/status/ChartStatus.h"

#include <QWidget>

#include <map>

class QLabel;

namespace talvo::status {

class StatusDot;

class ChartStatusBar final : public QWidget {
    Q_OBJECT
public:
    explicit ChartStatusBar(QWidget* parent = nullptr);

    void setStatus(const talvo::status::ChartStatus& status);

    // The connection item alone: the other items give way when there is no room.
    QSize minimumSizeHint() const override;

    StatusDot* dot() const { return m_dot; }
    QLabel* connectionLabel() const { return m_connection; }
    QLabel* lastProcessedLabel() const { return m_lastProcessed; }
    QLabel* ageLabel() const { return m_age; }
    QLabel* loadingEarlierLabel() const { return m_loadingEarlier; }
    QLabel* archiveLabel() const { return m_archive; }
    QLabel* localLabel() const { return m_local; }
    QLabel* exchangeLabel() const { return m_exchange; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* addItem(const char* name);
    void showItem(QLabel* label, const std::optional<QString>& text);
    void fitItems();

    StatusDot* m_dot;
    QLabel* m_connection;
    QLabel* m_lastProcessed;
    QLabel* m_age;
    QLabel* m_loadingEarlier;
    QLabel* m_archive;
    QLabel* m_local;
    QLabel* m_exchange;
    // The items the status asks for, before fitting.
    std::map<QLabel*, bool> m_wanted;
};

} // namespace talvo::status
