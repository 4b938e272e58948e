#pragma once
// Drives the chart controller from the chart page's inputs: the catalog, the chart settings of the
// open time frame, the colour scheme, the theme, the plan's forward access and the data. Each
// input is kept; the controller gets only what a change affects. The loader's codes and the
// user's forward wants are read back from here.

#include "ui/core/Timers.h"
#include "ui/drawing/ChartController.h"
#include "ui/indicators/ChartSettings.h"
#include "ui/indicators/ColourSchemes.h"
#include "ui/indicators/ForwardPrefs.h"
#include "ui/market/IndicatorFetch.h"
#include "ui/market/Instrument.h"
#include "ui/market/TimeFrame.h"
#include "ui/widgets/DesignTokens.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

namespace talvo::chart {

struct ColourInputs final {
    indicators::ColourSettings user;
    std::optional<indicators::ThemeColoursEntry> darkDefaults;
    std::optional<indicators::ThemeColoursEntry> lightDefaults;
    bool operator==(const ColourInputs&) const = default;
};

class ChartDriver final : public QObject {
    Q_OBJECT
public:
    // The controller lives in `host` (a child of it); the host must outlive the driver's use of it.
    ChartDriver(QWidget* host, core::Timers& timers, drawing::ChartCallbacks callbacks, QObject* parent = nullptr);
    ~ChartDriver() override;

    void setCatalog(std::vector<market::IndicatorDefinition> catalog);
    void setSettings(const indicators::ChartSettings& settings);
    void setTimeFrame(market::TimeFrame tf);
    // A chart opened on another instrument or time frame: both taken in, composed once.
    void setFrame(market::TimeFrame tf, int priceDecimals);
    void setColours(const ColourInputs& colours);
    void setTheme(widgets::ThemeName theme);
    void setForwardAccess(const indicators::ForwardAccess& access);
    // Pane labels are texts of the current language.
    void languageChanged();
    // The store stays the caller's; call again after every change of it, with what changed (another
    // store than the last one is always set whole).
    void setStore(const market::ChartStore* store, const market::StoreChange& change = wholeChange());
    static market::StoreChange wholeChange()
    {
        market::StoreChange change;
        change.whole = true;
        return change;
    }
    void setForming(const std::optional<market::FormingBar>& forming);
    void setSceneMarks(const drawing::SceneMarks& marks);
    void setFocus(const std::optional<QString>& code);
    // The page's own pane requests; the collapsed panes come from the settings.
    void setPaneRequests(const QStringList& pinned, bool force);

    drawing::ChartController& controller() { return *m_controller; }
    const QList<indicators::ChartIndicator>& indicators() const { return m_indicators; }
    const drawing::ChartComposition& composition() const { return m_composition; }
    const QSet<QString>& visibleCodes() const { return m_visible; }
    const indicators::ChartSettings& settings() const { return m_settings; }
    market::TimeFrame timeFrame() const { return m_tf; }
    widgets::ThemeName theme() const { return m_theme; }
    const indicators::ForwardAccess& forwardAccess() const { return m_access; }
    drawing::PaneAsk paneAsk() const;
    // What the loader loads and which forward lines it asks for.
    std::vector<market::LoaderCode> loaderCodes() const;
    const market::ForwardWants& forwardWants() const { return m_wants; }
    QList<QColor> heatStops() const;

signals:
    // The indicators, the visible set or the forward wants changed: the loader follows.
    void loadWantsChanged();

private:
    void recompose();
    void applyTheme();
    bool applyForward(); // whether the wants changed
    void applyStore();
    indicators::Palette palette() const;
    const indicators::ThemeRecord& themeRecord() const;

    QPointer<drawing::ChartController> m_controller;
    std::vector<market::IndicatorDefinition> m_catalog;
    indicators::ChartSettings m_settings;
    market::TimeFrame m_tf = market::TimeFrame::M15;
    int m_priceDecimals = 2;
    ColourInputs m_colours;
    widgets::ThemeName m_theme = widgets::ThemeName::Dark;
    indicators::ForwardAccess m_access;
    QStringList m_pinned;
    bool m_force = false;
    const market::ChartStore* m_store = nullptr;

    QList<indicators::ChartIndicator> m_indicators;
    drawing::ChartComposition m_composition;
    QSet<QString> m_visible;
    market::ForwardWants m_wants;
    QString m_themeKey;
};

} // namespace talvo::chart
