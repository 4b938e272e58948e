#pragma once
// The panel's display section: the oscillator layout, the display switches, the instrument's
// separate settings with back-to-general and reset, the store's warnings, and the view reset.

#include "ui/chart/panel/PanelModel.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace talvo::panel {

class SwitchRow;

class DisplaySection final : public QWidget {
    Q_OBJECT
public:
    DisplaySection(PanelEditor& editor, QWidget* parent);

    void refresh(const PanelModel& model);
    QComboBox* oscLayout() const { return m_oscLayout; }
    SwitchRow* separate() const { return m_separate; }

private:
    SwitchRow* addSwitch(const QString& labelKey, const QString& objectName,
                         void (*apply)(indicators::ChartSettings&, bool));

    PanelEditor& m_editor;
    QWidget* m_indicatorBlock;
    QComboBox* m_oscLayout;
    QList<QPair<SwitchRow*, bool (*)(const indicators::ChartSettings&)>> m_switches;
    QWidget* m_instrumentBlock;
    SwitchRow* m_separate;
    QLabel* m_settingsText;
    QPushButton* m_backToGeneral;
    QPushButton* m_resetSettings;
    QLabel* m_unsaved;
    QLabel* m_conflict;
    QLabel* m_viewText;
};

} // namespace talvo::panel
