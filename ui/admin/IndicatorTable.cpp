/*
 * Builds the definitions table as one grid: a header row, then for each version a thin rule and a
 * row of code, version, status badge, time frame, creation and catch-up cells with the actions at
 * the end. The version whose id matches the open id gets a further row of per-instrument progress
 * bars below it. Its buttons only emit signals carrying the version id; the table itself never
 * changes which version is open or reorders the list.
 */
#include "ui/admin/IndicatorTable.h"

#include "ui/admin/AdminStyle.h"
#include "ui/i18n/Durations.h"
#include "ui/i18n/Localisation.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/DesignTokens.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace talvo::admin {

namespace {

// Bars use 1000 steps so a fraction keeps a tenth of a percent, e.g. 0.4567 becomes 457.
constexpr int kProgressSteps = 1000;
constexpr int kProgressWidthPx = 160;

QLabel* cell(const QString& text, QWidget* parent, bool mono = false)
{
    auto* label = new QLabel(text, parent);
    // Plain text so codes, instrument names and creators are never read as rich text.
    label->setTextFormat(Qt::PlainText);
    if (mono)
        label->setProperty("mono", true);
    return label;
}

QString badgeTone(const QString& status)
{
    // Retired and any unknown status get an empty tone.
    if (status == u"active")
        return QStringLiteral("good");
    if (status == u"paused")
        return QStringLiteral("warn");
    if (status == u"draft")
        return QStringLiteral("accent");
    return QString();
}

QPushButton* actionButton(const QString& key, const QString& name, widgets::ButtonVariant variant, QWidget* parent)
{
    auto* button = widgets::makeButton(widgets::catalogText(key), variant, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

IndicatorTable::IndicatorTable(const std::vector<DefinitionVersion>& versions, const IndicatorInstruments& instruments,
                               const QString& openId, qint64 nowMs, QWidget* parent)
    : QWidget(parent)
    , m_openId(openId)
{
    setObjectName(QStringLiteral("indicatorTable"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, widgets::metrics::kSpace4Px, 0, 0);
    grid->setHorizontalSpacing(widgets::metrics::kSpace16Px);
    grid->setVerticalSpacing(widgets::metrics::kSpace6Px);
    const char* const heads[] = {"adminIndicators.code", "adminIndicators.version",     "adminIndicators.status",
                                 "adminIndicators.tf",   "adminIndicators.createdHead", "adminIndicators.catchUp"};
    int column = 0;
    for (const char* head : heads)
        grid->addWidget(makeColumnHead(QString::fromLatin1(head), this), 0, column++);
    // Each version takes two rows, a rule and its row, plus one more when its catch-up is open;
    // with three versions and the second open, rows 1–2 and 3–4, then 5 for catch-up and 6–7 for
    // the third.
    int row = 1;
    for (std::size_t i = 0; i < versions.size(); ++i) {
        const DefinitionVersion& version = versions[i];
        // The first row of each code is treated as its newest, so versions must arrive grouped by
        // code with the newest first, as listOrder returns them.
        const bool firstOfCode = i == 0 || versions[i - 1].code != version.code;
        auto* rule = new QFrame(this);
        rule->setObjectName(QStringLiteral("rowRule"));
        grid->addWidget(rule, row++, 0, 1, kColumns);
        addVersionRow(row++, version, firstOfCode, firstOfCode, nowMs);
        // Catch-up rows appear only for the open version, and only when it has entries and is not
        // retired; they start at the version column and span the rest, leaving the code column
        // empty.
        if (version.id == m_openId && !version.catchUp.empty() && !version.isRetired())
            grid->addWidget(catchUpRows(version, instruments, nowMs), row++, VersionColumn, 1, kColumns - 1);
    }
    // The created column takes the spare width.
    grid->setColumnStretch(CreatedColumn, 1);
}

void IndicatorTable::addVersionRow(int row, const DefinitionVersion& version, bool firstOfCode, bool newestOfCode,
                                   qint64 nowMs)
{
    auto* grid = static_cast<QGridLayout*>(layout());
    // Later rows of a code still get an empty code label, so every row has the same cells.
    QLabel* code = cell(firstOfCode ? version.code : QString(), this, true);
    code->setObjectName(QStringLiteral("definitionCode"));
    code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(code, row, CodeColumn);
    grid->addWidget(cell(versionText(version.version), this, true), row, VersionColumn);

    // The status text is computed once here, and the badge's source returns that same text each
    // time it is asked.
    QLabel* status = makeBadge([text = statusText(version.status)] { return text; }, badgeTone(version.status), this);
    auto* statusHolder = new QWidget(this);
    auto* statusLine = new QHBoxLayout(statusHolder);
    statusLine->setContentsMargins(0, 0, 0, 0);
    statusLine->addWidget(status, 0, Qt::AlignVCenter);
    statusLine->addStretch(1);
    grid->addWidget(statusHolder, row, StatusColumn);

    grid->addWidget(cell(timeFrameText(version.tfMin), this, true), row, TfColumn);
    // The relative age and the creator are joined with " · "; the tooltip holds the full creation
    // time.
    QLabel* created =
        cell(i18n::agoTextSince(version.createdAtMs, nowMs) + QStringLiteral(" · ") + version.createdBy, this);
    created->setProperty("tone", QStringLiteral("secondary"));
    created->setToolTip(timeText(version.createdAtMs));
    grid->addWidget(created, row, CreatedColumn);
    grid->addWidget(catchUpCell(version), row, CatchUpColumn);
    grid->addWidget(actionsCell(version, newestOfCode), row, ActionsColumn, Qt::AlignRight);
}

QWidget* IndicatorTable::catchUpCell(const DefinitionVersion& version)
{
    // Retired versions show a dash and have no toggle, matching the constructor, which never opens
    // their rows.
    if (version.isRetired())
        return cell(kDash.toString(), this);
    auto* button = new QPushButton(catchUpSummary(version), this);
    button->setObjectName(QStringLiteral("catchUpToggle"));
    button->setProperty("versionId", version.id);
    // The open property marks the toggle whose rows are shown, so the style can tell it apart.
    button->setProperty("open", version.id == m_openId);
    widgets::setVariant(button, widgets::ButtonVariant::Ghost);
    const QString id = version.id;
    connect(button, &QPushButton::clicked, this, [this, id] { emit catchUpToggled(id); });
    return button;
}

QWidget* IndicatorTable::actionsCell(const DefinitionVersion& version, bool newestOfCode)
{
    auto* holder = new QWidget(this);
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(widgets::metrics::kSpace8Px);
    // The leading stretch keeps the buttons to the right. A draft gets Activate, enabled only when
    // canActivate holds; an active version gets Recompute; the newest of a code gets New version;
    // so an older paused version gets no buttons.
    line->addStretch(1);
    const QString id = version.id;
    if (version.isDraft()) {
        QPushButton* activate = actionButton(QStringLiteral("adminIndicators.activate"), QStringLiteral("activate"),
                                             widgets::ButtonVariant::Primary, holder);
        const bool ready = canActivate(version);
        activate->setEnabled(ready);
        activate->setToolTip(i18n::text(ready ? QStringLiteral("adminIndicators.activateTitle")
                                              : QStringLiteral("adminIndicators.activateWait")));
        connect(activate, &QPushButton::clicked, this, [this, id] { emit activateRequested(id); });
        line->addWidget(activate);
    }
    if (version.isActive()) {
        QPushButton* recompute = actionButton(QStringLiteral("adminIndicators.recompute"), QStringLiteral("recompute"),
                                              widgets::ButtonVariant::Default, holder);
        recompute->setToolTip(i18n::text(QStringLiteral("adminIndicators.recomputeTitle")));
        connect(recompute, &QPushButton::clicked, this, [this, id] { emit recomputeRequested(id); });
        line->addWidget(recompute);
    }
    if (newestOfCode) {
        QPushButton* next = actionButton(QStringLiteral("adminIndicators.newVersion"), QStringLiteral("newVersion"),
                                         widgets::ButtonVariant::Default, holder);
        connect(next, &QPushButton::clicked, this, [this, id] { emit newVersionRequested(id); });
        line->addWidget(next);
    }
    // Every button in the cell carries the version id, so each can be found by its version.
    for (QPushButton* button : holder->findChildren<QPushButton*>())
        button->setProperty("versionId", id);
    return holder;
}

QWidget* IndicatorTable::catchUpRows(const DefinitionVersion& version, const IndicatorInstruments& instruments,
                                     qint64 nowMs)
{
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("catchUpRows"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, widgets::metrics::kSpace8Px);
    grid->setHorizontalSpacing(widgets::metrics::kSpace16Px);
    grid->setVerticalSpacing(widgets::metrics::kSpace4Px);
    int row = 0;
    for (const CatchUpEntry& entry : version.catchUp) {
        // An instrument missing from historyStart gets no start, so its bar reads 0 unless the
        // entry is caught up.
        const auto start = instruments.historyStart.constFind(entry.instrument);
        const std::optional<qint64> startMs =
            start == instruments.historyStart.constEnd() ? std::nullopt : std::optional<qint64>(*start);
        grid->addWidget(cell(entry.instrument, box, true), row, 0);
        auto* bar = new QProgressBar(box);
        bar->setObjectName(QStringLiteral("catchUpBar"));
        bar->setRange(0, kProgressSteps);
        bar->setValue(qRound(catchUpFraction(entry, startMs, nowMs) * kProgressSteps));
        bar->setTextVisible(false);
        bar->setFixedWidth(kProgressWidthPx);
        // done lets the style tell finished bars apart.
        bar->setProperty("done", entry.caughtUp);
        grid->addWidget(bar, row, 1);
        QLabel* text = cell(catchUpText(entry, startMs, nowMs), box);
        text->setObjectName(QStringLiteral("catchUpText"));
        text->setProperty("tone", QStringLiteral("secondary"));
        grid->addWidget(text, row, 2);
        ++row;
    }
    grid->setColumnStretch(2, 1);
    return box;
}

} // namespace talvo::admin
