#pragma once
// Cursor paging of the administration lists: the stack of cursors behind the page shown (the
// first page has none; "Next" pushes the answer's cursor, "Previous" pops; a change of a filter,
// the search or the sort empties it), and the pager row under a list.

#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace talvo::admin {

class CursorStack final {
public:
    void reset() { m_cursors.clear(); }
    void push(const QString& cursor) { m_cursors.append(cursor); }
    void pop()
    {
        if (!m_cursors.isEmpty())
            m_cursors.removeLast();
    }
    int depth() const { return static_cast<int>(m_cursors.size()); }
    // The cursor of the page shown; none on the first page.
    std::optional<QString> current() const
    {
        return m_cursors.isEmpty() ? std::nullopt : std::optional<QString>(m_cursors.last());
    }
    int firstRow(int pageSize) const { return depth() * pageSize + 1; }

private:
    QStringList m_cursors;
};

// "{from}–{to} of {total}" for a list that knows its total, numbers in the locale's format.
QString pageRangeText(int from, int to, qint64 total);

// The range text on the left (monospace), "Previous" and "Next" on the right.
class Pager final : public QWidget {
    Q_OBJECT
public:
    explicit Pager(QWidget* parent = nullptr);

    void setRange(const QString& text);
    // Both buttons are disabled while a page loads.
    void setState(bool hasPrevious, bool hasNext, bool loading);
    QPushButton* previousButton() const { return m_previous; }
    QPushButton* nextButton() const { return m_next; }
    QString rangeText() const;

signals:
    void previousRequested();
    void nextRequested();

private:
    QLabel* m_range;
    QPushButton* m_previous;
    QPushButton* m_next;
};

} // namespace talvo::admin
