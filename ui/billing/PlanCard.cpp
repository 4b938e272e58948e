/*
 * Builds one pricing card from its input. The constructor lays out the fixed widgets and the
 * wiring, and retranslate() fills every text, rebuilding the feature and limit lists from the
 * pricing rules. setInterval and locale changes both rerun retranslate(), so the card follows the
 * current interval and language. The button emits the plan code, and the contact link emits the
 * page-level address.
 */
#include "ui/billing/PlanCard.h"

#include "ui/i18n/Localisation.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/LiveText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::billing {

namespace {

const QString kTick = QStringLiteral("✓");

// Empties the layout, deleting each widget and each item, including the widgets of rows nested one
// level down; the feature tick rows are such nested layouts.
void clearLayout(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* inner = item->layout()) {
            while (QLayoutItem* innerItem = inner->takeAt(0)) {
                delete innerItem->widget();
                delete innerItem;
            }
        }
        delete item->widget();
        delete item;
    }
}

// Plain text, so plan and translated texts are never read as markup; the tone property is set only
// when one is given.
QLabel* wrapped(const QString& text, QWidget* parent, const QString& tone = {})
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    if (!tone.isEmpty())
        label->setProperty("tone", tone);
    return label;
}

} // namespace

// m_input is declared before m_button, so plan() is usable in the button's initialiser. The button
// is primary only on the popular plan, and only when that plan is not the user's current one.
PlanCard::PlanCard(PlanCardInput input, QWidget* parent)
    : QFrame(parent)
    , m_input(std::move(input))
    , m_badge(new QLabel(this))
    , m_tagline(new QLabel(this))
    , m_price(new QLabel(this))
    , m_unit(new QLabel(this))
    , m_note(new QLabel(this))
    , m_button(widgets::makeButton(widgets::catalogText(cardActionKey(m_input.action)),
                                   plan().code == kPopularPlanCode && m_input.action != CardAction::Current
                                       ? widgets::ButtonVariant::Primary
                                       : widgets::ButtonVariant::Default,
                                   this))
    , m_features(new QVBoxLayout)
    , m_limits(new QVBoxLayout)
{
    setObjectName(QStringLiteral("planCard"));
    setProperty("panel", QStringLiteral("card"));
    setProperty("plan", plan().code);
    const bool current = m_input.action == CardAction::Current;
    const bool popular = plan().code == kPopularPlanCode;
    // A current plan loses the popular highlight even when it has the popular code.
    setProperty("popular", popular && !current);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(widgets::metrics::kSpace16Px, widgets::metrics::kSpace16Px, widgets::metrics::kSpace16Px,
                               widgets::metrics::kSpace16Px);
    layout->setSpacing(widgets::metrics::kSpace8Px);

    auto* head = new QHBoxLayout;
    auto* name = new QLabel(plan().name, this);
    name->setObjectName(QStringLiteral("planName"));
    name->setTextFormat(Qt::PlainText);
    head->addWidget(name, 1);
    m_badge->setObjectName(QStringLiteral("planBadge"));
    // The badge shows for current or popular, and current wins: the popular plan held by the user
    // reads as current.
    m_badge->setProperty("kind", current ? QStringLiteral("current") : QStringLiteral("popular"));
    m_badge->setVisible(current || popular);
    head->addWidget(m_badge);
    layout->addLayout(head);

    m_tagline->setWordWrap(true);
    m_tagline->setProperty("tone", QStringLiteral("secondary"));
    m_tagline->setVisible(!taglineKey(plan().code).isEmpty());
    layout->addWidget(m_tagline);

    auto* priceRow = new QHBoxLayout;
    priceRow->setSpacing(widgets::metrics::kSpace4Px);
    m_price->setObjectName(QStringLiteral("planPrice"));
    priceRow->addWidget(m_price, 0, Qt::AlignBaseline);
    m_unit->setProperty("tone", QStringLiteral("muted"));
    priceRow->addWidget(m_unit, 0, Qt::AlignBaseline);
    priceRow->addStretch(1);
    layout->addLayout(priceRow);
    m_note->setProperty("tone", QStringLiteral("muted"));
    m_note->setObjectName(QStringLiteral("planNote"));
    layout->addWidget(m_note);

    m_button->setObjectName(QStringLiteral("planAction"));
    m_button->setProperty("plan", plan().code);
    m_button->setEnabled(!current);
    layout->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, [this] { emit chosen(plan().code); });

    m_features->setSpacing(widgets::metrics::kSpace6Px);
    layout->addLayout(m_features);
    m_limits->setSpacing(widgets::metrics::kSpace4Px);
    layout->addLayout(m_limits);

    // The link appears only when the page passes an address and this plan names one of its own.
    if (!m_input.contactUrl.isEmpty() && !plan().contactUrl.isEmpty()) {
        m_contact = new QLabel(this);
        m_contact->setObjectName(QStringLiteral("contactLink"));
        m_contact->setTextFormat(Qt::RichText);
        m_contact->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // Emits the page's address from the input, not the plan's own contactUrl.
        connect(m_contact, &QLabel::linkActivated, this, [this] { emit contactRequested(m_input.contactUrl); });
        layout->addWidget(m_contact);
    }
    layout->addStretch(1);
    widgets::onLocaleChange(this, [this] { retranslate(); });
}

