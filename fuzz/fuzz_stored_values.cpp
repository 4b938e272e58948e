// Values read back from the user's settings file, which anything may have edited or cut short:
// the same stored text under every key the program reads at start (the chosen server, the
// language, the settings and colour caches, the saved chart views, the chart page's preferences,
// the last instrument and time frame).

#include "fuzz/FuzzInput.h"
#include "ui/chart/panel/ChartPrefs.h"
#include "ui/core/AppEvents.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/drawing/view/SavedChartViews.h"
#include "ui/i18n/Localisation.h"
#include "ui/indicators/ChartSettingsStore.h"
#include "ui/indicators/ColourStores.h"
#include "ui/net/Endpoint.h"
#include "ui/net/RateLimitGate.h"
#include "ui/net/ServiceClient.h"

using namespace talvo;

namespace {

// Nothing is sent while the stores read their caches; a request would simply never be answered.
class SilentTransport final : public net::HttpTransport {
public:
    void send(const net::HttpRequest&, const net::AbortSignal&, std::function<void(net::HttpResult)>) override {}
};

const QString kUserId = QStringLiteral("7");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString stored = QString::fromUtf8(fuzz::bytesOf(data, size));
    core::MemoryLocalStore store;
    for (const QString& key :
         {QString::fromLatin1(net::kStoredHostKey), i18n::kStoredLocaleKey, QStringLiteral("talvo.chart.settings.7"),
          QStringLiteral("talvo.colors.7"), QStringLiteral("talvo.themeColors.7"), view::kChartViewsKey,
          panel::kChartPrefsKey, QStringLiteral("talvo.chart.instrument"), QStringLiteral("talvo.chart.tf")})
        store.setText(key, stored);

    net::storedAllowedHost(store, {QStringLiteral("https://talvo.app")});
    i18n::restoreLocale(store);
    market::timeFrameOr(store.json(QStringLiteral("talvo.chart.tf")).toString(), market::TimeFrame::M15);

    core::ManualTimers timers;
    core::AppEvents events;
    net::RateLimitGate gate(timers);
    SilentTransport transport;
    net::ServiceClient client(net::ServiceClientDeps{transport, timers, store, events, gate, net::BuildKind::Desktop,
                                                     QStringLiteral("https://talvo.app/api/v1")});
    indicators::ChartSettingsStore settings(client, timers, store, kUserId);
    for (const market::TimeFrame tf : market::kTimeFrames)
        settings.get(tf, QStringLiteral("BINANCE:BTCUSDT"));
    indicators::ColourStore colours(client, timers, store, kUserId);
    indicators::ThemeColoursStore themeColours(client, timers, store, kUserId);

    const view::SavedChartViews views(store);
    for (const market::TimeFrame tf : market::kTimeFrames)
        views.viewOrDefault(tf);
    views.savedTimeFrames();
    panel::chartPrefsFromJson(store.json(panel::kChartPrefsKey), 1440);
    return 0;
}
