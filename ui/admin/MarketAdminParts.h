#pragma once
// Small building blocks of the market administration sections (sources, calendars, nodes,
// instruments, gaps): badges, grid tables with a head row and row rules, the list state driven
// by a loader, the two-column form grid of a dialog, and the outcome of a change as a toast.

#include "ui/net/ServiceClient.h"
#include "ui/widgets/LiveText.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>

class QGridLayout;
class QLabel;
class QWidget;

namespace talvo::frame {
struct FrameServices;
}
namespace talvo::net {
class ResourceLoader;
}
namespace talvo::widgets {
class PageState;
class ThemeManager;
} // namespace talvo::widgets

namespace talvo::admin {

// Gives a market section its own style rules (block titles, the selection bar, clickable rows),
// renewed on every theme change.
void applyMarketStyle(QWidget* section, widgets::ThemeManager& theme);

// A table laid out on a grid: the head row of catalog keys, then a rule above every row.
class GridTable final {
public:
    GridTable(const QString& objectName, const QStringList& headKeys);
    QWidget* widget() const { return m_widget; }
    QGridLayout* grid() const { return m_grid; }
    // Starts a row (after its rule) and returns its index.
    int addRow();
    // A plain text cell; `tone` "" for the main colour.
    QLabel* addText(int row, int column, const QString& text, bool mono = false, const QString& tone = {});
    void addWidget(int row, int column, QWidget* widget);
    // The last column stretches unless another one is named.
    void stretchColumn(int column);

private:
    QWidget* m_widget; // the grid over a stretch, so that extra height stays under the rows
    QWidget* m_cells;
    QGridLayout* m_grid;
    int m_columns;
    int m_next = 1;
};

// A list state for `loader`: the skeleton, the error box with "Try again", the empty notice of
// `emptyKey`, else what `table` builds from the data (called on every change and locale change).
widgets::PageState* makeListState(frame::FrameServices& services, net::ResourceLoader& loader, const QString& emptyKey,
                                  std::function<bool(const QJsonValue&)> isEmpty,
                                  std::function<QWidget*(const QJsonValue&)> table, QWidget* parent);

// A two-column form body: each field takes one column or the full width.
class FormGrid final {
public:
    explicit FormGrid(bool twoColumns = true);
    QWidget* widget() const { return m_widget; }
    void add(QWidget* field, bool fullWidth = false);

private:
    QWidget* m_widget;
    QGridLayout* m_grid;
    bool m_twoColumns;
    int m_row = 0;
    int m_column = 0;
};

// The outcome of a change: on success the toast `okText` (when given) and `then`; else an error toast.
void reportChange(frame::FrameServices& services, const net::RequestResult& result, const QString& okText,
                  std::function<void()> then = {});
// The form dialog's answer to a request: nothing on success, else the service's error text.
std::optional<QString> failureOf(const net::RequestResult& result);

} // namespace talvo::admin
