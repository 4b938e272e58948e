#pragma once
// One indicator in the panel: the eye mark, its sample, name and current value (a click shows or
// hides it), and, for a predicting indicator with forward lines in the plan, the "+k" button, the
// magnifier button and the lead chooser below. A row stays with its code; its indicator's looks
// and its forward controls follow the inputs in place.

#include "ui/chart/panel/PanelModel.h"
#include "ui/indicators/ForwardLeads.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QToolButton;

namespace talvo::panel {

class ArrowNavigation;
class LeadChooser;

// The clickable part of a row: eye, sample, name and value.
class IndicatorRowButton final : public QAbstractButton {
    Q_OBJECT
public:
    IndicatorRowButton(indicators::ChartIndicator indicator, QWidget* parent);

    void setIndicator(const indicators::ChartIndicator& indicator);
    void show(bool visible, const QString& value, bool focused);
    bool shownVisible() const { return m_visible; }
    QString valueText() const { return m_value; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void retitle();

    indicators::ChartIndicator m_indicator;
    bool m_visible = false;
    bool m_focused = false;
    QString m_value;
};

class IndicatorRow final : public QWidget {
    Q_OBJECT
public:
    IndicatorRow(const indicators::ChartIndicator& indicator, PanelEditor& editor, ArrowNavigation& navigation,
                 QWidget* parent);

    // The indicator's name, colours and sample after an edit (same code).
    void setIndicator(const indicators::ChartIndicator& indicator);
    // Makes or drops the forward controls as `access` allows them; true when it did.
    bool syncForwardControls(const indicators::ForwardAccess& access);
    void refresh(const PanelModel& model);
    const QString& code() const { return m_indicator.code; }
    const indicators::ChartIndicator& indicator() const { return m_indicator; }
    IndicatorRowButton* button() const { return m_button; }
    QToolButton* forwardButton() const { return m_forward; }
    QToolButton* magnifierButton() const { return m_magnifier; }
    LeadChooser* chooser() const { return m_chooser; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addForwardControls();
    void retitleMagnifier();

    indicators::ChartIndicator m_indicator;
    std::optional<indicators::ForwardSpec> m_codeSpec;
    PanelEditor& m_editor;
    ArrowNavigation& m_navigation;
    IndicatorRowButton* m_button;
    QHBoxLayout* m_top;
    // The magnifier icon's colour and pixel ratio now: it is drawn again only when they change.
    QColor m_magnifierColour;
    qreal m_magnifierRatio = 0;
    QToolButton* m_forward = nullptr;
    QToolButton* m_magnifier = nullptr;
    LeadChooser* m_chooser = nullptr;
};

} // namespace talvo::panel
