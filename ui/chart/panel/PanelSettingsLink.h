#pragma once
// Keeps an indicator panel and the user's chart settings store in step for the open time frame
// and instrument: the panel's edits are merged into the store (which saves them), separate
// settings are made and deleted, resets are asked, and the store's settings and flags come back.

#include "ui/market/TimeFrame.h"
#include "ui/net/ApiError.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace talvo::indicators {
class ChartSettingsStore;
}

namespace talvo::panel {

class IndicatorPanel;

class PanelSettingsLink final : public QObject {
    Q_OBJECT
public:
    PanelSettingsLink(IndicatorPanel& panel, indicators::ChartSettingsStore& store, QObject* parent = nullptr);

    // The open time frame and instrument; the panel shows their settings at once.
    void setTarget(market::TimeFrame tf, const std::optional<QString>& instrument);

signals:
    // A reset or a deletion of separate settings failed (a version conflict is the store's to show).
    void resetFailed(const talvo::net::RequestError& error);

private:
    void pull();
    void reset(const QString& instrument);

    IndicatorPanel& m_panel;
    QPointer<indicators::ChartSettingsStore> m_store;
    market::TimeFrame m_tf = market::TimeFrame::M15;
    QString m_instrument; // empty without an instrument
};

} // namespace talvo::panel
