/*
 * Builds the market section widget for a section id by comparing the id against three fixed names.
 */
#include "ui/admin/MarketSections.h"

#include "ui/admin/GapsSection.h"
#include "ui/admin/InstrumentsSection.h"
#include "ui/admin/NodesSection.h"
#include "ui/admin/SourcesSection.h"

namespace talvo::admin {

QWidget* makeMarketSection(frame::FrameServices& services, const QString& section, QWidget* parent)
{
    if (section == u"sources")
        return new SourcesSection(services, parent);
    if (section == u"nodes")
        return new NodesSection(services, parent);
    if (section == u"instruments")
        return new InstrumentsSection(services, parent);
    // Any other id, including an empty one, falls through to the gap log section.
    return new GapsSection(services, parent);
}

} // namespace talvo::admin
