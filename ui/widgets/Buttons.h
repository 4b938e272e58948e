#pragma once
// Push buttons in the looks the style sheet knows (default, primary, danger, ghost), with a
// label that follows the locale.

#include "ui/widgets/LiveText.h"

class QPushButton;
class QWidget;

namespace talvo::widgets {

enum class ButtonVariant { Default, Primary, Danger, Ghost };

void setVariant(QPushButton* button, ButtonVariant variant);
QPushButton* makeButton(TextSource label, ButtonVariant variant, QWidget* parent);

} // namespace talvo::widgets
