/*
 * Shows the plans side by side in a grid: row 0 holds the column heads, column 0 holds the row
 * labels, and plan i sits in column i + 1. retranslate() resets the title, rebuilds the whole
 * table through fillTable() and rewrites the notes, splicing markup into translated text. Cell
 * contents and row labels come from the pricing rules' row lists.
 */
#include "ui/billing/PlanComparison.h"

#include "ui/i18n/Localisation.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/LiveText.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace talvo::billing {

namespace {

// Passed as n to the credit note's translation.
constexpr int kCreditsOfFullChart = 60;
const QString kTick = QStringLiteral("✓");
const QString kDash = QStringLiteral("—");

// Included and NotIncluded get accessible names because a tick or dash alone says nothing to a
// screen reader. Text cells are plain text flagged mono, and Dash is a bare muted dash with no
// name.
QLabel* cellLabel(const Cell& cell, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("compareCell"));
    switch (cell.kind) {
    case Cell::Kind::Included:
        label->setText(kTick);
        label->setProperty("cell", QStringLiteral("included"));
        label->setAccessibleName(i18n::text(QStringLiteral("pricing.included")));
        break;
    case Cell::Kind::NotIncluded:
        label->setText(kDash);
        label->setProperty("tone", QStringLiteral("muted"));
        label->setAccessibleName(i18n::text(QStringLiteral("pricing.notIncluded")));
        break;
    case Cell::Kind::Text:
        label->setText(cell.text);
        label->setProperty("mono", true);
        break;
    case Cell::Kind::Dash:
        label->setText(kDash);
        label->setProperty("tone", QStringLiteral("muted"));
        break;
    }
    return label;
}

// A wrapped, secondary-tone label for the notes below the table.
QLabel* note(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setProperty("tone", QStringLiteral("secondary"));
    return label;
}

} // namespace

// The grid gets its parent when added to the layout, and column 0 takes the spare width.
PlanComparison::PlanComparison(QList<PlanRecord> shown, QString contactUrl, QWidget* parent)
    : QFrame(parent)
    , m_shown(std::move(shown))
    , m_contactUrl(std::move(contactUrl))
    , m_grid(new QGridLayout)
    , m_title(new QLabel(this))
    , m_creditNote(note(this))
    , m_limitsNote(note(this))
    , m_contactNote(note(this))
{
    setObjectName(QStringLiteral("planComparison"));
    setProperty("panel", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(widgets::metrics::kSpace16Px, widgets::metrics::kSpace16Px, widgets::metrics::kSpace16Px,
                               widgets::metrics::kSpace16Px);
    layout->setSpacing(widgets::metrics::kSpace12Px);
    m_title->setObjectName(QStringLiteral("cardTitle"));
    layout->addWidget(m_title);
    m_grid->setHorizontalSpacing(widgets::metrics::kSpace16Px);
    m_grid->setVerticalSpacing(widgets::metrics::kSpace8Px);
    m_grid->setColumnStretch(0, 1);
    layout->addLayout(m_grid);
    m_creditNote->setTextFormat(Qt::RichText);
    layout->addWidget(m_creditNote);
    layout->addWidget(m_limitsNote);
    m_contactNote->setTextFormat(Qt::RichText);
    m_contactNote->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With no address there is no contact note; its link emits the stored address, not its href.
    m_contactNote->setVisible(!m_contactUrl.isEmpty());
    connect(m_contactNote, &QLabel::linkActivated, this, [this] { emit contactRequested(m_contactUrl); });
    layout->addWidget(m_contactNote);
    widgets::onLocaleChange(this, [this] { retranslate(); });
}

// Returns null when the position is empty or holds no label.
QLabel* PlanComparison::cellAt(int row, int column) const
{
    QLayoutItem* item = m_grid->itemAtPosition(row, column);
    return item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
}

int PlanComparison::rowCount() const
{
    return m_grid->rowCount();
}

void PlanComparison::retranslate()
{
    m_title->setText(i18n::text(QStringLiteral("pricing.compare")));
    fillTable();
    const QString definition = QStringLiteral("<b>") +
                               i18n::text(QStringLiteral("pricing.notes.creditDef")).toHtmlEscaped() +
                               QStringLiteral("</b>");
    // The template is escaped around the placeholder, so only our own markup is rich text.
    const QString marker = QStringLiteral("\u0001");
    // The template is filled with the marker for {credit}, and the whole text is HTML-escaped,
    // which leaves the marker untouched. The marker is then replaced by the bold definition, so
    // translated text cannot add markup of its own.
    m_creditNote->setText(
        i18n::text(QStringLiteral("pricing.notes.credit"), {{"credit", marker}, {"n", kCreditsOfFullChart}})
            .toHtmlEscaped()
            .replace(marker, definition));
    m_limitsNote->setText(i18n::text(QStringLiteral("pricing.notes.limits")));
    const QString link = QStringLiteral("<a href=\"contact\">") +
                         i18n::text(QStringLiteral("pricing.contact")).toHtmlEscaped() + QStringLiteral("</a>");
    // Uses the same marker splice, putting the escaped contact anchor where {link} stood.
    m_contactNote->setText(
        i18n::text(QStringLiteral("pricing.needHigherLink"), {{"link", marker}}).toHtmlEscaped().replace(marker, link));
}

void PlanComparison::fillTable()
{
    // Removes every cell and deletes its label before the table is rebuilt, so a locale change
    // leaves no stale cells.
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto* head = new QLabel(i18n::text(QStringLiteral("pricing.feature")), this);
    head->setObjectName(QStringLiteral("columnHead"));
    m_grid->addWidget(head, 0, 0);
    for (qsizetype i = 0; i < m_shown.size(); ++i) {
        auto* name = new QLabel(m_shown.at(i).name, this);
        name->setTextFormat(Qt::PlainText);
        name->setObjectName(QStringLiteral("columnHead"));
        m_grid->addWidget(name, 0, static_cast<int>(i) + 1, Qt::AlignLeft);
    }
    int row = 1;
    // row is captured by reference, so each call fills the next row and then advances it.
    const auto addRow = [&](const QString& labelKey, const std::function<Cell(const PlanRecord&)>& cellOf) {
        auto* label = new QLabel(i18n::text(labelKey), this);
        label->setWordWrap(true);
        m_grid->addWidget(label, row, 0);
        for (qsizetype i = 0; i < m_shown.size(); ++i)
            m_grid->addWidget(cellLabel(cellOf(m_shown.at(i)), this), row, static_cast<int>(i) + 1, Qt::AlignLeft);
        ++row;
    };
    // The comparison rows come first, then the limits section heading, then the limit rows.
    for (ComparisonRow each : kComparisonRows)
        addRow(rowLabelKey(each), [each](const PlanRecord& plan) { return comparisonCell(plan, each); });
    auto* section = new QLabel(i18n::text(QStringLiteral("pricing.limits")), this);
    section->setObjectName(QStringLiteral("sectionRow"));
    // The section heading spans every column: with three plans, that is four columns.
    m_grid->addWidget(section, row++, 0, 1, static_cast<int>(m_shown.size()) + 1);
    for (LimitRow each : kLimitRows)
        addRow(limitLabelKey(each), [each](const PlanRecord& plan) { return limitCell(plan, each); });
}

} // namespace talvo::billing
