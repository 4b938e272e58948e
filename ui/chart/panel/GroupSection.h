#pragma once
// One indicator group in the panel: a header that opens or closes it (with the count of its
// visible indicators), a switch for the whole group, its rows while open, and the Momentum
// FRACTAL curve switch. Rows are kept by code.

#include "ui/chart/panel/PanelModel.h"
#include "ui/widgets/KeptWidgets.h"

#include <QAbstractButton>
#include <QWidget>

class QVBoxLayout;

namespace talvo::widgets {
class Switch;
}

namespace talvo::panel {

class ArrowNavigation;
class IndicatorRow;
class SwitchRow;

// The header button: open mark, name and code, and "visible/all" on the right. Left closes the
// group, Right opens it.
class GroupHeader final : public QAbstractButton {
    Q_OBJECT
public:
    GroupHeader(indicators::IndicatorGroup group, QWidget* parent);

    void show(bool open, int visibleCount, int count);
    bool isOpen() const { return m_open; }
    QSize sizeHint() const override;

signals:
    void openWanted(bool open);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    indicators::IndicatorGroup m_group;
    bool m_open = false;
    QString m_count;
};

class GroupSection final : public QWidget {
    Q_OBJECT
public:
    GroupSection(indicators::IndicatorGroup group, PanelEditor& editor, ArrowNavigation& navigation, QWidget* parent);

    // One row per member of the group, in the model's order, each showing its indicator as it is
    // now; true when a row or a row's forward controls were made or dropped.
    bool syncRows(const PanelModel& model);
    void refresh(const PanelModel& model);
    indicators::IndicatorGroup group() const { return m_group; }
    GroupHeader* header() const { return m_header; }
    widgets::Switch* groupSwitch() const { return m_switch; }
    const QList<IndicatorRow*>& rows() const { return m_rows; }

private:
    indicators::IndicatorGroup m_group;
    QString m_groupId;
    PanelEditor& m_editor;
    ArrowNavigation& m_navigation;
    GroupHeader* m_header;
    widgets::Switch* m_switch;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    QList<IndicatorRow*> m_rows;
    widgets::KeptWidgets m_keptRows;
    SwitchRow* m_curve = nullptr;
};

} // namespace talvo::panel
