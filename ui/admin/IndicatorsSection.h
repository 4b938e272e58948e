#pragma once
// The console's indicator definitions (GET /admin/indicators, with GET /admin/instruments for the
// catch-up bars and the space estimates): the list of versions by code with the catch-up rows of
// one version open at a time, activation of a draft that has caught up everywhere, recomputation
// of an active version as a new draft, and the new version and new indicator dialogs. Nothing
// refreshes on a timer; "Refresh" reloads.

#include "ui/admin/IndicatorDefinitions.h"

#include <QWidget>

#include <memory>

class QPushButton;

namespace talvo::frame {
struct FrameServices;
}
namespace talvo::net {
class ResourceLoader;
}
namespace talvo::widgets {
class ConfirmDialog;
class PageState;
} // namespace talvo::widgets

namespace talvo::admin {

class FormDialog;
class IndicatorTable;

class IndicatorsSection final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSkeletonLines = 5;
    static constexpr int kConflictStatus = 409;

    explicit IndicatorsSection(frame::FrameServices& services, QWidget* parent = nullptr);
    ~IndicatorsSection() override;

    // Opens the catch-up rows of a version, or closes them when they are open.
    void toggleCatchUp(const QString& id);
    void activate(const QString& id);
    widgets::ConfirmDialog* askToRecompute(const QString& id);
    FormDialog* openNewVersion(const QString& id);
    FormDialog* openNewIndicator();

    QString openVersionId() const { return m_openId; }
    const std::vector<DefinitionVersion>& versions() const { return m_versions; }
    widgets::PageState* state() const { return m_state; }
    net::ResourceLoader* loader() const { return m_loader; }
    QPushButton* newIndicatorButton() const { return m_newIndicator; }
    QPushButton* refreshButton() const { return m_refresh; }
    IndicatorTable* table() const { return m_table; }

private:
    void render();
    void restyle();
    void dress(QWidget* dialog);
    const DefinitionVersion* find(const QString& id) const;
    IndicatorInstruments instruments() const;
    qint64 nowMs() const;

    frame::FrameServices& m_services;
    net::ResourceLoader* m_loader;
    net::ResourceLoader* m_instrumentLoader;
    widgets::PageState* m_state;
    QPushButton* m_newIndicator;
    QPushButton* m_refresh;
    IndicatorTable* m_table = nullptr;
    std::vector<DefinitionVersion> m_versions; // list order
    QString m_openId;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::admin
