#pragma once
// The chart-settings tab: per time frame the general settings' state and what they change, the
// instruments' own settings under it, a reset per row and "Reset all" after a confirmation, all
// over the signed-in user's chart settings store.

#include "ui/market/Instrument.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;

namespace talvo::frame {
struct FrameServices;
}
namespace talvo::indicators {
class ChartSettingsStore;
class UserStores;
} // namespace talvo::indicators
namespace talvo::net {
class AbortController;
}
namespace talvo::widgets {
class ConfirmDialog;
class PageState;
} // namespace talvo::widgets

namespace talvo::account {

class ChartSettingsTab final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSkeletonLines = 4;

    ChartSettingsTab(frame::FrameServices& services, indicators::UserStores& stores, QWidget* parent = nullptr);
    ~ChartSettingsTab() override;

    // Loads the store, with the catalog and instruments alongside.
    void load();
    void resetRow(int tfIndex, const QString& instrument);
    widgets::ConfirmDialog* askToResetAll();

    widgets::PageState* state() const { return m_state; }
    QPushButton* resetAllButton() const { return m_resetAll; }
    // The row's reset button ("Reset" or "Back to general"), or none.
    QPushButton* resetButton(int tfIndex, const QString& instrument = {}) const;
    // The settings text of a row, or empty.
    QString settingsText(int tfIndex, const QString& instrument = {}) const;

private:
    void render();
    void fetchCatalog();
    void setResetting(bool busy);
    QString symbolOf(const QString& canonical) const;

    frame::FrameServices& m_services;
    indicators::UserStores& m_stores;
    QPointer<indicators::ChartSettingsStore> m_store;
    widgets::PageState* m_state;
    QWidget* m_table;
    QGridLayout* m_grid;
    QPushButton* m_resetAll;
    QLabel* m_none;
    std::optional<std::vector<market::IndicatorDefinition>> m_catalog;
    std::vector<market::Instrument> m_instruments;
    std::unique_ptr<net::AbortController> m_fetches;
    bool m_resetting = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::account
