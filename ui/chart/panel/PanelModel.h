#pragma once
// What the indicator panel shows and the edits it makes: the inputs from the chart page in one
// record, and the editor that turns a click into new chart settings and requests to the page.

#include "ui/chart/panel/ChartPrefs.h"
#include "ui/indicators/ChartIndicator.h"
#include "ui/indicators/ChartSettings.h"
#include "ui/indicators/ForwardErrors.h"
#include "ui/indicators/ForwardPrefs.h"
#include "ui/market/TimeFrame.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace talvo::panel {

// The slower-changing facts the page knows: the plan, the instrument, the view and the heatmap.
struct PanelContext final {
    bool locked = false; // the indicators are not in the plan
    std::optional<QString> planName;
    indicators::ForwardAccess forward;
    bool orderbook = false;            // the plan's `orderbook` feature
    std::optional<QString> instrument; // canonical; none without an instrument
    QString symbol;                    // the instrument's symbol in texts
    bool ownView = false;
    std::optional<double> heatScale; // the HeatmapLoader's `scale`
    bool heatEmpty = false;          // the HeatmapLoader's `empty`
    QList<QColor> heatStops;         // the scheme's heat colours, lowest first
    QString baseAsset;

    friend bool operator==(const PanelContext&, const PanelContext&) = default;
};

// What the settings store says about the open time frame and instrument.
struct SettingsState final {
    bool instrumentHasOwn = false; // the instrument has separate settings on this time frame
    bool timeFrameHasOwn = false;  // the time frame has general settings of its own
    bool failed = false;           // a save failed
    bool conflict = false;         // the service's settings won a conflict

    friend bool operator==(const SettingsState&, const SettingsState&) = default;
};

struct PanelModel final {
    QList<indicators::ChartIndicator> indicators; // catalog order
    indicators::ChartSettings settings;
    market::TimeFrame tf = market::TimeFrame::M15;
    PanelContext context;
    SettingsState settingsState;
    QHash<QString, double> lastValues;                                // the series' `last` by code
    QHash<QString, std::vector<indicators::LeadError>> forwardErrors; // per code, over the error range
    std::optional<QString> magnifierCode;
    std::optional<QString> focusedCode;

    friend bool operator==(const PanelModel&, const PanelModel&) = default;
    bool isVisible(const QString& code) const { return indicators::isVisible(settings, code, tf); }
    QSet<QString> visibleCodes() const;
    QList<indicators::ChartIndicator> ofGroup(indicators::IndicatorGroup group) const;
};

// Texts built from the model, shared by the panel's parts.
QString groupTitle(indicators::IndicatorGroup group);
// The series' last value with the indicator's precision (1 decimal when bounded), "—" when none.
QString panelValueText(const indicators::ChartIndicator& indicator, std::optional<double> value);
// A number with the indicator's precision, as the panel writes it.
QString indicatorNumber(const indicators::ChartIndicator& indicator, double value);

// Applies the panel's edits to the model's settings and tells the page what happened.
class PanelEditor final : public QObject {
    Q_OBJECT
public:
    PanelEditor(ChartPrefsStore& prefs, QObject* parent = nullptr);

    const PanelModel& model() const { return m_model; }
    ChartPrefsStore& prefs() const { return m_prefs; }
    // Replaces part of the model from outside (the page's inputs); announces the model when it
    // changed, and the visible set when that changed.
    void updateModel(const std::function<void(PanelModel&)>& change);

    void setCodesVisible(const QStringList& codes, bool visible);
    void toggleCode(const QString& code);
    void changeSettings(const std::function<void(indicators::ChartSettings&)>& change);
    void setFutureBand(indicators::FutureBand band);
    void toggleGroupOpen(const QString& groupId);

signals:
    // Something the panel shows changed.
    void modelChanged();
    // The new settings of the open time frame and instrument after an edit of the panel.
    void settingsChanged(const talvo::indicators::ChartSettings& settings);
    void visibilityChanged(const QStringList& codes, bool visible);
    void visibleCodesChanged(const QSet<QString>& codes);
    // Sent before settingsChanged, so the page can carry out its pending view save first.
    void futureBandChanged(talvo::indicators::FutureBand band);
    void magnifierRequested(const QString& code);
    void codePointed(const QString& code);
    void codeLeft(const QString& code);
    void separateRequested(bool separate);
    void backToGeneralRequested();
    void resetSettingsRequested();
    void resetViewRequested();
    void comparePlansRequested();

private:
    void publish(const indicators::ChartSettings& next);

    ChartPrefsStore& m_prefs;
    PanelModel m_model;
};

} // namespace talvo::panel
