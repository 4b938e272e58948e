#pragma once
// Painting shared by the picker's button and its rows: the canonical with its source part muted,
// the source badge (futures markets styled apart) and the picker's marks.

#include "ui/widgets/DesignTokens.h"

#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace talvo::top {

// Twenty-four-unit line drawings for widgets::svgPixmap.
inline const QString kSearchMark = QStringLiteral(R"(<circle cx="11" cy="11" r="6.5"/><path d="M16 16l4.5 4.5"/>)");
inline const QString kOpenMark = QStringLiteral(R"(<path d="M6.5 9.5l5.5 5.5 5.5-5.5"/>)");

// The font of the source badge, derived from the widget's font.
QFont badgeFont(const QFont& base);
int sourceBadgeWidth(const QFont& base, const QString& source);
// The badge vertically centred in `area`, starting at its left edge; returns the width used.
int paintSourceBadge(QPainter& painter, const QRect& area, const QString& source, bool futures,
                     const widgets::DesignTokens& tokens);

// Whole pixels that always hold `text`: rounded-down advances would make it elide.
int roomFor(const QFont& font, const QString& text);
int canonicalWidth(const QFont& font, const QString& canonical);
// The canonical with its source part muted, left-aligned in `area` and elided on the right;
// returns the width used.
int paintCanonical(QPainter& painter, const QRect& area, const QString& canonical, const QColor& text,
                   const QColor& muted);

} // namespace talvo::top
