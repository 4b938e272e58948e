#pragma once
// The shell's own style rules (top bar, rail, status bar, avatar and its menu), generated from
// the design tokens like the application's style sheet.

#include "ui/widgets/DesignTokens.h"

#include <QString>

namespace talvo::frame {

QString frameStyleSheet(const widgets::DesignTokens& tokens);

} // namespace talvo::frame
