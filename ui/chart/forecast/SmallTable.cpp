/*
 * Shows a header row and cell rows as one `QLabel` each in a grid. `m_labels` holds them header
 * first, then the rows in order. `setContent` keeps the stored header and rows as the source for
 * the accessors. If the shape is unchanged, it rewrites the existing labels in place; otherwise it
 * deletes them and rebuilds the grid.
 */
#include "ui/chart/forecast/SmallTable.h"

#include <QGridLayout>
#include <QLabel>
#include <QTextDocumentFragment>

namespace talvo::forecast {

SmallTable::SmallTable(QWidget* parent)
    : QFrame(parent)
    , m_grid(new QGridLayout(this))
{
    setObjectName(QStringLiteral("smallTable"));
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(0);
    m_grid->setVerticalSpacing(0);
}

void SmallTable::setContent(const QStringList& header, const std::vector<std::vector<TableCell>>& rows)
{
    // Identical content returns early, with no relayout.
    if (header == m_header && rows == m_rows)
        return;
    // The shape is the number of header columns, the number of rows and each row's cell count.
    // Rows may differ in length.
    const auto sameShape = [&] {
        if (header.size() != m_header.size() || rows.size() != m_rows.size())
            return false;
        for (size_t row = 0; row < rows.size(); ++row) {
            if (rows[row].size() != m_rows[row].size())
                return false;
        }
        return true;
    };
    if (sameShape()) {
        // A table that fills in as results arrive keeps its labels: only the texts change.
        size_t index = 0;
        for (const QString& text : header)
            m_labels[index++]->setText(text);
        for (const std::vector<TableCell>& row : rows) {
            for (const TableCell& cell : row) {
                QLabel* label = m_labels[index++];
                label->setText(cell.text);
                label->setToolTip(cell.title);
            }
        }
        m_header = header;
        m_rows = rows;
        return;
    }
    m_header = header;
    m_rows = rows;
    // Deleting a label also takes it out of the grid.
    for (QLabel* label : m_labels)
        delete label;
    m_labels.clear();
    for (int column = 0; column < header.size(); ++column) {
        auto* head = new QLabel(header[column], this);
        head->setObjectName(QStringLiteral("tableHead"));
        // The first column is left-aligned and the rest are right-aligned, to match the cells
        // below.
        head->setAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
        m_grid->addWidget(head, 0, column);
        m_labels.push_back(head);
    }
    for (size_t row = 0; row < rows.size(); ++row) {
        for (size_t column = 0; column < rows[row].size(); ++column) {
            const TableCell& cell = rows[row][column];
            auto* label = new QLabel(cell.text, this);
            label->setObjectName(QStringLiteral("tableCell"));
            // Odd rows get `alt` set for the style sheet's shading, so the first data row is
            // unshaded.
            label->setProperty("alt", row % 2 == 1);
            label->setTextFormat(Qt::RichText);
            label->setAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            label->setToolTip(cell.title);
            m_grid->addWidget(label, int(row) + 1, int(column));
            m_labels.push_back(label);
        }
    }
    // The first column takes the spare width, so the numbers stay together on the right.
    for (int column = 0; column < m_grid->columnCount(); ++column)
        m_grid->setColumnStretch(column, column == 0 ? 1 : 0);
}

QString SmallTable::headerText(int column) const
{
    // `value` gives an empty string for a column outside the header.
    return m_header.value(column);
}

QString SmallTable::cellText(int row, int column) const
{
    // Each row is checked against its own length, since rows may differ. Out of range gives an
    // empty string.
    if (row < 0 || row >= rowCount() || column < 0 || column >= int(m_rows[size_t(row)].size()))
        return {};
    // For example, `<b>4.2</b>` reads back as `4.2`.
    return QTextDocumentFragment::fromHtml(m_rows[size_t(row)][size_t(column)].text).toPlainText();
}

QString SmallTable::cellTitle(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= int(m_rows[size_t(row)].size()))
        return {};
    return m_rows[size_t(row)][size_t(column)].title;
}

} // namespace talvo::forecast
