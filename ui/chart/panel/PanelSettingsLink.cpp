/*
 * Keeps an IndicatorPanel and a ChartSettingsStore in step for one time frame and instrument.
 * Store changes and target changes run pull, which loads that target's settings and state into the
 * panel. The panel's edits and requests become store updates, separations or resets. Every store
 * use checks m_store first.
 */
#include "ui/chart/panel/PanelSettingsLink.h"

#include "ui/chart/panel/IndicatorPanel.h"
#include "ui/indicators/ChartSettingsStore.h"
#include "ui/net/HttpStatus.h"

namespace talvo::panel {

namespace {

bool isVersionConflict(const net::RequestError& error)
{
    return error.kind == net::RequestError::Kind::Api && error.api.status == net::http::kConflict &&
           error.api.code == QStringLiteral("version_conflict");
}

} // namespace

PanelSettingsLink::PanelSettingsLink(IndicatorPanel& panel, indicators::ChartSettingsStore& store, QObject* parent)
    : QObject(parent)
    , m_panel(panel)
    , m_store(&store)
{
    connect(&store, &indicators::ChartSettingsStore::changed, this, &PanelSettingsLink::pull);
    connect(&panel, &IndicatorPanel::settingsChanged, this, [this](const indicators::ChartSettings& next) {
        // The updater ignores the stored value and replaces it with the panel's settings.
        if (m_store)
            m_store->update(m_tf, m_instrument, [next](const indicators::ChartSettings&) { return next; });
    });
    connect(&panel, &IndicatorPanel::separateRequested, this, [this](bool separate) {
        // Without an instrument there is nothing to separate or reset, so the request is dropped.
        if (!m_store || m_instrument.isEmpty())
            return;
        if (separate)
            m_store->separate(m_tf, m_instrument);
        else
            reset(m_instrument);
        pull();
    });
    connect(&panel, &IndicatorPanel::backToGeneralRequested, this, [this] {
        if (!m_instrument.isEmpty())
            reset(m_instrument);
    });
    connect(&panel, &IndicatorPanel::resetSettingsRequested, this, [this] { reset({}); });
    pull();
}

void PanelSettingsLink::setTarget(market::TimeFrame tf, const std::optional<QString>& instrument)
{
    m_tf = tf;
    // A missing instrument becomes an empty string, which the handlers and pull read as no
    // instrument.
    m_instrument = instrument.value_or(QString());
    pull();
}

void PanelSettingsLink::reset(const QString& instrument)
{
    if (!m_store)
        return;
    // The reset answers later through the callback, and the QPointer drops the answer if the link
    // is gone by then. Version conflicts are not reported as resetFailed.
    QPointer<PanelSettingsLink> self(this);
    m_store->reset(m_tf, instrument, [self](const std::optional<net::RequestError>& error) {
        if (self && error && !isVersionConflict(*error))
            emit self->resetFailed(*error);
    });
}

void PanelSettingsLink::pull()
{
    if (!m_store)
        return;
    m_panel.setTimeFrame(m_tf);
    m_panel.setSettings(m_store->get(m_tf, m_instrument));
    SettingsState state;
    state.instrumentHasOwn = !m_instrument.isEmpty() && m_store->entry(m_tf, m_instrument).has_value();
    state.timeFrameHasOwn = m_store->entry(m_tf).has_value();
    state.failed = m_store->failed();
    state.conflict = m_store->conflicted();
    m_panel.setSettingsState(state);
}

} // namespace talvo::panel
