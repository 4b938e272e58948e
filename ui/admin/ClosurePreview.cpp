/*
 * Shows a calendar's closures over a time window fixed at construction: a timeline, axis labels, a
 * status line and, once data has loaded, a table. The constructor draws an empty timeline and
 * sends one GET for the window. Its callback records the outcome in m_shown, gives the closures to
 * the timeline and calls render. render rebuilds only the status and the table from m_shown and
 * m_closures, so a locale change can run it again without a new request. The window is set once in
 * the constructor, and the axis labels are built from it there.
 */
#include "ui/admin/ClosurePreview.h"

#include "ui/admin/AdminStyle.h"
#include "ui/admin/MarketAdminParts.h"
#include "ui/core/Timers.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/ZoneTime.h"
#include "ui/net/ServiceClient.h"
#include "ui/widgets/DesignTokens.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace talvo::admin {

// Both ends are formatted in the calendar's zone, but the offset is taken at the start only, so a
// closure that crosses an offset change shows the start's offset.
QString localClosureText(const Closure& closure, const QString& zoneName)
{
    const QTimeZone zone = i18n::zoneNamed(zoneName);
    return i18n::formatDateTime(closure.fromMs, zone) + QStringLiteral(" → ") +
           i18n::formatDateTime(closure.toMs, zone) + u' ' + i18n::offsetLabelAt(closure.fromMs, zone);
}

ClosurePreview::ClosurePreview(frame::FrameServices& services, const QString& calendarId, const QString& zoneName,
                               QWidget* parent)
    : QWidget(parent)
    , m_zoneName(zoneName)
    , m_window(previewWindowAt(services.timers.nowMs()))
    , m_timeline(new ClosureTimeline(services.theme, this))
    , m_axis(new QWidget(this))
    , m_status(nullptr)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("closurePreview"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(widgets::metrics::kSpace6Px);
    auto* caption = new QHBoxLayout;
    auto* title = makeNote(widgets::catalogText(QStringLiteral("adminCalendars.preview")), this, QString());
    title->setObjectName(QStringLiteral("cardTitle"));
    title->setWordWrap(false);
    caption->addWidget(title);
    caption->addStretch(1);
    caption->addWidget(
        makeNote(widgets::catalogText(QStringLiteral("adminCalendars.hatched")), this, QStringLiteral("muted")));
    m_layout->addLayout(caption);
    m_layout->addWidget(m_timeline);
    m_axis->setObjectName(QStringLiteral("closureAxis"));
    auto* axis = new QHBoxLayout(m_axis);
    axis->setContentsMargins(0, 0, 0, 0);
    const QStringList labels = previewAxisLabels(m_window);
    for (int each = 0; each < labels.size(); ++each) {
        auto* label = new QLabel(labels.at(each), m_axis);
        label->setObjectName(QStringLiteral("axisLabel"));
        label->setProperty("mono", true);
        axis->addWidget(label);
        // Stretches go only between labels, so the first label sits at the left edge and the last
        // at the right: three labels give label, stretch, label, stretch, label.
        if (each + 1 < labels.size())
            axis->addStretch(1);
    }
    m_layout->addWidget(m_axis);
    m_status = makeNote(widgets::fixedText(QString()), this, QStringLiteral("muted"));
    m_status->setObjectName(QStringLiteral("previewStatus"));
    m_layout->addWidget(m_status);
    widgets::onLocaleChange(this, [this] { render(); });

    // An empty list lets the timeline show the window while the request is pending.
    m_timeline->setClosures(m_window, {});
    QPointer<ClosurePreview> self(this);
    const net::Query query{{QStringLiteral("from"), static_cast<double>(m_window.fromMs)},
                           {QStringLiteral("to"), static_cast<double>(m_window.toMs)}};
    services.client.get(QStringLiteral("/admin/calendars/%1/closures").arg(calendarId), query, net::AbortSignal(),
                        [self](const net::RequestResult& result) {
                            if (!self)
                                return;
                            // The state starts as Failed, and only an ok response changes it: to
                            // Empty for no closures, otherwise to Closures. On failure, the
                            // timeline gets m_closures, which only an ok response fills.
                            self->m_shown = Shown::Failed;
                            if (result.ok()) {
                                self->m_closures = closuresFromJson(result.value);
                                self->m_shown = self->m_closures.empty() ? Shown::Empty : Shown::Closures;
                            }
                            self->m_timeline->setClosures(self->m_window, self->m_closures);
                            self->render();
                        });
}

QStringList ClosurePreview::axisLabels() const
{
    QStringList labels;
    // Labels are found by object name and returned in findChildren order.
    for (const QLabel* label : m_axis->findChildren<QLabel*>(QStringLiteral("axisLabel")))
        labels << label->text();
    return labels;
}

void ClosurePreview::render()
{
    // The previous table is deleted on every render, so a locale change rebuilds it with fresh
    // texts. When there is no table yet, the pointer is null and deleting it does nothing.
    delete m_table;
    m_table = nullptr;
    switch (m_shown) {
    case Shown::Loading: m_status->setText(QString()); break;
    case Shown::Failed: m_status->setText(i18n::text(QStringLiteral("adminCalendars.previewFailed"))); break;
    case Shown::Empty: m_status->setText(i18n::text(QStringLiteral("adminCalendars.previewEmpty"))); break;
    case Shown::Closures: {
        m_status->setText(QString());
        GridTable table(QStringLiteral("closuresTable"),
                        {QStringLiteral("adminCalendars.colFrom"), QStringLiteral("adminCalendars.colTo"), QString()});
        // The third header was left empty so that this head, with the zone name filled in, can be
        // placed at row 0.
        auto* localHead = new QLabel(i18n::text(QStringLiteral("adminCalendars.colLocal"), {{"tz", m_zoneName}}));
        localHead->setObjectName(QStringLiteral("columnHead"));
        table.addWidget(0, 2, localHead);
        for (const Closure& closure : m_closures) {
            const int row = table.addRow();
            table.addText(row, 0, timeText(closure.fromMs), true);
            table.addText(row, 1, timeText(closure.toMs), true);
            table.addText(row, 2, localClosureText(closure, m_zoneName), true, QStringLiteral("secondary"));
        }
        // The widget is reparented to the preview so that it outlives the local GridTable. It is
        // kept in m_table so the next render can delete it.
        m_table = table.widget();
        m_table->setParent(this);
        m_layout->addWidget(m_table);
        break;
    }
    }
    // The status line is hidden whenever it has no text, as in the Loading and Closures states.
    m_status->setVisible(!m_status->text().isEmpty());
}

} // namespace talvo::admin
