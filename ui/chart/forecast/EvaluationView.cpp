/*
 * Builds the evaluation tab and keeps it in step with its inputs and the loads. setInputs and the
 * time frame choice both lead to follow, which turns the view's state into load inputs for
 * EvaluationLoads. The loads' changed signal, theme changes and language changes all call render.
 * render picks the locked, empty or content screen, then writes the status line, rebuilds the
 * failure rows and updates one card per forecast item from the shared results.
 */
#include "ui/chart/forecast/EvaluationView.h"

#include "ui/chart/forecast/EvaluationCard.h"
#include "ui/chart/forecast/ForecastStyle.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ErrorText.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/ThemeManager.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace talvo::forecast {

namespace {

// The choice after the eight time frames.
constexpr int kAllIndex = int(market::kTimeFrames.size());

// A time frame not in kTimeFrames gives the list's size, which is kAllIndex, the "All" position.
int indexOf(market::TimeFrame tf)
{
    return int(std::find(market::kTimeFrames.begin(), market::kTimeFrames.end(), tf) - market::kTimeFrames.begin());
}

std::vector<market::LoaderCode> loaderCodesOf(const QList<indicators::ChartIndicator>& items)
{
    std::vector<market::LoaderCode> codes;
    for (const indicators::ChartIndicator& item : items) {
        market::LoaderCode code;
        code.code = item.code;
        // The line count follows the item's nwe flag: 3 when set, else 1.
        code.lines = item.nwe ? 3 : 1;
        code.predicts = item.predicts;
        // Only a positive period is passed on; otherwise periodMin is left as it is.
        if (item.period && *item.period > 0)
            code.periodMin = int(*item.period);
        codes.push_back(code);
    }
    return codes;
}

} // namespace

EvaluationView::EvaluationView(net::ServiceClient& client, core::Timers& timers, widgets::ThemeManager& theme,
                               QWidget* parent)
    : QWidget(parent)
    , m_loads(new EvaluationLoads(client, timers, this))
{
    setObjectName(QStringLiteral("evaluationView"));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(widgets::metrics::kSpace16Px, widgets::metrics::kSpace12Px, widgets::metrics::kSpace16Px,
                               widgets::metrics::kSpace16Px);
    column->setSpacing(widgets::metrics::kSpace12Px);
    // The cards keep their whole height and the area scrolls, however the wrapped texts are measured.
    column->setSizeConstraint(QLayout::SetMinimumSize);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(widgets::metrics::kSpace8Px);
    auto* choiceLabel = new QLabel(content);
    choiceLabel->setObjectName(QStringLiteral("viewStatus"));
    m_choice = new QComboBox(content);
    for (market::TimeFrame tf : market::kTimeFrames)
        m_choice->addItem(market::timeFrameText(tf));
    // The last entry, at kAllIndex, starts empty; its text is set with the language.
    m_choice->addItem(QString());
    choiceLabel->setBuddy(m_choice);
    m_refresh = new QPushButton(content);
    m_status = new QLabel(content);
    m_status->setObjectName(QStringLiteral("viewStatus"));
    bar->addWidget(choiceLabel);
    bar->addWidget(m_choice);
    bar->addWidget(m_refresh);
    bar->addSpacing(widgets::metrics::kSpace8Px);
    bar->addWidget(m_status, 1);
    column->addLayout(bar);

    m_note = new QLabel(content);
    m_note->setObjectName(QStringLiteral("viewNote"));
    m_note->setWordWrap(true);
    column->addWidget(m_note);
    m_failures = new QWidget(content);
    auto* failures = new QVBoxLayout(m_failures);
    failures->setContentsMargins(0, 0, 0, 0);
    failures->setSpacing(widgets::metrics::kSpace4Px);
    column->addWidget(m_failures);
    m_cardList = new QWidget(content);
    auto* cards = new QVBoxLayout(m_cardList);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(widgets::metrics::kSpace12Px);
    column->addWidget(m_cardList);
    column->addStretch(1);
    scroll->setWidget(content);

    // The scroll area is handed to the notices, and the notices are the only widget in the view's
    // own layout.
    m_notices = new ViewNotices(widgets::catalogText(QStringLiteral("eval.locked")),
                                widgets::catalogText(QStringLiteral("eval.lockedText")), scroll, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_notices);
    connect(m_notices, &ViewNotices::comparePlansRequested, this, &EvaluationView::comparePlansRequested);
    connect(m_choice, &QComboBox::activated, this, &EvaluationView::chooseTimeFrame);
    // Refresh bumps the loads' counter, which reloads the same inputs under a new key.
    connect(m_refresh, &QPushButton::clicked, m_loads, &EvaluationLoads::refresh);
    connect(m_loads, &EvaluationLoads::changed, this, &EvaluationView::render);
    followForecastStyle(this, theme);
    connect(&theme, &widgets::ThemeManager::themeChanged, this, &EvaluationView::render);
    // Every text follows the language; the first call sets them.
    widgets::onLocaleChange(this, [this, choiceLabel] {
        choiceLabel->setText(i18n::text(QStringLiteral("eval.tf")));
        m_choice->setAccessibleName(i18n::text(QStringLiteral("eval.tf")));
        m_choice->setItemText(kAllIndex, i18n::text(QStringLiteral("eval.allTfs")));
        m_refresh->setText(i18n::text(QStringLiteral("eval.refresh")));
        // The note names the candle count taken from kEvaluationCandles.
        m_note->setText(i18n::text(QStringLiteral("eval.note"), {{QStringLiteral("n"), kEvaluationCandles}}));
        render();
    });
}

void EvaluationView::setInputs(const EvaluationViewInputs& inputs)
{
    // Equal inputs change nothing, so repeated calls from the page neither reload nor redraw.
    if (inputs == m_inputs)
        return;
    m_inputs = inputs;
    follow();
    render();
}

