#pragma once
// The indicator panel beside the chart: the indicator groups with their switches and rows, the
// prediction, display and heatmap settings and the forward-line controls. It shows what the page
// gives it and reports every edit; group openness and the panel preference go to the ChartPrefs.
// Groups and rows are kept by group and code and follow every input in place.

#include "ui/chart/panel/PanelModel.h"
#include "ui/widgets/KeptWidgets.h"

#include <QFrame>
#include <QList>

class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace talvo::widgets {
class LockedBox;
}

namespace talvo::panel {

class ArrowNavigation;
class DisplaySection;
class GroupSection;
class HeatmapSection;
class PredictionsSection;

class IndicatorPanel final : public QFrame {
    Q_OBJECT
public:
    explicit IndicatorPanel(ChartPrefsStore& prefs, QWidget* parent = nullptr);
    ~IndicatorPanel() override;

    // Inputs from the page.
    void setIndicators(const QList<indicators::ChartIndicator>& indicators);
    void setSettings(const indicators::ChartSettings& settings);
    void setTimeFrame(market::TimeFrame tf);
    void setContext(const PanelContext& context);
    void setSettingsState(const SettingsState& state);
    void setLastValues(const QHash<QString, double>& lastValues);
    void setForwardErrors(const QHash<QString, std::vector<indicators::LeadError>>& errors);
    void setMagnifierCode(const std::optional<QString>& code);
    // The resolved focus: the matching row is highlighted.
    void setFocusedCode(const std::optional<QString>& code);

    const PanelModel& model() const { return m_editor->model(); }
    QSet<QString> visibleCodes() const { return model().visibleCodes(); }
    const QList<GroupSection*>& groups() const { return m_groups; }
    PredictionsSection* predictions() const { return m_predictions; }
    DisplaySection* display() const { return m_display; }
    HeatmapSection* heatmap() const { return m_heatmap; }
    QToolButton* collapseButton() const { return m_collapse; }

signals:
    // The settings of the open time frame and instrument after an edit (merge them into the store).
    void settingsChanged(const talvo::indicators::ChartSettings& settings);
    // Indicators were shown or hidden from the panel.
    void visibilityChanged(const QStringList& codes, bool visible);
    // The visible set changed (by an edit or by new inputs): the loader's codes and the chart follow.
    void visibleCodesChanged(const QSet<QString>& codes);
    // Sent before settingsChanged: carry out the pending view save, then re-place the view.
    void futureBandChanged(talvo::indicators::FutureBand band);
    // Open the magnifier on `code`, or close it when it shows that code.
    void magnifierRequested(const QString& code);
    // Pointing (or keyboard focus) entered or left a row.
    void codePointed(const QString& code);
    void codeLeft(const QString& code);
    // On: create the instrument's settings as a copy; off: delete them.
    void separateRequested(bool separate);
    void backToGeneralRequested();
    void resetSettingsRequested();
    void resetViewRequested();
    void comparePlansRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The groups and rows the model lists, made or dropped only where that list changed.
    void syncGroups();
    // Tab follows the order the rows are shown in.
    void orderTabStops();
    void refresh();
    // Sets the active theme's rules; false when they were set already.
    bool restyle();

    std::unique_ptr<PanelEditor> m_editor;
    ArrowNavigation* m_navigation;
    QToolButton* m_collapse;
    QScrollArea* m_scroll;
    QWidget* m_groupsHost;
    QVBoxLayout* m_groupsLayout;
    widgets::LockedBox* m_locked;
    QList<GroupSection*> m_groups;
    widgets::KeptWidgets m_keptGroups;
    PredictionsSection* m_predictions;
    DisplaySection* m_display;
    HeatmapSection* m_heatmap;
};

} // namespace talvo::panel
