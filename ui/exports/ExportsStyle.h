#pragma once
// The export card's own style rules (step buttons, radio cards, badges, meters), in the tokens
// of a theme.

#include "ui/widgets/DesignTokens.h"

#include <QString>

namespace talvo::exports {

QString exportsStyleSheet(const widgets::DesignTokens& tokens);

} // namespace talvo::exports
