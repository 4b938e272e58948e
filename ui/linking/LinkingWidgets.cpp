/*
 * Builds the small widgets and HTML snippets of the linking views. The widgets carry object names
 * and dynamic properties such as badge, badgeTone and mono. The rules of kLinkingSheet select on
 * these, once linkingStyleSheet has filled in a theme's tokens. Text placed into rich text is
 * HTML-escaped first. Rich labels send link clicks through ExternalLinks instead of opening them
 * themselves.
 */
#include "ui/linking/LinkingWidgets.h"

#include "ui/frame/ExternalLinks.h"
#include "ui/i18n/Localisation.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/StyleEngine.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace talvo::linking {

namespace {

// Rules by selector; @name stands for a design token.
const char* const kLinkingSheet = R"qss(
QLabel[tone="up"] { color: @up; }
QLabel[mono="true"], QLineEdit[mono="true"] { font-family: "@fontMono"; }
QFrame#monoBox, QFrame#vesperMessageBox { background: @bg; border: 1px solid @border; border-radius: @radiusControl; }
QLabel#cardTitle { font-weight: 600; }
QLabel#badge { color: @text2; background: @hover; border-radius: @radiusBadge; padding: @badgePadding; font-size: @smallFont; }
QLabel#badge[badgeTone="good"] { color: @up; background: @upSubtle; }
QLabel#badge[badgeTone="bad"] { color: @down; background: @downSubtle; }
QFrame#rowRule { background: @border; max-height: @hairline; min-height: @hairline; border: none; }
)qss";

} // namespace

QString linkingStyleSheet(const widgets::DesignTokens& tokens)
{
    return widgets::themedStyleSheet(QString::fromLatin1(kLinkingSheet), tokens);
}

QLabel* makeBadge(const QString& text, QWidget* parent, const QString& tone)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("badge"));
    label->setTextFormat(Qt::PlainText);
    // Without a tone the property stays unset and the neutral badge rule applies.
    if (!tone.isEmpty())
        label->setProperty("badgeTone", tone);
    return label;
}

QString withMonospace(const QString& key, const QString& name, const QString& value, const QVariantHash& others)
{
    // The placeholder first receives a marker character, so the whole sentence can be HTML-escaped
    // before the span replaces the marker; putting the span in first would escape its tags.
    const QString marker = QStringLiteral("\u0001");
    QVariantHash values = others;
    values.insert(name, marker);
    const QString text = i18n::text(key, values).toHtmlEscaped();
    const QString mono = QStringLiteral("<span style=\"font-family: '%1'\">%2</span>")
                             .arg(QString::fromLatin1(widgets::metrics::kFontMono), value.toHtmlEscaped());
    // Copied because text is const; every occurrence of the marker gets the span.
    return QString(text).replace(marker, mono);
}

QString linkHtml(const QString& url, const QString& text)
{
    // Both url and text are escaped, so a quote in the url cannot close the href attribute.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), text.toHtmlEscaped());
}

QLabel* makeRichLabel(frame::ExternalLinks& links, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    // Left off so clicks reach linkActivated and go through ExternalLinks rather than straight to
    // the system browser.
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // Captures links by reference, so the ExternalLinks object must outlive the label.
    QObject::connect(label, &QLabel::linkActivated, label, [&links](const QString& url) { links.openExternal(url); });
    return label;
}

QLabel* makeMono(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("mono", true);
    // Selectable so the value can be copied.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

void addListRow(QGridLayout* grid, const QString& labelKey, QWidget* value)
{
    // Uses rowCount as the next index, so the row goes below every row already in the grid.
    const int row = grid->rowCount();
    auto* label = new QLabel(i18n::text(labelKey), grid->parentWidget());
    label->setProperty("tone", QStringLiteral("secondary"));
    grid->addWidget(label, row, 0, Qt::AlignTop | Qt::AlignLeft);
    // The value fills its cell, so that wrapped text gets the height it needs.
    grid->addWidget(value, row, 1);
}

QWidget* makeNumbered(int number, QWidget* content, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(widgets::metrics::kSpace8Px);
    // e.g. 3 gives "3.".
    auto* mark = new QLabel(QString::number(number) + u'.', row);
    mark->setProperty("tone", QStringLiteral("secondary"));
    layout->addWidget(mark, 0, Qt::AlignTop);
    // Reparented into the row so it is deleted along with it.
    content->setParent(row);
    // Stretch 1 gives the content the row's spare width while the number keeps its own size.
    layout->addWidget(content, 1);
    return row;
}

} // namespace talvo::linking
