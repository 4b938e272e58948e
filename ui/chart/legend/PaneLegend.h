#pragma once
// The legend block over one pane: the head row on the price pane, one row per indicator group
// (eye, pane toggle or title, items), or a one-line strip over a collapsed sub-pane. Its rows and
// items are kept by what they show (group, code) and brought up to date in place; widgets are made
// or dropped only when the rows or items themselves change.

#include "ui/chart/legend/LegendLayout.h"
#include "ui/chart/legend/LegendState.h"
#include "ui/widgets/KeptWidgets.h"

#include <QFrame>
#include <QList>

#include <map>

class QLabel;
class QVBoxLayout;

namespace talvo::legend {

class EyeButton;
class FlatTextButton;
class LegendItem;
class LegendRow;
class OhlcText;

class PaneLegend final : public QFrame {
    Q_OBJECT
public:
    PaneLegend(const drawing::PaneBox& box, const LegendState& state, QWidget* parent = nullptr);

    // The rows of `box` under `state`: texts, colours, looks and the set of items follow it.
    void sync(const drawing::PaneBox& box, const LegendState& state);
    const drawing::PaneBox& box() const { return m_box; }
    // The number of rows, for placement (a strip counts as one).
    int rows() const { return m_rows; }
    // Values, marks, the head and the focus highlight again, after a hover or a store change.
    void refresh(const LegendState& state, qint64 nowMs);

    const QList<LegendItem*>& items() const { return m_items; }
    FlatTextButton* paneToggle() const { return m_toggle; }
    FlatTextButton* roomButton() const { return m_room; }
    const QList<EyeButton*>& eyes() const { return m_eyes; }

signals:
    void paneToggled(const talvo::drawing::PaneBox& box);
    void roomClicked();
    void groupVisibilityWanted(const QStringList& codes, bool visible);
    void codePointed(const QString& code);
    void codeLeft(const QString& code);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    LegendRow* takeRow(const QString& key);
    QWidget* headRow();
    QWidget* stripRow(const std::vector<LegendGroup>& groups, const LegendState& state, bool sampleLines,
                      bool carriesRoom);
    QWidget* groupRow(const LegendGroup& group, const LegendState& state, bool firstGroup, bool sampleLines,
                      bool carriesRoom);
    QWidget* roomRow(const LegendState& state);
    QWidget* forwardRow(const LegendState& state);
    FlatTextButton* roomButton(LegendRow* row, const QString& rowKey, const LegendState& state);
    FlatTextButton* paneToggleButton(LegendRow* row, const QString& rowKey, const LegendGroup& group,
                                     const LegendState& state, bool firstGroup);
    LegendItem* item(LegendRow* row, const QString& rowKey, const indicators::ChartIndicator& indicator, bool markItem,
                     bool sample);
    // True when a text or its visibility changed.
    bool refreshHead(const LegendState& state);

    drawing::PaneBox m_box;
    LegendColours m_colours;
    int m_rows = 0;
    QVBoxLayout* m_layout = nullptr;
    widgets::KeptWidgets m_kept;
    bool m_rowsChanged = true;    // parts or their texts changed since the last refresh measured them
    QList<QWidget*> m_rowWidgets; // in the order laid out
    // Each group's codes in this pane, for its eye.
    std::map<indicators::IndicatorGroup, QStringList> m_groupCodes;
    QList<LegendItem*> m_items;
    QList<EyeButton*> m_eyes;
    FlatTextButton* m_toggle = nullptr;
    FlatTextButton* m_room = nullptr;
    QLabel* m_symbol = nullptr;
    QLabel* m_frame = nullptr;
    QLabel* m_exchange = nullptr;
    OhlcText* m_ohlc = nullptr;
    QLabel* m_forward = nullptr;
};

// The group's title: on the price pane its name and code, elsewhere the group label.
QString groupTitle(indicators::IndicatorGroup group, bool pricePane);
// A pane's label for the toggle's title; the id when the pane list has none.
QString paneLabel(const QString& paneId, const QList<indicators::PaneSpec>& panes);

} // namespace talvo::legend
