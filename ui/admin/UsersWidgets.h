#pragma once
// Small pieces the users section, the user's detail and their dialogs share: badges and table
// cells in the console's look, a selector whose choices follow the locale, a table grid with its
// column heads, and the confirmation that runs one service call (busy while it runs, a toast and
// a reload on success, an error toast and the dialog kept on failure).

#include "ui/widgets/ConfirmDialog.h"
#include "ui/widgets/LiveText.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QComboBox;
class QGridLayout;
class QLabel;
class QWidget;

namespace talvo::frame {
struct FrameServices;
}
namespace talvo::net {
struct RequestResult;
}

namespace talvo::admin {

// A badge; `tone` "good", "warn" or "bad" colours it.
QLabel* makeBadgeLabel(const QString& text, QWidget* parent, const QString& tone = {});
// A plain, selectable table cell; `tone` "secondary" or "muted" dims it.
QLabel* makeCell(const QString& text, QWidget* parent, bool mono = false, const QString& tone = {});

struct Choice final {
    QString labelKey; // a catalog key
    QString value;
};
// Fills a selector with catalog choices (their texts follow the locale) and `extra` fixed ones.
void setChoices(QComboBox* combo, const QList<Choice>& choices, const QList<std::pair<QString, QString>>& extra = {});
QString currentChoice(const QComboBox* combo);

// A table: its grid with the console's spacing and a head row of catalog keys (empty: no head).
QGridLayout* makeTableGrid(QWidget* table, const QStringList& headKeys);
// Holds a wide table: the card keeps the window's width and the table scrolls sideways when the
// window is narrower than the table.
QWidget* sidewaysScroll(QWidget* table);
// Adds the rule that stands between two rows; returns the row after it.
int addRowRule(QGridLayout* grid, int row, int columns);

// What a confirmed call reports: nothing on success, else the result to show.
using CallRunner = std::function<void(std::function<void(const net::RequestResult&)> done)>;

struct ConfirmedCall final {
    QString objectName;
    widgets::TextSource title;
    widgets::TextSource text;
    widgets::TextSource confirmLabel;
    widgets::ButtonVariant variant = widgets::ButtonVariant::Danger;
    CallRunner run;
    // The toast after success; empty for none.
    std::function<QString(const net::RequestResult&)> success;
    std::function<void()> after; // the reload
};
// Opens the confirmation; the dialog deletes itself when it closes.
widgets::ConfirmDialog* askAndRun(frame::FrameServices& services, QWidget* host, ConfirmedCall call);

} // namespace talvo::admin
