#pragma once
// The "Compare plans" card of the pricing page: a table with one column per shown plan, the
// comparison rows, the limits section, and the notes on credits and limits (with the contact
// link when the service has a contact address).

#include "ui/billing/PricingRules.h"

#include <QFrame>

class QGridLayout;
class QLabel;

namespace talvo::billing {

class PlanComparison final : public QFrame {
    Q_OBJECT
public:
    PlanComparison(QList<PlanRecord> shown, QString contactUrl, QWidget* parent = nullptr);

    // The label of the cell at the table's `row` (0 the head row) and `column` (0 the labels).
    QLabel* cellAt(int row, int column) const;
    int rowCount() const;

signals:
    void contactRequested(const QString& address);

private:
    void retranslate();
    void fillTable();

    QList<PlanRecord> m_shown;
    QString m_contactUrl;
    QGridLayout* m_grid;
    QLabel* m_title;
    QLabel* m_creditNote;
    QLabel* m_limitsNote;
    QLabel* m_contactNote;
};

} // namespace talvo::billing
