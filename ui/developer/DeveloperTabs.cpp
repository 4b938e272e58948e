/*
 * Maps the two developer tabs to their ids and catalogue label keys, and reads or writes the kept
 * tab as a JSON string in the local store.
 */
#include "ui/developer/DeveloperTabs.h"

#include "ui/core/LocalStore.h"

#include <QJsonValue>

namespace talvo::developer {

QString tabId(DeveloperTab tab)
{
    return tab == DeveloperTab::Usage ? QStringLiteral("usage") : QStringLiteral("integration");
}

QString tabLabelKey(DeveloperTab tab)
{
    return tab == DeveloperTab::Usage ? QStringLiteral("apiPage.tabUsage") : QStringLiteral("apiPage.tabIntegration");
}

DeveloperTab storedTab(const core::LocalStore& store)
{
    const QString stored = store.json(QString::fromLatin1(kStoredTabKey)).toString();
    // A missing key or a non-string value gives an empty string, which is not "usage" and so falls
    // through to Integration.
    return stored == tabId(DeveloperTab::Usage) ? DeveloperTab::Usage : DeveloperTab::Integration;
}

void storeTab(core::LocalStore& store, DeveloperTab tab)
{
    store.setJson(QString::fromLatin1(kStoredTabKey), tabId(tab));
}

} // namespace talvo::developer
