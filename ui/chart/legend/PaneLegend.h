#pragma once
// The legend block over one pane: the head row on the price pane, one row per indicator group
// (eye, pane toggle or title, items), or a one-line strip over a collapsed sub-pane.

#include "ui/chart/legend/LegendLayout.h"
#include "ui/chart/legend/LegendState.h"

#include <QFrame>
#include <QList>

class QLabel;
class QVBoxLayout;

namespace talvo::legend {

class EyeButton;
class FlatTextButton;
class LegendItem;

class PaneLegend final : public QFrame {
    Q_OBJECT
public:
    PaneLegend(const drawing::PaneBox& box, const LegendState& state, QWidget* parent = nullptr);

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
    void build(const LegendState& state);
    QWidget* headRow();
    QWidget* groupRow(const LegendGroup& group, const LegendState& state, bool firstGroup, bool strip, bool sampleLines,
                      bool carriesRoom);
    void addRoomButton(QLayout* row, const LegendState& state);
    FlatTextButton* paneToggleButton(const LegendGroup& group, const LegendState& state, bool firstGroup);
    QWidget* forwardRow(const LegendState& state);
    void refreshHead(const LegendState& state);

    drawing::PaneBox m_box;
    LegendColours m_colours;
    int m_rows = 0;
    QVBoxLayout* m_layout = nullptr;
    QList<LegendItem*> m_items;
    QList<EyeButton*> m_eyes;
    FlatTextButton* m_toggle = nullptr;
    FlatTextButton* m_room = nullptr;
    QLabel* m_symbol = nullptr;
    QLabel* m_frame = nullptr;
    QLabel* m_exchange = nullptr;
    QLabel* m_ohlc = nullptr;
    QLabel* m_forward = nullptr;
};

// The group's title: on the price pane its name and code, elsewhere the group label.
QString groupTitle(indicators::IndicatorGroup group, bool pricePane);
// A pane's label for the toggle's title; the id when the pane list has none.
QString paneLabel(const QString& paneId, const QList<indicators::PaneSpec>& panes);

} // namespace talvo::legend
