#pragma once
// Small pieces the Telegram tab, the wallet-token card and the notice share: a badge, a catalog
// sentence with one value in the monospace font, a label whose link opens in the system browser,
// a two-column list of labels and values, and the numbered step of an instruction.

#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/LiveText.h"

#include <QString>
#include <QVariantHash>

class QGridLayout;
class QLabel;
class QWidget;

namespace talvo::frame {
class ExternalLinks;
}

namespace talvo::linking {

// The rules of the linking views (on top of the account page's), in the tokens of a theme.
QString linkingStyleSheet(const widgets::DesignTokens& tokens);
// A badge in the account page's look; `tone` "good" or "bad" colours it.
QLabel* makeBadge(const QString& text, QWidget* parent, const QString& tone = {});
// Rich text of `key` where the placeholder `name` is `value` in the monospace font.
QString withMonospace(const QString& key, const QString& name, const QString& value, const QVariantHash& others = {});
// `text` as a link to `url`, rich text.
QString linkHtml(const QString& url, const QString& text);
// A label for rich text whose links go through `links` (only allowed addresses open).
QLabel* makeRichLabel(frame::ExternalLinks& links, QWidget* parent);
// A plain label in the monospace font.
QLabel* makeMono(const QString& text, QWidget* parent);
// Appends a row of a label in secondary text and a value to a two-column grid.
void addListRow(QGridLayout* grid, const QString& labelKey, QWidget* value);
// "1." and a word-wrapped text, for numbered instructions.
QWidget* makeNumbered(int number, QWidget* content, QWidget* parent);

} // namespace talvo::linking
