#pragma once
// The panel's predictions section: show future, the future's width, the fan depth and the
// forward-line block (master switch, draw-at choice and note, or the locked box).

#include "ui/chart/panel/PanelModel.h"

#include <QWidget>

class QLabel;

namespace talvo::widgets {
class LockedBox;
class SegmentedControl;
} // namespace talvo::widgets

namespace talvo::panel {

class SliderRow;
class SwitchRow;

class PredictionsSection final : public QWidget {
    Q_OBJECT
public:
    PredictionsSection(PanelEditor& editor, QWidget* parent);

    void refresh(const PanelModel& model);
    SwitchRow* showFuture() const { return m_showFuture; }
    widgets::SegmentedControl* futureBand() const { return m_futureBand; }
    SliderRow* fan() const { return m_fan; }
    SwitchRow* forwardLines() const { return m_forwardLines; }
    widgets::SegmentedControl* drawAt() const { return m_drawAt; }

private:
    PanelEditor& m_editor;
    SwitchRow* m_showFuture;
    QLabel* m_futureBandLabel;
    widgets::SegmentedControl* m_futureBand;
    SliderRow* m_fan;
    SwitchRow* m_forwardLines;
    QWidget* m_drawAtBlock;
    widgets::SegmentedControl* m_drawAt;
    QLabel* m_note;
    widgets::LockedBox* m_locked;
};

} // namespace talvo::panel
