/*
 * Shows the export list as a grid inside a PageState and runs the downloads started from it.
 * render throws away and rebuilds the whole table on list changes, locale changes and each
 * download's start or end. m_buttons maps ids to the current table's buttons; m_downloads maps ids
 * to running ExportDownload objects. A row with a running download gets a progress cell instead of
 * its button. That cell listens to the download's progress itself, so byte updates move its bar
 * without a re-render.
 */
#include "ui/exports/ExportListView.h"

#include "ui/exports/ExportList.h"
#include "ui/exports/ExportTexts.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Durations.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/Numbers.h"
#include "ui/i18n/ZoneTime.h"
#include "ui/net/ErrorText.h"
#include "ui/net/ResourceLoader.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/Toasts.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>

namespace talvo::exports {

namespace {

constexpr int kSkeletonLines = 3;
constexpr qreal kExpiredOpacity = 0.55;
// The known-length bar moves in thousandths.
constexpr int kPerMille = 1000;
// The progress text changes at most this often in bytes when the length is unknown.
constexpr qint64 kProgressTextStepBytes = 1024 * 1024;

QLabel* cell(const QString& text, QWidget* parent, const QString& tone = {})
{
    auto* label = new QLabel(text, parent);
    if (!tone.isEmpty())
        label->setProperty("tone", tone);
    return label;
}

QLabel* badge(const QString& text, const QString& status, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("badge"));
    label->setProperty("status", status);
    return label;
}

// For example, received 500 of expected 1000 gives 50 percent, and more than expected is clamped
// to 100. A zero or negative expected gives the byte count alone.
QString progressText(qint64 received, qint64 expected)
{
    const QString bytes = byteSizeText(double(received));
    if (expected <= 0)
        return bytes;
    const double pct = std::min(100.0, 100.0 * double(received) / double(expected));
    return i18n::text(QStringLiteral("exports.downloadProgress"),
                      {{"bytes", bytes}, {"total", byteSizeText(double(expected))}, {"pct", qRound(pct)}});
}

} // namespace

