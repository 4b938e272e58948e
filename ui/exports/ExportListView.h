#pragma once
// The export list as a table: file (name, spec summary, instrument and period, rows, the error of
// a failed one), status badge or progress meter, size, when it was requested, how long it is still
// kept, and "Download" for a file still kept. A running download shows its own progress bar with
// the bytes so far, the per cent when the length is known, and "Cancel".

#include "ui/exports/ExportDownload.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QGridLayout;
class QPushButton;

namespace talvo::frame {
struct FrameServices;
}
namespace talvo::widgets {
class PageState;
}

namespace talvo::exports {

class ExportList;

class ExportListView final : public QWidget {
    Q_OBJECT
public:
    ExportListView(frame::FrameServices& services, ExportList& list, ChoosePath choosePath, QWidget* parent = nullptr);
    ~ExportListView() override;

    void download(const QString& exportId);
    // The running download of an export, or none.
    ExportDownload* downloadOf(const QString& exportId) const;
    QPushButton* downloadButton(const QString& exportId) const;
    widgets::PageState* state() const { return m_state; }

signals:
    void downloadEnded(const QString& exportId, talvo::exports::DownloadEnd end);

private:
    void render();
    QWidget* makeTable(QWidget* parent);
    QWidget* downloadCell(const QString& exportId, QWidget* parent);

    frame::FrameServices& m_services;
    ExportList& m_list;
    ChoosePath m_choosePath;
    widgets::PageState* m_state;
    QWidget* m_content;
    QGridLayout* m_contentLayout;
    QHash<QString, QPointer<ExportDownload>> m_downloads;
    QHash<QString, QPointer<QPushButton>> m_buttons;
};

} // namespace talvo::exports
