/*
 * The audit log section. Editing any filter shows or hides the clear button and restarts a 300 ms
 * timer. When the timer fires, the filters are stored in m_applied, the cursor stack is emptied,
 * the shown page is forgotten, and a fetch starts. Each fetch builds its query from m_applied and
 * the current cursor, then goes through PageRequests. The answer is parsed, the table is rebuilt,
 * and the pager is refreshed. The pager buttons push or pop cursors and fetch again with the same
 * applied filters. A weak copy of m_alive keeps a timer that fires late from reaching a destroyed
 * section.
 */
#include "ui/admin/AuditSection.h"

#include "ui/admin/AdminControls.h"
#include "ui/admin/AdminFormat.h"
#include "ui/admin/AdminLog.h"
#include "ui/admin/AdminStyle.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/Numbers.h"
#include "ui/net/AbortSignal.h"
#include "ui/net/ServiceClient.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/ErrorBox.h"
#include "ui/widgets/LabelledField.h"
#include "ui/widgets/PageState.h"

#include <QFrame>
#include <QGridLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::admin {

namespace {

// U+200B is a zero-width space: it takes no room on screen but lets word wrap break there.
constexpr QChar kBreak(0x200B); // lets a long JSON text wrap anywhere
constexpr int kBreakEveryChars = 12;

// Null, missing, numeric or other non-string values all become nullopt, so they show as a dash
// instead of as empty text.
std::optional<QString> optionalText(const QJsonValue& value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// Server strings are shown as plain text, so markup in an actor or target name is not rendered.
// The text stays selectable for copying.
QLabel* cell(const QString& text, QWidget* parent, bool mono = false)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (mono)
        label->setProperty("mono", true);
    return label;
}

} // namespace

// A body without an "entries" array yields an empty page. A missing "at" reads as 0. An empty
// "next_cursor" string counts as no cursor, so the Next button is not enabled for a page that has
// no successor.
AuditPageRows auditPageFromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    AuditPageRows page;
    for (const QJsonValue& each : object.value("entries").toArray()) {
        const QJsonObject entry = each.toObject();
        AuditEntryRow row;
        row.atMs = static_cast<qint64>(entry.value("at").toDouble());
        row.actor = entry.value("actor").toString();
        row.action = entry.value("action").toString();
        row.target = optionalText(entry.value("target"));
        row.ip = optionalText(entry.value("ip"));
        row.data = entry.value("data").toObject();
        page.entries.append(row);
    }
    page.nextCursor = optionalText(object.value("next_cursor"));
    if (page.nextCursor && page.nextCursor->isEmpty())
        page.nextCursor.reset();
    return page;
}

bool AuditFilters::any() const
{
    return !actor.isEmpty() || !action.isEmpty() || !target.isEmpty() || !from.isEmpty() || !until.isEmpty();
}

// Parameters are added in a fixed order: actor, action, target, from, to, limit, then cursor.
// Texts are trimmed, and a blank or whitespace-only text is left out. A time goes in as
// milliseconds only when utcValueToMs accepts it. The `until` filter is sent under the name "to".
net::Query auditQuery(const AuditFilters& filters, const std::optional<QString>& cursor)
{
    net::Query query;
    const auto addText = [&query](const QString& name, const QString& text) {
        if (!text.trimmed().isEmpty())
            query.append({name, text.trimmed()});
    };
    const auto addTime = [&query](const QString& name, const QString& value) {
        if (const std::optional<qint64> ms = utcValueToMs(value))
            query.append({name, static_cast<double>(*ms)});
    };
    addText(QStringLiteral("actor"), filters.actor);
    addText(QStringLiteral("action"), filters.action);
    addText(QStringLiteral("target"), filters.target);
    addTime(QStringLiteral("from"), filters.from);
    addTime(QStringLiteral("to"), filters.until);
    // The limit is always sent. The cursor is sent only past the first page, because
    // CursorStack::current() is empty at depth 0.
    query.append({QStringLiteral("limit"), AuditSection::kPageSize});
    if (cursor)
        query.append({QStringLiteral("cursor"), *cursor});
    return query;
}

