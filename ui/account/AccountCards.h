#pragma once
// The building blocks every account tab is made of: a card with a title, paragraphs of
// secondary text, and the one style sheet of the account page (tab row, cards, tables).

#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/LiveText.h"

#include <QString>

class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace talvo::account {

struct Card final {
    QFrame* frame;
    QVBoxLayout* layout;
};

// A card with a bold title line (none without a key).
Card makeCard(const QString& titleKey, QWidget* parent);
// A word-wrapped label that follows the locale, in the given tone ("secondary", "muted", …).
QLabel* makeText(widgets::TextSource text, QWidget* parent, const QString& tone = QStringLiteral("secondary"));
QLabel* makeTitle(const QString& key, QWidget* parent);

// The account page's own rules, in the tokens of a theme.
QString accountStyleSheet(const widgets::DesignTokens& tokens);

} // namespace talvo::account
