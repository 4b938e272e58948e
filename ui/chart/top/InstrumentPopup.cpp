/*
 * Builds the open list: a search field on top, the scrolled InstrumentList, a no-matches line and
 * a footer of key hints, stacked in one column. Each change of the field's text, each new
 * instrument set and clearQuery run refilter, which swaps between the list and the line and
 * resizes the scroll area and the popup to the rows. Keys pressed in the field are intercepted:
 * arrows move the list's highlight, Return or Enter picks it, and Escape asks the picker to close,
 * while the focus stays in the field. Texts follow locale changes and the stylesheet follows
 * palette changes.
 */
#include "ui/chart/top/InstrumentPopup.h"

#include "ui/chart/top/InstrumentList.h"
#include "ui/chart/top/InstrumentMatch.h"
#include "ui/i18n/Localisation.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/StyleSheet.h"
#include "ui/widgets/ThemeManager.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace talvo::top {

namespace {

// Rules by selector; @name stands for a design token.
const char* const kPopupSheet = R"qss(
QFrame#instrumentPopup { background: @raised; border: @hairline solid @borderStrong; border-radius: @radiusPanel; }
QFrame#pickerFooter { border-top: @hairline solid @border; }
QLabel#pickerHints, QLabel#pickerNone { color: @muted; }
)qss";

} // namespace

InstrumentPopup::InstrumentPopup(QWidget* parent)
    : QFrame(parent)
    , m_search(new QLineEdit(this))
    , m_scroll(new QScrollArea(this))
    , m_list(new InstrumentList(m_scroll))
    , m_none(new QLabel(this))
    , m_hints(new QLabel(this))
{
    setObjectName(QStringLiteral("instrumentPopup"));
    setFixedWidth(kWidthPx);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* head = new QVBoxLayout;
    head->setContentsMargins(8, 8, 8, 6);
    m_search->setObjectName(QStringLiteral("instrumentSearch"));
    m_search->setClearButtonEnabled(true);
    // The popup filters the field's keys itself; see eventFilter.
    m_search->installEventFilter(this);
    head->addWidget(m_search);
    layout->addLayout(head);

    m_scroll->setObjectName(QStringLiteral("instrumentScroll"));
    // The scroll area takes over the list; widgetResizable lets the list follow the viewport's
    // width while its fixed height decides whether it scrolls.
    m_scroll->setWidget(m_list);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes no focus, so the keyboard stays with the search field.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(m_scroll);

    m_none->setObjectName(QStringLiteral("pickerNone"));
    m_none->setWordWrap(true);
    m_none->setContentsMargins(12, 10, 12, 12);
    m_none->setTextFormat(Qt::PlainText);
    layout->addWidget(m_none);

    auto* footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("pickerFooter"));
    auto* footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(12, 6, 12, 6);
    m_hints->setObjectName(QStringLiteral("pickerHints"));
    m_hints->setProperty("textRole", QStringLiteral("dense"));
    footerLayout->addWidget(m_hints);
    layout->addWidget(footer);

    connect(m_search, &QLineEdit::textChanged, this, [this] { refilter(); });
    connect(m_list, &InstrumentList::rowPicked, this, &InstrumentPopup::pickRow);
    connect(m_list, &InstrumentList::highlightChanged, this, &InstrumentPopup::keepHighlightInView);
    widgets::onLocaleChange(this, [this] { refreshTexts(); });
    restyle();
    // An initial refilter sizes the popup and shows the no-matches line until instruments arrive.
    refilter();
}

void InstrumentPopup::setInstruments(std::vector<market::Instrument> instruments)
{
    m_instruments = std::move(instruments);
    refilter();
}

void InstrumentPopup::refilter()
{
    // matchInstruments caps the rows at kPickerLimit, so the list never holds more.
    m_list->setRows(matchInstruments(m_instruments, m_search->text()));
    const bool none = m_list->count() == 0;
    m_scroll->setVisible(!none);
    m_none->setVisible(none);
    m_none->setText(i18n::text(QStringLiteral("search.none"), {{QStringLiteral("query"), m_search->text().trimmed()}}));
    // The scroll area is as tall as its rows plus 2 px, up to kMaxListHeightPx: 4 rows give 122
    // px, while 11 or more hit the 320 px cap and scroll.
    m_scroll->setFixedHeight(qMin(kMaxListHeightPx, m_list->count() * InstrumentList::kRowHeightPx + 2));
    // A new result starts scrolled to the top, in step with the first-row highlight setRows sets.
    m_scroll->verticalScrollBar()->setValue(0);
    // Resizes the frame to the new content; the picker's placement reads this size.
    adjustSize();
}

void InstrumentPopup::clearQuery()
{
    m_search->clear();
    refilter();
}

void InstrumentPopup::pickRow(int row)
{
    // Covers the -1 highlight that Return sends when there are no rows.
    if (row < 0 || row >= m_list->count())
        return;
    // A copy: whoever hears the pick may clear the query, and with it the rows.
    const QString canonical = m_list->rows()[static_cast<size_t>(row)].canonical;
    emit picked(canonical);
}

void InstrumentPopup::keepHighlightInView(int row)
{
    if (row < 0)
        return;
    const QRect box = m_list->rowRect(row);
    // Asks for the row's centre with a vertical margin of half a row plus one, so the whole row
    // ends up inside the viewport.
    m_scroll->ensureVisible(box.center().x(), box.center().y(), 0, box.height() / 2 + 1);
}

bool InstrumentPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        // Returning true swallows the key so the line edit does not also act on it; any other key
        // reaches the field and types normally.
        case Qt::Key_Down: m_list->moveHighlight(1); return true;
        case Qt::Key_Up: m_list->moveHighlight(-1); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: pickRow(m_list->highlight()); return true;
        case Qt::Key_Escape: emit closeRequested(); return true;
        default: break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void InstrumentPopup::refreshTexts()
{
    m_search->setPlaceholderText(i18n::text(QStringLiteral("search.placeholder")));
    m_search->setAccessibleName(i18n::text(QStringLiteral("search.label")));
    m_hints->setText(QStringList{i18n::text(QStringLiteral("search.navigate")),
                                 i18n::text(QStringLiteral("search.select")),
                                 i18n::text(QStringLiteral("search.close"))}
                         .join(QStringLiteral("   ")));
    // The no-matches line carries the current query as well, so it is rebuilt here in the new
    // language too.
    m_none->setText(i18n::text(QStringLiteral("search.none"), {{QStringLiteral("query"), m_search->text().trimmed()}}));
}

void InstrumentPopup::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QFrame::changeEvent(event);
}

void InstrumentPopup::restyle()
{
    // The application's palette changes with the theme; the popup's own rules follow it.
    const QString sheet = widgets::themedStyleSheet(QString::fromLatin1(kPopupSheet), widgets::activeTokens());
    // The active tokens replace the @name placeholders before the resulting rules are set on this
    // popup.
    widgets::setOwnStyleSheet(this, sheet);
}

} // namespace talvo::top
