#pragma once
// Cursor paging of the administration lists: the stack of cursors behind the page shown (the
// first page has none; "Next" pushes the answer's cursor, "Previous" pops; a change of a filter,
// the search or the sort empties it), the page requests, and the pager row under a list.

#include "ui/net/RequestOptions.h"

#include <QJsonValue>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace talvo::net {
class ServiceClient;
}
namespace talvo::widgets {
class ErrorBox;
class PageState;
} // namespace talvo::widgets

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

// A list's page requests, one at a time: a newer request makes an older answer moot, and so does
// the list going away. A failure shows in the list's error box while a page is shown, else as the
// list's error state; `loadingChanged` runs when a request starts and when one fails (a page that
// arrives is the caller's to show).
class PageRequests final {
public:
    PageRequests(net::ServiceClient& client, widgets::PageState* state, widgets::ErrorBox* pageError,
                 std::function<void()> loadingChanged);

    void get(const QString& path, net::Query query, std::function<void(const QJsonValue&)> loaded);
    bool loading() const { return m_loading; }
    bool hasPage() const { return m_hasPage; }
    // The next request shows the loading state again, as for a first page.
    void forgetPage() { m_hasPage = false; }

private:
    net::ServiceClient& m_client;
    widgets::PageState* m_state;
    widgets::ErrorBox* m_pageError;
    std::function<void()> m_loadingChanged;
    bool m_loading = false;
    bool m_hasPage = false;
    int m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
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
