#pragma once
// The small tables of the cards: a header row and rows of cells, each cell a short text (rich
// text allowed) with an optional title shown as its tooltip. Numbers line up in the mono font;
// every other row is shaded.

#include <QFrame>
#include <QString>

#include <vector>

class QGridLayout;
class QLabel;

namespace talvo::forecast {

struct TableCell final {
    QString text;
    QString title;
    bool operator==(const TableCell&) const = default;
};

class SmallTable final : public QFrame {
    Q_OBJECT
public:
    explicit SmallTable(QWidget* parent = nullptr);

    void setContent(const QStringList& header, const std::vector<std::vector<TableCell>>& rows);
    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return int(m_header.size()); }
    QString headerText(int column) const;
    // The cell's text as shown, rich text stripped.
    QString cellText(int row, int column) const;
    QString cellTitle(int row, int column) const;

private:
    QGridLayout* m_grid;
    QStringList m_header;
    std::vector<std::vector<TableCell>> m_rows;
    std::vector<QLabel*> m_labels;
};

} // namespace talvo::forecast
