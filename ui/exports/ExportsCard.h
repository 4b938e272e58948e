#pragma once
// The data-exports card: the title and intro, the wizard (once the instruments and the indicator
// catalog have been read) and the export list under it; the locked box instead when the plan has
// no exports. Self-contained: a page constructs it with the frame's services and places it.

#include "ui/exports/ExportDownload.h"

#include <QFrame>

#include <optional>

namespace talvo::frame {
struct FrameServices;
}
namespace talvo::net {
class ResourceLoader;
struct CurrentUser;
} // namespace talvo::net
namespace talvo::widgets {
class PageState;
}

namespace talvo::exports {

class ExportList;
class ExportListView;
class ExportWizard;

// What the plan allows, from the signed-in user.
struct ExportAccess final {
    bool exports = false;
    bool orderBook = false;
    std::optional<int> viewDays; // none for administrators and unbounded plans
};
ExportAccess exportAccessOf(const net::CurrentUser& user);

class ExportsCard final : public QFrame {
    Q_OBJECT
public:
    // `choosePath` replaces the frame's save dialog (tests); none uses the frame's.
    explicit ExportsCard(frame::FrameServices& services, QWidget* parent = nullptr, ChoosePath choosePath = {});
    ~ExportsCard() override;

    ExportWizard* wizard() const { return m_wizard; }
    ExportList* list() const { return m_list; }
    ExportListView* listView() const { return m_listView; }
    widgets::PageState* wizardState() const { return m_wizardState; }

private:
    void showWizard();
    void restyle();

    frame::FrameServices& m_services;
    ExportAccess m_access;
    net::ResourceLoader* m_instruments = nullptr;
    net::ResourceLoader* m_catalog = nullptr;
    widgets::PageState* m_wizardState = nullptr;
    ExportWizard* m_wizard = nullptr;
    ExportList* m_list = nullptr;
    ExportListView* m_listView = nullptr;
};

} // namespace talvo::exports
