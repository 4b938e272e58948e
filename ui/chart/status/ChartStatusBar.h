#pragma once
// The chart page's content for the frame's status slot, left to right: the connection dot and
// text, the last processed minute, the age of the data, older candles loading, the archive load;
// then a spacer and the local and exchange time items with their titles.

#include "ui/chart/status/ChartStatus.h"

#include <QWidget>

class QLabel;

namespace talvo::status {

class StatusDot;

class ChartStatusBar final : public QWidget {
    Q_OBJECT
public:
    explicit ChartStatusBar(QWidget* parent = nullptr);

    void setStatus(const talvo::status::ChartStatus& status);

    StatusDot* dot() const { return m_dot; }
    QLabel* connectionLabel() const { return m_connection; }
    QLabel* lastProcessedLabel() const { return m_lastProcessed; }
    QLabel* ageLabel() const { return m_age; }
    QLabel* loadingEarlierLabel() const { return m_loadingEarlier; }
    QLabel* archiveLabel() const { return m_archive; }
    QLabel* localLabel() const { return m_local; }
    QLabel* exchangeLabel() const { return m_exchange; }

private:
    QLabel* addItem(const char* name);

    StatusDot* m_dot;
    QLabel* m_connection;
    QLabel* m_lastProcessed;
    QLabel* m_age;
    QLabel* m_loadingEarlier;
    QLabel* m_archive;
    QLabel* m_local;
    QLabel* m_exchange;
};

} // namespace talvo::status
