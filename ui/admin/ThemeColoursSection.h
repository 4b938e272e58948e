#pragma once
// The administrators' theme-colour editor: per theme the default colours that Next shows to
// everyone, edited on the colour sheet as unsaved edits (kept across visits), saved with the
// version they started from (PUT /admin/theme-colors/{theme}) or reset to the built-in colours
// (DELETE); a newer entry of another administrator is adopted and said so.

#include "ui/indicators/ColourSchemes.h"
#include "ui/market/Instrument.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace talvo::account {
class ColourSheet;
}
namespace talvo::frame {
struct FrameServices;
}
namespace talvo::indicators {
class ThemeColoursStore;
class UserStores;
} // namespace talvo::indicators
namespace talvo::net {
class AbortController;
struct RequestResult;
} // namespace talvo::net
namespace talvo::widgets {
class ConfirmDialog;
class PageState;
class SegmentedControl;
} // namespace talvo::widgets

namespace talvo::admin {

class ThemeColourDrafts;

class ThemeColoursSection final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSkeletonLines = 6;

    ThemeColoursSection(frame::FrameServices& services, indicators::UserStores& stores, ThemeColourDrafts& drafts,
                        QWidget* parent = nullptr);
    ~ThemeColoursSection() override;

    void showTheme(bool dark);
    bool dark() const { return m_dark; }
    void save();
    void discard();
    widgets::ConfirmDialog* askToReset();
    // The built-in resolution inputs of the theme shown (no theme colours).
    indicators::Palette palette() const;

    widgets::PageState* state() const { return m_state; }
    account::ColourSheet* sheet() const { return m_sheet; }
    widgets::SegmentedControl* themeControl() const { return m_theme; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* discardButton() const { return m_discard; }
    QPushButton* resetButton() const { return m_reset; }
    QLabel* statusLine() const { return m_status; }

private:
    void load();
    void fetchCatalog();
    void render();
    void setThemeOptions();
    std::optional<indicators::ThemeColoursEntry> saved(bool dark) const;
    // The entry a save or reset answers against: the draft's start, else the current one.
    std::optional<indicators::ThemeColoursEntry> baseEntry(bool dark) const;
    void finish(bool dark, bool reset, const net::RequestResult& result);

    frame::FrameServices& m_services;
    indicators::UserStores& m_stores;
    ThemeColourDrafts& m_drafts;
    QPointer<indicators::ThemeColoursStore> m_store;
    bool m_dark = true;
    bool m_busy = false;
    std::optional<std::array<bool, 3>> m_optionState; // unsaved dark, unsaved light, busy
    std::optional<std::vector<market::IndicatorDefinition>> m_catalog;
    bool m_catalogFailed = false;
    int m_catalogGeneration = 0;
    int m_sheetGeneration = -1;
    std::unique_ptr<net::AbortController> m_fetch;
    widgets::PageState* m_state;
    widgets::SegmentedControl* m_theme;
    QPushButton* m_save;
    QPushButton* m_discard;
    QPushButton* m_reset;
    QLabel* m_status;
    QLabel* m_unsaved;
    QLabel* m_conflict;
    account::ColourSheet* m_sheet;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::admin