ExportListView::ExportListView(frame::FrameServices& services, ExportList& list, ChoosePath choosePath, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_list(list)
    , m_choosePath(std::move(choosePath))
    , m_state(new widgets::PageState(services.countdown, services.network, this))
    , m_content(new QWidget)
    , m_contentLayout(new QGridLayout(m_content))
{
    setObjectName(QStringLiteral("exportList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_state->setSkeletonLines(kSkeletonLines);
    m_state->setEmptyText(widgets::catalogText(QStringLiteral("exports.none")),
                          widgets::catalogText(QStringLiteral("exports.noneText")));
    m_state->setContent(m_content);
    layout->addWidget(m_state);
    // The empty screen is chosen when the answer is an empty JSON array.
    widgets::bindToLoader(*m_state, *list.loader(),
                          widgets::LoaderScreens{[](const QJsonValue& value) { return value.toArray().isEmpty(); }});
    connect(&list, &ExportList::changed, this, [this] { render(); });
    widgets::onLocaleChange(this, [this] { render(); });
}

ExportListView::~ExportListView()
{
    // A download does not outlive the card: its file stays as it was.
    for (const QPointer<ExportDownload>& download : std::as_const(m_downloads)) {
        // QPointer is null for a download already deleted, so only live downloads are cancelled.
        if (download)
            download->cancel();
    }
}

ExportDownload* ExportListView::downloadOf(const QString& exportId) const
{
    return m_downloads.value(exportId);
}

QPushButton* ExportListView::downloadButton(const QString& exportId) const
{
    return m_buttons.value(exportId);
}

void ExportListView::download(const QString& exportId)
{
    // At most one download runs per id; another click while one runs does nothing.
    if (m_downloads.value(exportId))
        return;
    auto* download = new ExportDownload(m_services.client, m_services.timers, m_choosePath, this);
    m_downloads.insert(exportId, download);
    // The toast prefers the request error's text and falls back to the local text. The download is
    // deleted later because this runs inside its own signal.
    connect(download, &ExportDownload::finished, this, [this, download, exportId](DownloadEnd end) {
        if (end == DownloadEnd::Failed && download->failure()) {
            const DownloadFailure& failure = *download->failure();
            m_services.toasts.show(failure.request ? net::errorText(*failure.request) : failure.localText,
                                   widgets::ToastKind::Error);
        }
        m_downloads.remove(exportId);
        download->deleteLater();
        render();
        emit downloadEnded(exportId, end);
    });
    connect(download, &ExportDownload::progress, this, [this, exportId](qint64 received, qint64) {
        // The cell appears with the first progress; later pieces only move its bar.
        if (received == 0)
            render();
    });
    // Rendering before start replaces the row's button with the progress cell.
    render();
    download->start(exportId);
}

void ExportListView::render()
{
    // The buttons die with the old table, so the map is emptied before takeAt deletes each old
    // widget and layout item.
    m_buttons.clear();
    while (QLayoutItem* item = m_contentLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_list.records().empty())
        return;
    m_contentLayout->addWidget(makeTable(m_content), 0, 0);
}

QWidget* ExportListView::makeTable(QWidget* parent)
{
    auto* table = new QWidget(parent);
    table->setObjectName(QStringLiteral("exportTable"));
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(widgets::metrics::kSpace16Px);
    grid->setVerticalSpacing(widgets::metrics::kSpace12Px);
    const QStringList heads{QStringLiteral("exports.col.file"),      QStringLiteral("exports.col.status"),
                            QStringLiteral("exports.col.size"),      QStringLiteral("exports.col.requested"),
                            QStringLiteral("exports.col.expiresIn"), QString()};
    // Row 0 holds the headings; the last one is empty, over the action column.
    for (int column = 0; column < heads.size(); ++column) {
        auto* head = cell(heads[column].isEmpty() ? QString() : i18n::text(heads[column]), table);
        head->setObjectName(QStringLiteral("columnHead"));
        grid->addWidget(head, 0, column);
    }
    const qint64 nowMs = m_list.nowMs();
    int line = 1;
    for (const ExportRecord& record : m_list.records()) {
        QList<QWidget*> cells;
        auto* file = new QWidget(table);
        auto* fileLines = new QVBoxLayout(file);
        fileLines->setContentsMargins(0, 0, 0, 0);
        fileLines->setSpacing(widgets::metrics::kSpace2Px);
        QLabel* name = cell(record.fileName, file);
        name->setProperty("mono", true);
        name->setObjectName(QStringLiteral("fileName"));
        fileLines->addWidget(name);
        const QString summary = specSummary(record.spec, record.columns);
        QLabel* spec = cell(summary, file, QStringLiteral("secondary"));
        spec->setToolTip(summary);
        spec->setWordWrap(true);
        fileLines->addWidget(spec);
        QString where = record.instrument + QStringLiteral(" · ") + record.period;
        if (record.rows)
            where += QStringLiteral(" · ") +
                     i18n::text(QStringLiteral("exports.rows"), {{"n", i18n::localNumber(double(*record.rows))}});
        fileLines->addWidget(cell(where, file, QStringLiteral("muted")));
        // The same text serves as a line under the file, for failed exports only, and as the
        // failed badge's tooltip.
        const QString errorText = record.error.isEmpty() ? QString() : net::messageText(record.error);
        if (record.status == ExportStatus::Failed && !errorText.isEmpty()) {
            QLabel* error = cell(errorText, file, QStringLiteral("error"));
            error->setWordWrap(true);
            fileLines->addWidget(error);
        }
        cells.append(file);

        QWidget* status = nullptr;
        switch (record.status) {
        case ExportStatus::Queued:
            status = badge(i18n::text(QStringLiteral("exports.status.queued")), QStringLiteral("queued"), table);
            break;
        case ExportStatus::Running: {
            status = new QWidget(table);
            auto* lines = new QVBoxLayout(status);
            lines->setContentsMargins(0, 0, 0, 0);
            lines->setSpacing(widgets::metrics::kSpace4Px);
            lines->addWidget(
                cell(i18n::text(QStringLiteral("exports.computing"), {{"pct", qRound(record.progress)}}), status));
            auto* meter = new QProgressBar(status);
            meter->setObjectName(QStringLiteral("meter"));
            meter->setRange(0, 100);
            meter->setValue(qRound(record.progress));
            meter->setTextVisible(false);
            lines->addWidget(meter);
            break;
        }
        case ExportStatus::Ready:
            // A Ready export past its keep time shows the expired badge, but its row is not dimmed
            // because its status stays Ready.
            status =
                record.downloadable(nowMs)
                    ? badge(i18n::text(QStringLiteral("exports.status.ready")), QStringLiteral("ready"), table)
                    : badge(i18n::text(QStringLiteral("exports.status.expired")), QStringLiteral("expired"), table);
            break;
        case ExportStatus::Failed:
            status = badge(i18n::text(QStringLiteral("exports.status.failed")), QStringLiteral("failed"), table);
            status->setToolTip(errorText);
            break;
        // Expired, and any other status, share the expired badge.
        default:
            status = badge(i18n::text(QStringLiteral("exports.status.expired")), QStringLiteral("expired"), table);
            break;
        }
        status->setProperty("exportId", record.id);
        cells.append(status);
        cells.append(cell(byteSizeText(record.bytes), table, QStringLiteral("secondary")));
        QLabel* requested = cell(record.createdAtMs ? i18n::agoTextSince(*record.createdAtMs, nowMs) : kDash, table,
                                 QStringLiteral("secondary"));
        if (record.createdAtMs)
            requested->setToolTip(i18n::formatDateTime(*record.createdAtMs, QTimeZone::systemTimeZone()));
        cells.append(requested);
        // Only Ready records show the time left; the rest get a dash.
        cells.append(cell(record.status == ExportStatus::Ready ? timeLeftText(record.expiresAtMs, nowMs) : kDash, table,
                          QStringLiteral("secondary")));

        // A running download takes precedence over the button. A row that cannot be downloaded
        // gets an empty widget, so every row has six cells.
        if (m_downloads.value(record.id)) {
            cells.append(downloadCell(record.id, table));
        } else if (record.downloadable(nowMs)) {
            QPushButton* button = widgets::makeButton(widgets::catalogText(QStringLiteral("common.download")),
                                                      widgets::ButtonVariant::Default, table);
            button->setObjectName(QStringLiteral("download"));
            const QString id = record.id;
            connect(button, &QPushButton::clicked, this, [this, id] { download(id); });
            m_buttons.insert(record.id, button);
            cells.append(button);
        } else {
            cells.append(new QWidget(table));
        }
        // Only the Expired status dims its row, and each cell gets its own opacity effect.
        const bool dimmed = record.status == ExportStatus::Expired;
        for (int column = 0; column < cells.size(); ++column) {
            if (dimmed) {
                auto* effect = new QGraphicsOpacityEffect(cells[column]);
                effect->setOpacity(kExpiredOpacity);
                cells[column]->setGraphicsEffect(effect);
            }
            // Badges and buttons keep their own width; text and meters take the column's.
            const bool compact =
                qobject_cast<QPushButton*>(cells[column]) || cells[column]->objectName() == QStringLiteral("badge");
            grid->addWidget(cells[column], line, column, compact ? Qt::AlignTop | Qt::AlignLeft : Qt::AlignTop);
        }
        ++line;
    }
    // The file column takes all spare width.
    grid->setColumnStretch(0, 1);
    return table;
}

QWidget* ExportListView::downloadCell(const QString& exportId, QWidget* parent)
{
    ExportDownload* download = m_downloads.value(exportId);
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("downloadProgress"));
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(widgets::metrics::kSpace4Px);
    auto* bar = new QProgressBar(box);
    bar->setObjectName(QStringLiteral("meter"));
    bar->setTextVisible(false);
    auto* text = cell(QString(), box, QStringLiteral("secondary"));
    text->setObjectName(QStringLiteral("downloadText"));
    auto* row = new QHBoxLayout;
    row->addWidget(text, 1);
    QPushButton* cancel =
        widgets::makeButton(widgets::catalogText(QStringLiteral("common.cancel")), widgets::ButtonVariant::Ghost, box);
    cancel->setObjectName(QStringLiteral("cancelDownload"));
    // With the download as the connection's context, the button stops acting once the download is
    // deleted.
    connect(cancel, &QPushButton::clicked, download, [download] { download->cancel(); });
    row->addWidget(cancel);
    lines->addWidget(bar);
    lines->addLayout(row);

    // Only visible changes are drawn: a per mille of the bar, or a megabyte of an unknown length.
    auto shown = std::make_shared<qint64>(-1);
    // shown holds the last drawn per mille when the length is known, else the last drawn byte
    // count; -1 forces the first draw. With expected 2,000,000, received 1,500 gives 0 per mille,
    // and nothing is redrawn until 2,000 gives 1. With an unknown length drawn at 0, the next draw
    // comes at 1,048,576 bytes.
    const auto show = [bar, text, shown](qint64 received, qint64 expected) {
        if (expected > 0) {
            const int perMille = int(std::min<qint64>(kPerMille, received * kPerMille / expected));
            if (perMille == *shown)
                return;
            *shown = perMille;
            bar->setRange(0, kPerMille);
            bar->setValue(perMille);
        } else {
            if (*shown >= 0 && received - *shown < kProgressTextStepBytes)
                return;
            *shown = received;
            bar->setRange(0, 0); // busy: the length is not known
        }
        text->setText(progressText(received, expected));
    };
    // Draws the current state at once, since a re-render can create this cell mid-download.
    show(download->received(), download->expected());
    // box is the context, so this connection ends when the next render deletes the cell.
    connect(download, &ExportDownload::progress, box, show);
    return box;
}

} // namespace talvo::exports