// A zero-width break goes after every ',' and ':' and after any 12 characters in a row without
// one, and the run count restarts at each break. For example, {"a":1} becomes {"a": then a break,
// then 1}. The reserve allows one break per 12 characters plus a little slack; extra breaks from
// punctuation just grow the string.
QString auditDataText(const QJsonObject& data)
{
    if (data.isEmpty())
        return kDash.toString();
    const QString json = compactJson(data);
    QString text;
    text.reserve(json.size() + json.size() / kBreakEveryChars + 8);
    int run = 0;
    for (const QChar c : json) {
        text.append(c);
        ++run;
        if (c == u',' || c == u':' || run >= kBreakEveryChars) {
            text.append(kBreak);
            run = 0;
        }
    }
    return text;
}

// The initializer order follows the member order. m_state and m_pageError are declared before
// m_requests, so they exist when m_requests takes them. m_pager comes after m_requests but is only
// used by refreshPager, which first runs from the fetch at the end of this body.
AuditSection::AuditSection(frame::FrameServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_actor(new QLineEdit)
    , m_action(new QLineEdit)
    , m_target(new QLineEdit)
    , m_from(new UtcField)
    , m_until(new UtcField)
    , m_clear(widgets::makeButton(widgets::catalogText(QStringLiteral("adminAudit.clear")),
                                  widgets::ButtonVariant::Ghost, nullptr))
    , m_state(new widgets::PageState(services.countdown, services.network))
    , m_pageError(new widgets::ErrorBox(services.countdown, services.network))
    , m_requests(services.client, m_state, m_pageError, [this] { refreshPager(); })
    , m_pager(new Pager)
{
    setObjectName(QStringLiteral("auditSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const AdminCard card = makeCard(QStringLiteral("adminAudit.title"), this);
    layout->addWidget(card.frame);
    // The clear button is created without a parent and reparented into the card's head here. It
    // stays hidden until some filter has text.
    m_clear->setParent(card.frame);
    m_clear->setObjectName(QStringLiteral("clearFilters"));
    m_clear->hide();
    card.head->addWidget(m_clear);
    connect(m_clear, &QPushButton::clicked, this, &AuditSection::clearFilters);

    auto* filters = new QWidget(card.frame);
    filters->setObjectName(QStringLiteral("auditFilters"));
    auto* grid = new QGridLayout(filters);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(widgets::metrics::kSpace12Px);
    // Each filter gets one grid column of equal stretch, in the order listed, labelled with its
    // catalog key.
    const struct {
        QWidget* control;
        const char* name;
        const char* label;
    } fields[] = {{m_actor, "actorFilter", "adminAudit.actor"},
                  {m_action, "actionFilter", "adminAudit.action"},
                  {m_target, "targetFilter", "adminAudit.target"},
                  {m_from, "fromFilter", "adminAudit.from"},
                  {m_until, "untilFilter", "adminAudit.until"}};
    int column = 0;
    for (const auto& each : fields) {
        each.control->setObjectName(QString::fromLatin1(each.name));
        auto* field =
            new widgets::LabelledField(widgets::catalogText(QString::fromLatin1(each.label)), each.control, filters);
        if (each.control == m_actor)
            field->setHint(widgets::catalogText(QStringLiteral("adminAudit.actorHint")));
        grid->addWidget(field, 0, column, Qt::AlignTop);
        grid->setColumnStretch(column, 1);
        ++column;
    }
    card.layout->addWidget(filters);
    for (QLineEdit* text : {m_actor, m_action, m_target})
        connect(text, &QLineEdit::textChanged, this, &AuditSection::filtersEdited);
    // UtcField is connected through QLineEdit's signal, so raw keystrokes in a time field restart
    // the debounce just as the text fields do.
    for (UtcField* time : {m_from, m_until})
        connect(time, &QLineEdit::textChanged, this, &AuditSection::filtersEdited);

    m_state->setParent(card.frame);
    m_state->setSkeletonLines(kSkeletonLines);
    m_state->setEmptyText(widgets::catalogText(QStringLiteral("adminAudit.emptyTitle")),
                          widgets::catalogText(QStringLiteral("adminAudit.emptyText")));
    // A retry fetches again with the same applied filters and cursor, so it repeats the page that
    // failed.
    m_state->setRetryAction([this] { fetch(); });
    card.layout->addWidget(m_state);
    m_pageError->setParent(card.frame);
    m_pageError->setObjectName(QStringLiteral("pageError"));
    m_pageError->setRetryAction([this] { fetch(); });
    m_pageError->hide();
    card.layout->addWidget(m_pageError);
    m_pager->setParent(card.frame);
    card.layout->addWidget(m_pager);
    // A Next click is ignored while a load runs or when the last answer had no cursor. Otherwise
    // the cursor is pushed first, so fetch() sends it as current().
    connect(m_pager, &Pager::nextRequested, this, [this] {
        if (!m_nextCursor || m_requests.loading())
            return;
        m_cursors.push(*m_nextCursor);
        fetch();
    });
    // Popping at depth 1 returns to the first page, which fetch() then requests without a cursor.
    connect(m_pager, &Pager::previousRequested, this, [this] {
        if (m_cursors.depth() == 0 || m_requests.loading())
            return;
        m_cursors.pop();
        fetch();
    });
    // The range numbers are formatted for the locale, so a locale change re-renders them.
    widgets::onLocaleChange(this, [this] { refreshPager(); });
    // The first page loads at once with empty applied filters, before the user types anything.
    fetch();
}

AuditSection::~AuditSection()
{
    // A debounce still pending is cancelled so its callback does not run for a section that is
    // being destroyed.
    m_services.timers.cancel(m_debounce);
}

AuditFilters AuditSection::filters() const
{
    return AuditFilters{m_actor->text(), m_action->text(), m_target->text(), m_from->value(), m_until->value()};
}

// Each clear() emits textChanged, so filtersEdited runs once per field. Each call cancels the
// previous timer, so only one applyFilters follows.
void AuditSection::clearFilters()
{
    for (QLineEdit* field : {static_cast<QLineEdit*>(m_actor), m_action, m_target, static_cast<QLineEdit*>(m_from),
                             static_cast<QLineEdit*>(m_until)})
        field->clear();
}

void AuditSection::filtersEdited()
{
    // Visibility follows the raw texts, so an unfinished or invalid date still shows the clear
    // button even though it is left out of the query.
    const bool any = !m_actor->text().isEmpty() || !m_action->text().isEmpty() || !m_target->text().isEmpty() ||
                     !m_from->text().isEmpty() || !m_until->text().isEmpty();
    m_clear->setVisible(any);
    m_services.timers.cancel(m_debounce);
    std::weak_ptr<bool> alive = m_alive;
    // Each edit cancels the previous timer and starts a new 300 ms one, so filters apply only
    // after typing pauses. The weak copy of m_alive stops the callback once the section is gone.
    m_debounce = m_services.timers.once(kFilterDelayMs, [this, alive] {
        if (alive.lock())
            applyFilters();
    });
}

void AuditSection::applyFilters()
{
    // The timer has already fired, so its id is dropped and a later cancel does not target it.
    m_debounce = 0;
    m_applied = filters();
    // New filters start again at the first page. forgetPage makes that fetch show the loading
    // state instead of keeping the old page on screen.
    m_cursors.reset();
    m_requests.forgetPage();
    fetch();
}

void AuditSection::fetch()
{
    m_requests.get(QStringLiteral("/admin/audit"), auditQuery(m_applied, m_cursors.current()),
                   [this](const QJsonValue& body) {
                       const AuditPageRows page = auditPageFromJson(body);
                       m_entries = page.entries;
                       m_nextCursor = page.nextCursor;
                       renderTable();
                       refreshPager();
                   });
}

// An empty page shows the empty state and builds no table. Otherwise a new grid is built from
// m_entries and handed to the PageState. Each entry takes two grid rows: a rule spanning all six
// columns, then its cells. For example, the first entry uses rows 1 and 2, and the second uses
// rows 3 and 4.
void AuditSection::renderTable()
{
    if (m_entries.isEmpty()) {
        m_state->showEmpty();
        return;
    }
    auto* table = new QWidget;
    table->setObjectName(QStringLiteral("auditTable"));
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, widgets::metrics::kSpace4Px, 0, 0);
    grid->setHorizontalSpacing(widgets::metrics::kSpace16Px);
    grid->setVerticalSpacing(widgets::metrics::kSpace6Px);
    const char* const heads[] = {"adminAudit.time",   "adminAudit.actor", "adminAudit.action",
                                 "adminAudit.target", "adminAudit.ip",    "adminAudit.details"};
    int column = 0;
    for (const char* head : heads)
        grid->addWidget(makeColumnHead(QString::fromLatin1(head), table), 0, column++);
    int row = 1;
    for (const AuditEntryRow& entry : std::as_const(m_entries)) {
        auto* rule = new QFrame(table);
        rule->setObjectName(QStringLiteral("rowRule"));
        grid->addWidget(rule, row++, 0, 1, 6);
        grid->addWidget(cell(timeText(entry.atMs), table, true), row, 0, Qt::AlignTop);
        grid->addWidget(cell(entry.actor, table, true), row, 1, Qt::AlignTop);
        grid->addWidget(cell(entry.action, table, true), row, 2, Qt::AlignTop);
        grid->addWidget(cell(entry.target.value_or(kDash.toString()), table, true), row, 3, Qt::AlignTop);
        grid->addWidget(cell(entry.ip.value_or(kDash.toString()), table, true), row, 4, Qt::AlignTop);
        QLabel* details = cell(auditDataText(entry.data), table, true);
        details->setObjectName(QStringLiteral("auditData"));
        details->setWordWrap(true);
        details->setProperty("tone", QStringLiteral("secondary"));
        // Only entries with data get the indented JSON tooltip; an empty object shows just the
        // dash.
        if (!entry.data.isEmpty())
            details->setToolTip(indentedJson(entry.data));
        grid->addWidget(details, row, 5, Qt::AlignTop);
        ++row;
    }
    // Only the details column stretches, so the long JSON text takes the spare width and the other
    // columns stay at their content width.
    grid->setColumnStretch(5, 1);
    m_table = table;
    m_state->setContent(table);
    m_state->showContent();
}

// The pager is hidden until a page is shown and whenever that page is empty. From and to come from
// the cursor depth; for example, at depth 2 with 50 per page, a page of 50 entries reads 101 to
// 150. No total is shown, because the cursor answers carry none.
void AuditSection::refreshPager()
{
    const bool shown = m_requests.hasPage() && !m_entries.isEmpty();
    m_pager->setVisible(shown);
    if (!shown)
        return;
    const int from = m_cursors.firstRow(kPageSize);
    const int to = from + static_cast<int>(m_entries.size()) - 1;
    m_pager->setRange(i18n::text(QStringLiteral("adminAudit.range"),
                                 {{"from", i18n::localNumber(from, 0)}, {"to", i18n::localNumber(to, 0)}}));
    // Previous is offered whenever a cursor was pushed, and Next only when the answer gave a
    // cursor.
    m_pager->setState(m_cursors.depth() > 0, m_nextCursor.has_value(), m_requests.loading());
}

} // namespace talvo::admin
