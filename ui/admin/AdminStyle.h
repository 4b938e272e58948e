#pragma once
// The administration console's own style rules (tab row, cards, tables, badges, bars, the
// estimate box), in the tokens of a theme; and the card every section is made of.

#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/LiveText.h"

#include <QString>

class QFrame;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace talvo::admin {

QString adminStyleSheet(const widgets::DesignTokens& tokens);

struct AdminCard final {
    QFrame* frame;
    QVBoxLayout* layout;
    QHBoxLayout* head; // the title on the left; a section adds its buttons on the right
};
AdminCard makeCard(const QString& titleKey, QWidget* parent);
// A word-wrapped line in a tone ("secondary", "muted", …) that follows the locale.
QLabel* makeNote(widgets::TextSource text, QWidget* parent, const QString& tone = QStringLiteral("secondary"));
// A badge in a tone: "" neutral, "good", "warn", "bad" or "accent".
QLabel* makeBadge(widgets::TextSource text, const QString& tone, QWidget* parent);
// A table's column head.
QLabel* makeColumnHead(const QString& key, QWidget* parent);

} // namespace talvo::admin