void PlanCard::setBuying(bool buying)
{
    // The current plan's button stays off whatever buying says, so setBuying(false) never enables
    // it.
    m_button->setEnabled(!buying && m_input.action != CardAction::Current);
}

void PlanCard::setInterval(BillingInterval interval)
{
    // The same interval leaves nothing to rebuild.
    if (m_input.interval == interval)
        return;
    m_input.interval = interval;
    retranslate();
}

QStringList PlanCard::featureTexts() const
{
    return featureItems(m_input.shown, m_input.index);
}

QString PlanCard::priceLine() const
{
    return m_price->text() + u' ' + m_unit->text();
}

QString PlanCard::noteLine() const
{
    // Trimmed so the single-space placeholder reads as an empty note.
    return m_note->text().trimmed();
}

void PlanCard::retranslate()
{
    const bool current = m_input.action == CardAction::Current;
    m_badge->setText(i18n::text(current ? QStringLiteral("pricing.current") : QStringLiteral("pricing.popular")));
    if (const QString key = taglineKey(plan().code); !key.isEmpty())
        m_tagline->setText(i18n::text(key));
    // Price, unit and note all come from one CardPrice for the chosen interval.
    const CardPrice price = cardPrice(plan(), m_input.interval);
    m_price->setText(priceText(plan(), price));
    m_unit->setText(priceUnitText(price));
    const QString note = priceNoteText(plan(), price);
    // A blank line keeps the cards of a row level.
    m_note->setText(note.isEmpty() ? QStringLiteral(" ") : note);

    // Rebuilt whole each time, since the list is produced fresh from the pricing rules.
    clearLayout(m_features);
    const QStringList items = featureTexts();
    for (qsizetype i = 0; i < items.size(); ++i) {
        // On any card but the first, the first item is a lead line shown as plain secondary text
        // without a tick; every other item gets a tick row.
        const bool lead = i == 0 && m_input.index > 0;
        if (lead) {
            m_features->addWidget(wrapped(items.at(i), this, QStringLiteral("secondary")));
            continue;
        }
        auto* row = new QHBoxLayout;
        row->setSpacing(widgets::metrics::kSpace6Px);
        auto* tick = new QLabel(kTick, this);
        tick->setObjectName(QStringLiteral("featureTick"));
        row->addWidget(tick, 0, Qt::AlignTop);
        row->addWidget(wrapped(items.at(i), this), 1);
        m_features->addLayout(row);
    }
    clearLayout(m_limits);
    // Each limit line carries its own muted flag, chosen by the pricing rules.
    for (const LimitLine& line : limitLines(plan()))
        m_limits->addWidget(
            wrapped(line.text, this, line.muted ? QStringLiteral("muted") : QStringLiteral("secondary")));

    if (m_contact) {
        // The translated label is escaped so only the anchor is markup. Its target is unused,
        // because activation emits the stored address.
        m_contact->setText(QStringLiteral("<a href=\"contact\">") +
                           i18n::text(QStringLiteral("pricing.contact")).toHtmlEscaped() + QStringLiteral("</a>"));
    }
}

} // namespace talvo::billing
