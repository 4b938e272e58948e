#pragma once
// The four-step export wizard: type → instrument and period → content → summary with the
// estimate, then "Request export". It keeps the choices for as long as it lives, fixes "now" when
// it is made, reads an instrument's order-book coverage once when an order-book export needs it,
// and asks for the estimate of exactly the request on screen. Everything it shows follows from
// evaluateWizard(); the step bodies are built again after each choice.

#include "ui/exports/WizardModel.h"
#include "ui/net/AbortSignal.h"
#include "ui/net/ApiError.h"

#include <QHash>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace talvo::frame {
struct FrameServices;
}

namespace talvo::exports {

class EstimateRequester;

class ExportWizard final : public QWidget {
    Q_OBJECT
public:
    // `context` holds now, the plan's access, the instruments and the available codes.
    ExportWizard(frame::FrameServices& services, WizardContext context, QWidget* parent = nullptr);
    ~ExportWizard() override;

    int step() const { return m_step; }
    void goToStep(int step);
    void next();
    void back();
    void requestExport();

    const WizardChoices& choices() const { return m_choices; }
    // Replaces the choices (as the controls would) and shows the outcome.
    void setChoices(const WizardChoices& choices);
    const WizardView& view() const { return m_view; }
    // The context with the effective instrument's coverage, as evaluated.
    WizardContext context() const;
    EstimateRequester* estimate() const { return m_estimate; }

    QPushButton* stepButton(int step) const;
    QPushButton* nextButton() const { return m_next; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* requestButton() const { return m_request; }
    QStringList problemLines() const;

signals:
    // An export was requested successfully.
    void requested();

private:
    void refresh(bool rebuildBody = true);
    void ensureCoverage();
    void updateEstimate();
    void renderHead();
    void renderBody();
    void renderProblems();
    void renderNav();
    void change(const std::function<void(WizardChoices&)>& edit, bool rebuildBody = true);

    QWidget* typeStep();
    QWidget* periodStep();
    QWidget* contentStep();
    QWidget* indicatorContent(QWidget* parent);
    QWidget* customPicker(QWidget* parent);
    QWidget* bookContent(QWidget* parent);
    QWidget* summaryStep();
    QWidget* estimateBlock(QWidget* parent);

    frame::FrameServices& m_services;
    WizardContext m_context;
    WizardChoices m_choices = WizardChoices::initial();
    WizardView m_view;
    int m_step = 1;
    bool m_sending = false;
    std::optional<net::RequestError> m_requestError;

    // Coverage per instrument: present once read; none inside when the read failed.
    QHash<QString, std::optional<BookCoverage>> m_coverage;
    QString m_coverageFor;
    std::optional<net::AbortController> m_coverageCall;
    EstimateRequester* m_estimate;

    QList<QPushButton*> m_stepButtons;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_problems;
    QVBoxLayout* m_problemsLayout;
    QLabel* m_requestErrorLine;
    QPushButton* m_back;
    QPushButton* m_next;
    QPushButton* m_request;
    // Parts of step 3 that follow the levels field without rebuilding it.
    QLineEdit* m_levelsField = nullptr;
    QLabel* m_levelsColumns = nullptr;
    QLabel* m_levelsRange = nullptr;
};

} // namespace talvo::exports
