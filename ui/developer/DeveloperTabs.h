#pragma once
// The developer page's two tabs in their order, their ids and labels, and the tab kept under
// `talvo.developer.tab` as a JSON string (anything but a known id, or nothing, means the
// integration tab).

#include <QString>

#include <array>

namespace talvo::core {
class LocalStore;
}

namespace talvo::developer {

enum class DeveloperTab { Integration, Usage };

inline constexpr std::array<DeveloperTab, 2> kDeveloperTabs{DeveloperTab::Integration, DeveloperTab::Usage};
inline constexpr char kStoredTabKey[] = "talvo.developer.tab";

// "integration" or "usage".
QString tabId(DeveloperTab tab);
QString tabLabelKey(DeveloperTab tab);
DeveloperTab storedTab(const core::LocalStore& store);
// Keeps the tab; a failed write is ignored.
void storeTab(core::LocalStore& store, DeveloperTab tab);

} // namespace talvo::developer
