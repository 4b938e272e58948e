#pragma once
// Opens and closes the magnifier drawer beside the chart on one indicator and keeps it fed from
// the chart driver's inputs, the store and the forward-line errors. While it is open the loader
// asks for the fan and for the code's forward lines.

#include "ui/chart/legend/MagnifierDrawer.h"
#include "ui/core/Timers.h"
#include "ui/indicators/ForwardErrors.h"
#include "ui/market/ChartStore.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace talvo::chart {

class ChartDriver;

class ChartMagnifierLink final : public QObject {
    Q_OBJECT
public:
    static constexpr int kOpenFan = 5;

    // The drawer is made hidden in `parent`'s layout place given by the caller.
    ChartMagnifierLink(core::Timers& timers, QWidget* parent);

    legend::MagnifierDrawer* drawer() const { return m_drawer; }
    const std::optional<QString>& code() const { return m_code; }

    // Opens on `code`, or closes when it shows that code already.
    void toggle(const QString& code);
    void close();

    // The driver's catalog, settings, time frame, theme and decimals.
    void follow(const ChartDriver& driver, const QString& timeZone);
    void setStore(const market::ChartStore* store, const std::vector<qint64>& futureTimes);
    // The forward want the loader was given for the code (none without one).
    void setForward(const std::optional<market::ForwardWant>& want);
    void setErrors(const QHash<QString, std::vector<indicators::LeadError>>& errors);

    // The loader's wants with the open code's added (the prefs' leads whatever its switches).
    market::ForwardWants extendedWants(const ChartDriver& driver) const;

signals:
    // Opened, closed or moved to another code: the loader's fan and wants follow.
    void codeChanged(const std::optional<QString>& code);

private:
    void show(const std::optional<QString>& code);
    void showErrors();

    QPointer<legend::MagnifierDrawer> m_drawer;
    std::optional<QString> m_code;
    QHash<QString, std::vector<indicators::LeadError>> m_errors;
};

} // namespace talvo::chart
