#pragma once
// One plan of the pricing grid: name with its badge ("Most popular", or "Current" for the user's
// plan), tagline, price for the chosen interval with its note, the action button, the features
// that differ from the plan before, the limit lines and, when the plan names one, the contact link.

#include "ui/billing/PricingRules.h"

#include <QFrame>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace talvo::billing {

struct PlanCardInput final {
    QList<PlanRecord> shown; // every card's list is measured against the card before it
    qsizetype index = 0;
    BillingInterval interval = BillingInterval::Month;
    CardAction action = CardAction::Start;
    QString contactUrl; // the service's contact address, when this plan offers the link
};

class PlanCard final : public QFrame {
    Q_OBJECT
public:
    explicit PlanCard(PlanCardInput input, QWidget* parent = nullptr);

    const PlanRecord& plan() const { return m_input.shown.at(m_input.index); }
    CardAction action() const { return m_input.action; }
    QPushButton* actionButton() const { return m_button; }
    // Buy buttons are off while any checkout runs; "Your plan" always is.
    void setBuying(bool buying);
    void setInterval(BillingInterval interval);
    // The texts shown, for tests and assistive checks.
    QStringList featureTexts() const;
    QString priceLine() const;
    QString noteLine() const;

signals:
    void chosen(const QString& planCode);
    void contactRequested(const QString& address);

private:
    void retranslate();

    PlanCardInput m_input;
    QLabel* m_badge;
    QLabel* m_tagline;
    QLabel* m_price;
    QLabel* m_unit;
    QLabel* m_note;
    QPushButton* m_button;
    QVBoxLayout* m_features;
    QVBoxLayout* m_limits;
    QLabel* m_contact = nullptr;
};

} // namespace talvo::billing
