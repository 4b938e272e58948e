#pragma once
// The colours tab: per theme the colour scheme (Next, Classic or Custom), for Custom its base and
// a restart from a scheme, the save state, and the colour sheet; over the signed-in user's colour
// store, with the administrators' theme colours and the catalog alongside.

#include "ui/indicators/ColourSchemes.h"
#include "ui/market/Instrument.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace talvo::frame {
struct FrameServices;
}
namespace talvo::indicators {
class ColourStore;
class ThemeColoursStore;
class UserStores;
} // namespace talvo::indicators
namespace talvo::net {
class AbortController;
}
namespace talvo::widgets {
class ConfirmDialog;
class PageState;
class SegmentedControl;
} // namespace talvo::widgets

namespace talvo::account {

class ColourSheet;

class ColoursTab final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSkeletonLines = 6;

    ColoursTab(frame::FrameServices& services, indicators::UserStores& stores, QWidget* parent = nullptr);
    ~ColoursTab() override;

    // Loads the colours (and the theme colours and catalog alongside).
    void load();
    void showTheme(bool dark);
    void chooseScheme(const QString& scheme);
    // Asks before Custom starts again from `base`.
    widgets::ConfirmDialog* askToRestart(indicators::Scheme base);

    bool dark() const { return m_dark; }
    // The resolution inputs of the theme shown.
    indicators::Palette palette() const;
    widgets::PageState* state() const { return m_state; }
    ColourSheet* sheet() const { return m_sheet; }
    widgets::SegmentedControl* schemeControl() const { return m_scheme; }
    widgets::SegmentedControl* themeControl() const { return m_theme; }
    widgets::SegmentedControl* baseControl() const { return m_base; }
    QPushButton* resetBaseButton() const { return m_resetBase; }
    QLabel* saveState() const { return m_saveState; }
    QLabel* schemeHint() const { return m_schemeHint; }

private:
    void follow();
    void fetchCatalog();
    void render();

    frame::FrameServices& m_services;
    indicators::UserStores& m_stores;
    QPointer<indicators::ColourStore> m_store;
    QPointer<indicators::ThemeColoursStore> m_themeColours;
    bool m_dark = true;
    std::optional<std::vector<market::IndicatorDefinition>> m_catalog;
    int m_catalogGeneration = 0; // the sheet is rebuilt only when the catalog changed
    int m_sheetGeneration = -1;
    std::unique_ptr<net::AbortController> m_fetch;
    widgets::PageState* m_state;
    widgets::SegmentedControl* m_theme;
    widgets::SegmentedControl* m_scheme;
    QLabel* m_schemeHint;
    QLabel* m_locked;
    QWidget* m_customRow;
    widgets::SegmentedControl* m_base;
    QPushButton* m_resetBase;
    QLabel* m_saveState;
    ColourSheet* m_sheet;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::account
