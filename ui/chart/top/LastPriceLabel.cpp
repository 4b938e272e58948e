/*
 * Shows a price and its change as two plain-text monospace labels side by side, and rebuilds both
 * from the held value and decimal count in refresh(). setStore derives the value from the store
 * and the forming bar. setValue skips a repeated value once text is shown. A locale change or a
 * palette change reruns refresh, so the number formatting and the rise or fall colour follow the
 * current settings.
 */
#include "ui/chart/top/LastPriceLabel.h"

#include "ui/widgets/LiveText.h"
#include "ui/widgets/StyleSheet.h"
#include "ui/widgets/ThemeManager.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace talvo::top {

LastPriceLabel::LastPriceLabel(QWidget* parent)
    : QWidget(parent)
    , m_price(new QLabel(this))
    , m_change(new QLabel(this))
{
    setObjectName(QStringLiteral("lastPrice"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_price->setObjectName(QStringLiteral("lastPriceValue"));
    m_change->setObjectName(QStringLiteral("lastPriceChange"));
    for (QLabel* label : {m_price, m_change}) {
        label->setTextFormat(Qt::PlainText);
        label->setFont(widgets::monoFont(widgets::metrics::kBodyFontPx));
        layout->addWidget(label);
    }
    QFont bold = m_price->font();
    bold.setWeight(QFont::DemiBold);
    m_price->setFont(bold);
    // This is registered after both labels exist, because refresh writes to them.
    widgets::onLocaleChange(this, [this] { refresh(); });
}

void LastPriceLabel::setStore(const market::ChartStore* store, const std::optional<market::FormingBar>& forming)
{
    setValue(lastPrice(store, forming));
}

void LastPriceLabel::setValue(const LastPrice& value)
{
    // The empty-text check lets a first call whose value equals the default one still fill the
    // labels.
    if (value == m_value && !m_price->text().isEmpty())
        return;
    m_value = value;
    refresh();
}

void LastPriceLabel::setPriceDecimals(int decimals)
{
    m_priceDecimals = decimals;
    refresh();
}

QString LastPriceLabel::priceText() const
{
    return m_price->text();
}

QString LastPriceLabel::changeText() const
{
    return m_change->text();
}

void LastPriceLabel::refresh()
{
    const LastPriceText text = lastPriceText(m_value, m_priceDecimals);
    m_price->setText(text.price);
    m_change->setText(text.change);
    // An empty change hides its label so the 6-pixel spacing leaves no gap; an empty price hides
    // the whole widget.
    m_change->setVisible(!text.change.isEmpty());
    setVisible(!text.price.isEmpty());
    // Runs on every live price: one colour, not the whole token table.
    const widgets::DesignTokens& tokens = widgets::activeTokens();
    widgets::setOwnStyleSheet(m_change, QStringLiteral("color: ") +
                                            widgets::cssColour(text.rising ? tokens.up : tokens.down) + u';');
}

void LastPriceLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        refresh(); // the up and down colours of the new theme
    QWidget::changeEvent(event);
}

} // namespace talvo::top
