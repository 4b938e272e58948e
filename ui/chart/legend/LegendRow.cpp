/*
 * Lays out a legend row's parts left to right with a trailing stretch, placing them again only
 * when the list differs, and fades the whole row through an opacity effect.
 */
#include "ui/chart/legend/LegendRow.h"

#include "ui/chart/legend/LegendLayout.h"
#include "ui/widgets/KeptWidgets.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>

namespace talvo::legend {

namespace {
constexpr double kHiddenGroupOpacity = 0.3;
constexpr int kRowSpacingPx = 6;
} // namespace

LegendRow::LegendRow(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kRowSpacingPx);
    setFixedHeight(kRowPx - 2);
}

bool LegendRow::arrange(const QList<QWidget*>& parts)
{
    // Comparing the pointer lists skips the relayout when the same widgets come in the same order.
    if (parts == m_parts)
        return false;
    m_parts = parts;
    widgets::placeInOrder(m_layout, parts);
    m_layout->addStretch(1);
    return true;
}

void LegendRow::setFaded(bool faded)
{
    // Whether an effect is set is the faded state, so a repeated call does nothing.
    if (faded == (graphicsEffect() != nullptr))
        return;
    if (!faded) {
        setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(kHiddenGroupOpacity);
    setGraphicsEffect(effect);
}

} // namespace talvo::legend
