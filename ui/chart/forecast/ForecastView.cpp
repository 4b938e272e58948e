/*
 * The forecast tab: a scroll area holding an intro text, a picker for how many closed periods to
 * list, and a column of ForecastCard widgets, all inside ViewNotices, which switches between
 * locked, empty and content screens. setInputs stores the inputs and refreshes; a theme change
 * refreshes too, so the card colours follow the tokens. Picking a count only emits thenNowChosen;
 * the new count comes back through setInputs.
 */
#include "ui/chart/forecast/ForecastView.h"

#include "ui/chart/forecast/ForecastCard.h"
#include "ui/chart/forecast/ForecastStyle.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/SegmentedControl.h"
#include "ui/widgets/ThemeManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace talvo::forecast {

ForecastView::ForecastView(widgets::ThemeManager& theme, QWidget* parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_periods(new widgets::SegmentedControl(this))
{
    setObjectName(QStringLiteral("forecastView"));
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
    bar->setSpacing(widgets::metrics::kSpace12Px);
    auto* intro = new QLabel(content);
    intro->setObjectName(QStringLiteral("viewNote"));
    intro->setWordWrap(true);
    widgets::bindText(intro, widgets::catalogText(QStringLiteral("forecast.intro")),
                      [intro](const QString& text) { intro->setText(text); });
    bar->addWidget(intro, 1);
    auto* periodsLabel = new QLabel(content);
    periodsLabel->setObjectName(QStringLiteral("viewStatus"));
    widgets::bindText(periodsLabel, widgets::catalogText(QStringLiteral("forecast.periods")),
                      [periodsLabel](const QString& text) { periodsLabel->setText(text); });
    bar->addWidget(periodsLabel);
    QList<widgets::SegmentOption> options;
    // One option per choice, with the number itself as both the value and the text.
    for (int rows : kThenNowChoices)
        options.append(
            widgets::SegmentOption{QString::number(rows), widgets::fixedText(QString::number(rows)), {}, true});
    m_periods->setOptions(options);
    m_periods->setSmall(true);
    m_periods->setGroupName(widgets::catalogText(QStringLiteral("forecast.periods")));
    bar->addWidget(m_periods);
    column->addLayout(bar);

    m_cardList = new QWidget(content);
    auto* cards = new QVBoxLayout(m_cardList);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(widgets::metrics::kSpace12Px);
    column->addWidget(m_cardList);
    column->addStretch(1);
    scroll->setWidget(content);

    // The scroll area is given to ViewNotices as its content, so the view's own layout holds only
    // the notices widget.
    m_notices = new ViewNotices(widgets::catalogText(QStringLiteral("forecast.locked")),
                                widgets::catalogText(QStringLiteral("forecast.lockedText")), scroll, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_notices);
    connect(m_notices, &ViewNotices::comparePlansRequested, this, &ForecastView::comparePlansRequested);
    // Turns the picked option's value string back into the row count.
    connect(m_periods, &widgets::SegmentedControl::activated, this,
            [this](const QString& value) { emit thenNowChosen(value.toInt()); });
    followForecastStyle(this, theme);
    connect(&theme, &widgets::ThemeManager::themeChanged, this, &ForecastView::refresh);
}

void ForecastView::setInputs(const ForecastViewInputs& inputs)
{
    m_inputs = inputs;
    refresh();
}

void ForecastView::refresh()
{
    const ForecastViewInputs& inputs = m_inputs;
    // The picker is set before the locked and empty checks, so it shows the current count on every
    // screen.
    m_periods->setValue(QString::number(inputs.thenNow));
    // Without line access the locked screen shows, given the plan, and no cards are touched.
    if (!inputs.access.lines) {
        m_notices->showScreen(ViewScreen::Locked, inputs.plan);
        return;
    }
    if (inputs.items.isEmpty()) {
        m_notices->showScreen(ViewScreen::Empty);
        return;
    }
    m_notices->showScreen(ViewScreen::Content);

    // The cards follow the items: the same codes keep their cards.
    bool sameCodes = int(m_cards.size()) == inputs.items.size();
    for (size_t i = 0; sameCodes && i < m_cards.size(); ++i)
        sameCodes = m_cards[i]->code() == inputs.items[int(i)].code;
    if (!sameCodes) {
        // Deleting a card widget also takes it out of the card list's layout.
        for (ForecastCard* card : m_cards)
            delete card;
        m_cards.clear();
        for (int i = 0; i < inputs.items.size(); ++i) {
            auto* card = new ForecastCard(m_cardList);
            m_cardList->layout()->addWidget(card);
            m_cards.push_back(card);
        }
    }
    const widgets::DesignTokens& tokens = m_theme.tokens();
    for (int i = 0; i < inputs.items.size(); ++i) {
        ForecastCardInputs card;
        card.item = inputs.items[i];
        card.store = inputs.store;
        card.prefs = inputs.prefs;
        card.tfSec = inputs.tfSec;
        card.showFuture = inputs.showFuture;
        card.rows = inputs.thenNow;
        // The now mark uses the accent text colour; the tokens are read again on each refresh, so
        // a theme change recolours the cards.
        card.colours = ForecastColours{tokens.up, tokens.down, tokens.accentText};
        // Reused cards are given their inputs again as well, since the store's data may have
        // changed.
        m_cards[size_t(i)]->show(card, inputs.zone);
    }
}

} // namespace talvo::forecast