EvaluationInputs EvaluationView::loadInputs() const
{
    EvaluationInputs inputs;
    inputs.selected = m_inputs.selected;
    inputs.playing = m_inputs.playing;
    inputs.analysis = m_inputs.access.analysis;
    inputs.instrument = m_inputs.instrument;
    inputs.tf = m_inputs.tf;
    // m_all belongs to the view and is not part of the page's inputs.
    inputs.allTimeFrames = m_all;
    inputs.codes = loaderCodesOf(m_inputs.items);
    inputs.replayMinuteMs = m_inputs.replayMinuteMs;
    return inputs;
}

void EvaluationView::follow()
{
    m_loads->follow(loadInputs());
}

void EvaluationView::chooseTimeFrame(int index)
{
    // "All" is handled here without telling the page.
    if (index == kAllIndex) {
        m_all = true;
        follow();
        render();
        return;
    }
    // Indices outside the combo's range are ignored.
    if (index < 0 || index >= kAllIndex)
        return;
    m_all = false;
    const market::TimeFrame tf = market::kTimeFrames[size_t(index)];
    // A different time frame is left to the page. It comes back through setInputs, which follows
    // and renders, so nothing is loaded for it here.
    if (tf != m_inputs.tf) {
        emit timeFramePicked(tf); // the page switches and comes back with its new time frame
        return;
    }
    // Reached when the page's own time frame is picked, for example when leaving "All". setInputs
    // would see no change in that case, so the view follows here itself.
    follow();
    render();
}

QString EvaluationView::statusText() const
{
    return m_status->text();
}

QStringList EvaluationView::failures() const
{
    QStringList lines;
    // Only labels named failedLine count, which are the ones renderFailures makes.
    for (const QLabel* label : m_failures->findChildren<QLabel*>(QStringLiteral("failedLine")))
        lines << label->text();
    return lines;
}

void EvaluationView::render()
{
    // The combo is set from the view's state on every render, whatever the user last activated.
    m_choice->setCurrentIndex(m_all ? kAllIndex : indexOf(m_inputs.tf));
    // The locked screen wins over the empty one: without analysis the items do not matter.
    if (!m_inputs.access.analysis) {
        m_notices->showScreen(ViewScreen::Locked, m_inputs.plan);
        return;
    }
    if (m_inputs.items.isEmpty()) {
        m_notices->showScreen(ViewScreen::Empty);
        return;
    }
    m_notices->showScreen(ViewScreen::Content);

    // While a replay plays, the loads keep their key, so the status says so instead of naming a
    // loading time frame.
    if (m_inputs.playing) {
        m_status->setText(i18n::text(QStringLiteral("eval.playing")));
    } else if (const std::optional<market::TimeFrame> pending = m_loads->pendingTimeFrame()) {
        m_status->setText(
            i18n::text(QStringLiteral("eval.loading"), {{QStringLiteral("tf"), market::timeFrameText(*pending)}}));
    } else {
        m_status->clear();
    }
    renderFailures();

    // Cards are rebuilt only when the item codes change in number or order; otherwise the existing
    // cards are updated in place.
    bool sameCodes = int(m_cards.size()) == m_inputs.items.size();
    for (size_t i = 0; sameCodes && i < m_cards.size(); ++i)
        sameCodes = m_cards[i]->code() == m_inputs.items[int(i)].code;
    if (!sameCodes) {
        // Deleting a card widget also takes it out of the card layout.
        for (EvaluationCard* card : m_cards)
            delete card;
        m_cards.clear();
        for (int i = 0; i < m_inputs.items.size(); ++i) {
            auto* card = new EvaluationCard(m_cardList);
            m_cardList->layout()->addWidget(card);
            m_cards.push_back(card);
        }
    }
    for (int i = 0; i < m_inputs.items.size(); ++i) {
        EvaluationCardInputs card;
        card.item = m_inputs.items[i];
        // Every card gets the results of all time frames, not only its own code's statistics.
        card.results = m_loads->results();
        card.series = m_inputs.series;
        m_cards[size_t(i)]->show(card);
    }
}

void EvaluationView::renderFailures()
{
    QLayout* layout = m_failures->layout();
    // Each entry is a row layout holding a label and a button; its widgets and the row itself are
    // deleted before the rows are rebuilt.
    while (QLayoutItem* entry = layout->takeAt(0)) {
        if (entry->layout()) {
            while (QLayoutItem* inner = entry->layout()->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        delete entry->widget();
        delete entry;
    }
    for (const TfResult& result : m_loads->results()) {
        // Only failed time frames with a stored error get a row, in the order of the results.
        if (result.state != TfState::Error || !result.error)
            continue;
        auto* row = new QHBoxLayout;
        auto* line = new QLabel(m_failures);
        line->setObjectName(QStringLiteral("failedLine"));
        line->setWordWrap(true);
        line->setText(
            i18n::text(QStringLiteral("eval.failed"), {{QStringLiteral("tf"), market::timeFrameText(result.tf)}}) +
            u' ' + net::errorText(*result.error));
        auto* retry = new QPushButton(i18n::text(QStringLiteral("common.tryAgain")), m_failures);
        // Try again reloads every time frame, not only the failed one, since refresh gives a new
        // key and start sets every result back to waiting.
        connect(retry, &QPushButton::clicked, m_loads, &EvaluationLoads::refresh);
        row->addWidget(line, 1);
        row->addWidget(retry);
        // The constructor gave m_failures a QVBoxLayout, so this cast holds.
        static_cast<QVBoxLayout*>(layout)->addLayout(row);
    }
}

} // namespace talvo::forecast
