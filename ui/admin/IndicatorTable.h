#pragma once
// The table of indicator definitions: one row per version in list order (the code on its
// code's first row only) with its status badge, time frame, author, catch-up button and actions,
// and under the one open version its catch-up rows (instrument, progress bar, text). It only
// shows; every press goes out as a signal with the version's id.

#include "ui/admin/IndicatorDefinitions.h"

#include <QWidget>

namespace talvo::admin {

class IndicatorTable final : public QWidget {
    Q_OBJECT
public:
    // `versions` in list order; `openId` the version whose catch-up rows show (empty: none).
    IndicatorTable(const std::vector<DefinitionVersion>& versions, const IndicatorInstruments& instruments,
                   const QString& openId, qint64 nowMs, QWidget* parent = nullptr);

signals:
    void catchUpToggled(const QString& id);
    void activateRequested(const QString& id);
    void recomputeRequested(const QString& id);
    void newVersionRequested(const QString& id);

private:
    enum Column { CodeColumn, VersionColumn, StatusColumn, TfColumn, CreatedColumn, CatchUpColumn, ActionsColumn };
    static constexpr int kColumns = ActionsColumn + 1;

    void addVersionRow(int row, const DefinitionVersion& version, bool firstOfCode, bool newestOfCode, qint64 nowMs);
    QWidget* catchUpCell(const DefinitionVersion& version);
    QWidget* actionsCell(const DefinitionVersion& version, bool newestOfCode);
    QWidget* catchUpRows(const DefinitionVersion& version, const IndicatorInstruments& instruments, qint64 nowMs);

    QString m_openId;
};

} // namespace talvo::admin
