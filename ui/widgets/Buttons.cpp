/*
 * Gives a push button its look through a "variant" dynamic property that the style sheet matches,
 * and builds pointing-hand buttons whose text comes from a TextSource.
 */
#include "ui/widgets/Buttons.h"

#include "ui/widgets/StyleSheet.h"

#include <QPushButton>

namespace talvo::widgets {

namespace {
const char* variantName(ButtonVariant variant)
{
    switch (variant) {
    case ButtonVariant::Primary: return "primary";
    case ButtonVariant::Danger: return "danger";
    case ButtonVariant::Ghost: return "ghost";
    case ButtonVariant::Default: break;
    }
    // Default yields an empty name, so no variant-specific rule matches.
    return "";
}
} // namespace

void setVariant(QPushButton* button, ButtonVariant variant)
{
    button->setProperty("variant", QString::fromLatin1(variantName(variant)));
    // The button is repolished so the style sheet applies the new property value.
    repolish(button);
}

QPushButton* makeButton(TextSource label, ButtonVariant variant, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setCursor(Qt::PointingHandCursor);
    setVariant(button, variant);
    bindText(button, std::move(label), [button](const QString& text) { button->setText(text); });
    return button;
}

} // namespace talvo::widgets
