#pragma once
// Follows a purchase after the return from checkout: asks for the subscription again every
// 2,000 ms until the bought plan (as the main plan or as an add-on) is active or in trial, or
// 15 reloads have been asked. The owner does the reloading and reports each subscription it read.

#include "ui/billing/BillingRecords.h"
#include "ui/core/Timers.h"

#include <QObject>

namespace talvo::billing {

class CheckoutPoll final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kIntervalMs = 2000;
    static constexpr int kMaxReloads = 15;

    explicit CheckoutPoll(core::Timers& timers, QObject* parent = nullptr);
    ~CheckoutPoll() override;

    void start(const QString& planCode);
    // A subscription read meanwhile: the poll ends once it holds the plan live.
    void observe(const SubscriptionRecord& subscription);
    void stop();

    bool running() const { return m_timer != 0; }
    int reloads() const { return m_reloads; }
    const QString& planCode() const { return m_planCode; }

signals:
    // Time to load the subscription again.
    void reloadDue();
    // The poll ended: `bought` when the plan showed up live.
    void finished(bool bought);

private:
    void schedule();

    core::Timers& m_timers;
    QString m_planCode;
    core::TimerId m_timer = 0;
    int m_reloads = 0;
};

} // namespace talvo::billing
