#pragma once
// The lead chooser under a panel row (and in the magnifier): how many of the offered leads are
// chosen, the quick choices, one chip per offered lead and, with forward analysis, each lead's
// average error over the visible range.

#include "ui/chart/panel/PanelModel.h"
#include "ui/indicators/ForwardLeads.h"

#include <QAbstractButton>
#include <QWidget>

class QLabel;

namespace talvo::panel {

class ArrowNavigation;

// "+k", with a line sample in the indicator's dash at the lead's alpha while chosen.
class LeadChip final : public QAbstractButton {
    Q_OBJECT
public:
    LeadChip(int lead, QWidget* parent);

    int lead() const { return m_lead; }
    void setSample(const QColor& colour, indicators::Dash dash);
    const QColor& sampleColour() const { return m_colour; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_lead;
    QColor m_colour;
    indicators::Dash m_dash = indicators::Dash::Solid;
};

class LeadChooser final : public QWidget {
    Q_OBJECT
public:
    // `withErrors`: the panel's chooser shows the error row, the magnifier's does not.
    LeadChooser(const indicators::ChartIndicator& indicator, const indicators::ForwardSpec& codeSpec,
                PanelEditor& editor, ArrowNavigation* navigation, bool withErrors, QWidget* parent);

    // The indicator's name and line after an edit (same code).
    void setIndicator(const indicators::ChartIndicator& indicator);
    void refresh(const PanelModel& model);
    QList<LeadChip*> chips() const { return m_chips; }
    QLabel* errorRow() const { return m_errors; }

private:
    void choose(const QList<int>& leads);
    void retitle();
    void showIndicator();
    QString errorText(const PanelModel& model) const;

    indicators::ChartIndicator m_indicator;
    indicators::ForwardSpec m_codeSpec;
    PanelEditor& m_editor;
    bool m_withErrors;
    QLabel* m_count;
    QList<LeadChip*> m_chips;
    QLabel* m_errors;
};

// "+k: made 16 h earlier": the lead and its caption at `at`.
QString leadTitle(int lead, const indicators::ForwardSpec& codeSpec, indicators::DrawAt at);

} // namespace talvo::panel
