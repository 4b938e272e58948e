/*
 * Runs the wizard's loop. Every choice, step move, coverage answer or locale change goes through
 * refresh(), which evaluates the choices against the context, starts the coverage read or estimate
 * the new view needs, and then redraws the step row, the body, the problems and the buttons. Step
 * bodies are deleted and built again on most refreshes, so no widget inside them may be kept past
 * a rebuild; the three levels pointers are the exception, and renderBody() clears them first.
 * Posting the request is the only call that leaves the wizard; on success it emits requested() and
 * returns to step 1.
 */
#include "ui/exports/ExportWizard.h"

#include "ui/exports/EstimateRequester.h"
#include "ui/exports/ExportTexts.h"
#include "ui/exports/ExportsLog.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/market/Coverage.h"
#include "ui/market/MarketApi.h"
#include "ui/net/ErrorText.h"
#include "ui/net/ServiceClient.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/Toasts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace talvo::exports {

namespace {
const QString kExportsPath = QStringLiteral("/exports");
} // namespace

// The constructor builds only the frame and evaluates nothing, so the body stays empty until the
// first goToStep() or setChoices().
ExportWizard::ExportWizard(frame::FrameServices& services, WizardContext context, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_context(std::move(context))
    , m_estimate(new EstimateRequester(services.client, this))
    , m_bodyLayout(nullptr)
    , m_problems(new QWidget(this))
    , m_problemsLayout(new QVBoxLayout(m_problems))
    , m_requestErrorLine(new QLabel(this))
    , m_back(widgets::makeButton(widgets::catalogText(QStringLiteral("exports.back")), widgets::ButtonVariant::Default,
                                 this))
    , m_next(widgets::makeButton(widgets::catalogText(QStringLiteral("exports.next")), widgets::ButtonVariant::Primary,
                                 this))
    , m_request(widgets::makeButton(widgets::catalogText(QStringLiteral("exports.request")),
                                    widgets::ButtonVariant::Primary, this))
{
    setObjectName(QStringLiteral("exportWizard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(widgets::metrics::kSpace12Px);

    auto* steps = new QWidget(this);
    steps->setObjectName(QStringLiteral("wizardSteps"));
    widgets::bindText(steps, widgets::catalogText(QStringLiteral("exports.steps")),
                      [steps](const QString& name) { steps->setAccessibleName(name); });
    auto* stepRow = new QHBoxLayout(steps);
    stepRow->setContentsMargins(0, 0, 0, 0);
    stepRow->setSpacing(widgets::metrics::kSpace8Px);
    static const char* const kStepKeys[] = {"exports.step.type", "exports.step.period", "exports.step.content",
                                            "exports.step.summary"};
    // One button per step, labelled "{n}  {name}" and relabelled on locale change; a click jumps
    // straight to that step, and renderHead() limits this by disabling the unreachable buttons.
    for (int step = 1; step <= kStepCount; ++step) {
        auto* button = new QPushButton(steps);
        button->setObjectName(QStringLiteral("wizardStep"));
        const QString key = QLatin1String(kStepKeys[step - 1]);
        widgets::bindText(
            button, [key, step] { return QStringLiteral("%1  %2").arg(step).arg(i18n::text(key)); },
            [button](const QString& label) { button->setText(label); });
        connect(button, &QPushButton::clicked, this, [this, step] { goToStep(step); });
        stepRow->addWidget(button);
        m_stepButtons.append(button);
    }
    stepRow->addStretch(1);
    layout->addWidget(steps);

    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);

    m_problemsLayout->setContentsMargins(0, 0, 0, 0);
    m_problemsLayout->setSpacing(widgets::metrics::kSpace4Px);
    layout->addWidget(m_problems);
    m_requestErrorLine->setObjectName(QStringLiteral("requestError"));
    m_requestErrorLine->setProperty("tone", QStringLiteral("error"));
    m_requestErrorLine->setWordWrap(true);
    m_requestErrorLine->hide();
    layout->addWidget(m_requestErrorLine);

    auto* nav = new QHBoxLayout;
    nav->addWidget(m_back);
    nav->addStretch(1);
    nav->addWidget(m_next);
    nav->addWidget(m_request);
    layout->addLayout(nav);

    connect(m_back, &QPushButton::clicked, this, [this] { back(); });
    connect(m_next, &QPushButton::clicked, this, [this] { next(); });
    connect(m_request, &QPushButton::clicked, this, [this] { requestExport(); });
    // An estimate answer only affects the summary body, where the estimate is shown, and the
    // request button, so other steps are not rebuilt.
    connect(m_estimate, &EstimateRequester::changed, this, [this] {
        if (m_step == kStepCount)
            renderBody();
        renderNav();
    });
    widgets::onLocaleChange(this, [this] { refresh(); });
}

ExportWizard::~ExportWizard()
{
    // The coverage callback captures this, so a read still pending is aborted before the wizard
    // goes.
    if (m_coverageCall)
        m_coverageCall->abort();
}

WizardContext ExportWizard::context() const
{
    // The coverage given at construction is dropped: only a read made by this wizard for the
    // effective instrument counts, and a failed read, stored as none, leaves none.
    WizardContext context = m_context;
    const std::optional<WizardInstrument> instrument = effectiveInstrument(m_choices, m_context);
    context.coverage.reset();
    if (instrument) {
        const auto read = m_coverage.constFind(instrument->canonical);
        if (read != m_coverage.cend())
            context.coverage = *read;
    }
    return context;
}

void ExportWizard::setChoices(const WizardChoices& choices)
{
    m_choices = choices;
    refresh();
}

void ExportWizard::change(const std::function<void(WizardChoices&)>& edit, bool rebuildBody)
{
    // Passing rebuildBody false keeps the current body, so a control in it that made the edit,
    // such as the levels field, is not destroyed while in use.
    edit(m_choices);
    refresh(rebuildBody);
}

void ExportWizard::refresh(bool rebuildBody)
{
    // The view is evaluated first because the coverage and estimate steps read it, and both run
    // before rendering so the buttons reflect their state.
    m_view = evaluateWizard(m_choices, context());
    ensureCoverage();
    updateEstimate();
    renderHead();
    if (rebuildBody)
        renderBody();
    renderProblems();
    renderNav();
}

void ExportWizard::ensureCoverage()
{
    // Coverage matters only to an order-book export of an instrument with a book; otherwise
    // canonical is empty, which also aborts any read in flight below.
    const bool wanted = m_choices.kind == ExportKind::Book && m_view.instrument && m_view.instrument->book;
    const QString canonical = wanted ? m_view.instrument->canonical : QString();
    if (m_coverageCall && canonical != m_coverageFor) {
        // The instrument changed: the older read is dropped and may be asked again later.
        m_coverageCall->abort();
        m_coverageCall.reset();
        m_coverageFor.clear();
    }
    // Each instrument is read at most once: a stored answer, even a failed one stored as none, is
    // not asked again, and only one read runs at a time.
    if (!wanted || m_coverage.contains(canonical) || m_coverageCall)
        return;
    m_coverageFor = canonical;
    m_coverageCall.emplace();
    market::fetchCoverage(m_services.client, canonical, m_coverageCall->signal(),
                          [this, canonical](const market::MarketResult<std::optional<market::Coverage>>& result) {
                              // The call is cleared before refresh() so ensureCoverage() finds the
                              // stored answer and returns instead of starting another read.
                              m_coverageCall.reset();
                              m_coverageFor.clear();
                              std::optional<BookCoverage> coverage;
                              if (result.ok() && result.value->has_value()) {
                                  const market::Coverage& c = **result.value;
                                  coverage = BookCoverage{c.bookFromKnown, c.bookFrom, c.book1mFrom};
                              } else {
                                  qCInfo(lcExports) << "coverage of" << canonical << "not read";
                              }
                              m_coverage.insert(canonical, coverage);
                              refresh();
                          });
}

void ExportWizard::updateEstimate()
{
    // An estimate is asked only on the summary step for a request without problems; anywhere else
    // a non-idle estimate is cleared.
    if (m_step == kStepCount && m_view.problems.empty())
        m_estimate->request(m_view.requestKey, m_view.request);
    else if (m_estimate->state() != EstimateRequester::State::Idle)
        m_estimate->clear();
}

void ExportWizard::goToStep(int step)
{
    // Moving clears the last request error, so it never shows on a different step.
    if (step < 1 || step > kStepCount)
        return;
    m_step = step;
    m_requestError.reset();
    refresh();
}

void ExportWizard::next()
{
    // Refused while the current step has a problem, the same test renderNav() uses to disable
    // Next.
    if (m_step < kStepCount && !m_view.hasProblemOn(m_step))
        goToStep(m_step + 1);
}

void ExportWizard::back()
{
    if (m_step > 1)
        goToStep(m_step - 1);
}

void ExportWizard::requestExport()
{
    // Needs no post in flight and an estimate ready for exactly the request key now on screen.
    if (m_sending || !m_estimate->readyFor(m_view.requestKey))
        return;
    m_sending = true;
    m_requestError.reset();
    renderNav();
    // Copied now, so the toast names what was sent even if the choices change before the answer.
    const QString instrument = m_view.instrument ? m_view.instrument->canonical : QString();
    const QString period = m_view.periodCode;
    // The answer may arrive after the wizard is deleted; the guarded pointer then drops it.
    QPointer<ExportWizard> self(this);
    m_services.client.post(
        kExportsPath, QJsonValue(m_view.request), [self, instrument, period](const net::RequestResult& result) {
            if (!self)
                return;
            self->m_sending = false;
            // A failed post keeps the step and choices and shows the error line under the
            // problems.
            if (!result.ok()) {
                self->m_requestError = result.error;
                self->renderProblems();
                self->renderNav();
                return;
            }
            self->m_services.toasts.show(
                i18n::text(QStringLiteral("exports.requestedToast"), {{"instrument", instrument}, {"period", period}}));
            emit self->requested();
            // The choices are kept; only the step goes back to the first.
            self->m_step = 1;
            self->refresh();
        });
}

QPushButton* ExportWizard::stepButton(int step) const
{
    return step >= 1 && step <= m_stepButtons.size() ? m_stepButtons.at(step - 1) : nullptr;
}

QStringList ExportWizard::problemLines() const
{
    QStringList lines;
    // On the summary step problemsOn() returns every problem, so all open ones are listed there.
    for (const Problem& problem : m_view.problemsOn(m_step))
        lines.append(problemText(problem, m_choices, m_view, context()));
    return lines;
}

void ExportWizard::renderHead()
{
    // Buttons are enabled up to the further of the current and reachable steps; e.g. on step 2
    // with reachableStep 3, buttons 1 to 3 are enabled, 4 is not, and they read done, current,
    // next, next.
    const int furthest = std::max(m_step, m_view.reachableStep);
    for (int step = 1; step <= m_stepButtons.size(); ++step) {
        QPushButton* button = m_stepButtons.at(step - 1);
        button->setEnabled(step <= furthest);
        const QString state = step < m_step    ? QStringLiteral("done")
                              : step == m_step ? QStringLiteral("current")
                                               : QStringLiteral("next");
        // The style sheet selects on this property, so the button is re-polished only when its
        // state changes.
        if (button->property("state").toString() != state) {
            button->setProperty("state", state);
            button->style()->unpolish(button);
            button->style()->polish(button);
        }
        button->setAccessibleDescription(state);
    }
}

void ExportWizard::renderBody()
{
    // These point into the old body, which is deleted next, so they are cleared first.
    m_levelsField = nullptr;
    m_levelsColumns = nullptr;
    m_levelsRange = nullptr;
    while (QLayoutItem* item = m_bodyLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget* body = nullptr;
    switch (m_step) {
    case 1: body = typeStep(); break;
    case 2: body = periodStep(); break;
    case 3: body = contentStep(); break;
    default: body = summaryStep(); break;
    }
    body->setParent(m_body);
    m_bodyLayout->addWidget(body);
}

void ExportWizard::renderProblems()
{
    while (QLayoutItem* item = m_problemsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& line : problemLines()) {
        auto* label = new QLabel(line, m_problems);
        label->setObjectName(QStringLiteral("wizardProblem"));
        label->setProperty("tone", QStringLiteral("error"));
        label->setWordWrap(true);
        m_problemsLayout->addWidget(label);
    }
    // Hidden when no problem applies to the current step.
    m_problems->setVisible(m_problemsLayout->count() > 0);
    m_requestErrorLine->setVisible(m_requestError.has_value());
    if (m_requestError)
        m_requestErrorLine->setText(net::errorText(*m_requestError));
}

void ExportWizard::renderNav()
{
    m_back->setVisible(m_step > 1);
    m_next->setVisible(m_step < kStepCount);
    // Next only needs the current step free of problems; Request needs every step free, no post in
    // flight and a ready estimate for this request key.
    m_next->setEnabled(!m_view.hasProblemOn(m_step));
    m_request->setVisible(m_step == kStepCount);
    m_request->setEnabled(!m_sending && m_view.problems.empty() && m_estimate->readyFor(m_view.requestKey));
}

} // namespace talvo::exports
