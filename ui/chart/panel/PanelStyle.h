#pragma once
// The indicator panel's own style rules, generated from the design tokens of the active theme.

#include "ui/widgets/DesignTokens.h"

#include <QString>

namespace talvo::panel {

QString panelStyleSheet(const widgets::DesignTokens& tokens);

} // namespace talvo::panel
