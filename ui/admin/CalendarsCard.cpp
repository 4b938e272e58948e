/*
 * Builds the calendars card: a list loaded from /admin/calendars, a detail pane for the selected
 * calendar, and a closure preview below. The ResourceLoader holds the data; the list state widget
 * calls makePanes to render it, and every `changed` signal from the loader calls refreshPreview.
 * The selection is kept only as an id string in m_selectedId and is resolved against the data on
 * each render. Dialog saves connect to a loader reload, and rule deletions hand a reload to
 * reportChange, so every change goes through the loader and re-renders the panes.
 */
#include "ui/admin/CalendarsCard.h"

#include "ui/admin/AdminFormat.h"
#include "ui/admin/AdminStyle.h"
#include "ui/admin/CalendarDialogs.h"
#include "ui/admin/ClosurePreview.h"
#include "ui/admin/FormDialog.h"
#include "ui/admin/MarketAdminParts.h"
#include "ui/core/Timers.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/Numbers.h"
#include "ui/i18n/ZoneTime.h"
#include "ui/net/ResourceLoader.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/PageState.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::admin {

namespace {

QString kindKey(const QString& kind)
{
    return QStringLiteral("adminCalendars.kind.") + kind;
}

} // namespace

// Ids are compared as text through idText, so a numeric id 7 matches "7". An empty or stale id,
// for example one whose calendar has been removed by the last reload, falls back to the first
// calendar; only an empty array gives none.
std::optional<QJsonObject> selectedCalendar(const QJsonArray& calendars, const QString& selectedId)
{
    if (calendars.isEmpty())
        return std::nullopt;
    for (const QJsonValue& each : calendars) {
        if (idText(each.toObject().value("id")) == selectedId)
            return each.toObject();
    }
    return calendars.first().toObject();
}

CalendarsCard::CalendarsCard(frame::FrameServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_loader(new net::ResourceLoader(services.client, this))
{
    setObjectName(QStringLiteral("calendarsCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const AdminCard card = makeCard(QStringLiteral("adminCalendars.title"), this);
    layout->addWidget(card.frame);
    auto* add = widgets::makeButton(widgets::catalogText(QStringLiteral("adminCalendars.add")),
                                    widgets::ButtonVariant::Default, card.frame);
    add->setObjectName(QStringLiteral("addCalendar"));
    card.head->addWidget(add);
    // Passing no calendar opens the dialog without existing data, unlike the edit button in the
    // detail pane.
    connect(add, &QPushButton::clicked, this, [this] { openCalendarDialog(std::nullopt); });
    m_state = makeListState(
        services, *m_loader, QStringLiteral("adminCalendars.empty"), {},
        [this](const QJsonValue& data) { return makePanes(data); }, card.frame);
    card.layout->addWidget(m_state);
    // The preview sits in its own layout outside the state widget, so re-rendering the panes
    // leaves it in place; refreshPreview alone decides when it is replaced.
    m_previewHost = new QVBoxLayout;
    m_previewHost->setContentsMargins(0, widgets::metrics::kSpace8Px, 0, 0);
    card.layout->addLayout(m_previewHost);
    // The connection is made before start so that the first data that arrives also builds the
    // preview.
    connect(m_loader, &net::ResourceLoader::changed, this, [this] { refreshPreview(); });
    m_loader->setRequest(QStringLiteral("/admin/calendars"));
    m_loader->start();
}

void CalendarsCard::select(const QString& calendarId)
{
    m_selectedId = calendarId;
    // Before the first load, only the id is stored, and it is used when the data arrives.
    if (m_loader->hasData())
        m_loader->setData(m_loader->data()); // renders again with the new selection
}

QWidget* CalendarsCard::makePanes(const QJsonValue& data)
{
    const QJsonArray calendars = data.toArray();
    const std::optional<QJsonObject> selected = selectedCalendar(calendars, m_selectedId);
    // The resolved id is written back, so a fallback to the first calendar becomes the real
    // selection. The selection bar and later calls to refreshPreview then agree with the detail
    // pane.
    if (selected)
        m_selectedId = idText(selected->value("id"));
    auto* panes = new QWidget;
    panes->setObjectName(QStringLiteral("calendarPanes"));
    auto* row = new QHBoxLayout(panes);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(widgets::metrics::kSpace24Px);
    // The list and detail share the width 2 to 3; with no calendars, only the list is added.
    row->addWidget(makeList(calendars), 2, Qt::AlignTop);
    if (selected)
        row->addWidget(makeDetail(*selected), 3, Qt::AlignTop);
    return panes;
}

QWidget* CalendarsCard::makeList(const QJsonArray& calendars)
{
    GridTable table(QStringLiteral("calendarsTable"),
                    {QString(), QStringLiteral("adminCalendars.code"), QStringLiteral("adminCalendars.tz"),
                     QStringLiteral("adminCalendars.rules")});
    table.grid()->setHorizontalSpacing(widgets::metrics::kSpace12Px);
    for (const QJsonValue& each : calendars) {
        const QJsonObject calendar = each.toObject();
        const QString id = idText(calendar.value("id"));
        const int row = table.addRow();
        // The whole row is one button under its cells.
        auto* hit = new QPushButton(table.grid()->parentWidget());
        hit->setObjectName(QStringLiteral("calendarRow"));
        hit->setProperty("calendarId", id);
        hit->setCursor(Qt::PointingHandCursor);
        hit->setAccessibleName(calendar.value("code").toString());
        // The button spans all four columns and is created before the bar and the cells, so it
        // lies beneath them. Because those are transparent to the mouse, a click anywhere on the
        // row reaches the button.
        table.grid()->addWidget(hit, row, 0, 1, 4);
        connect(hit, &QPushButton::clicked, this, [this, id] { select(id); });
        auto* bar = new QFrame(table.grid()->parentWidget());
        bar->setObjectName(QStringLiteral("selectionBar"));
        // The property is fixed at build time, so a changed selection shows only after a
        // re-render, which select triggers.
        bar->setProperty("selected", id == m_selectedId);
        bar->setAttribute(Qt::WA_TransparentForMouseEvents);
        table.grid()->addWidget(bar, row, 0);
        const QList<QLabel*> cells{
            table.addText(row, 1, calendar.value("code").toString(), true),
            table.addText(row, 2, calendar.value("tz").toString(), true, QStringLiteral("secondary")),
            table.addText(row, 3, i18n::localNumber(static_cast<double>(calendar.value("rules").toArray().size())))};
        for (QLabel* cell : cells) {
            cell->setTextInteractionFlags(Qt::NoTextInteraction);
            cell->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }
    table.stretchColumn(2);
    return table.widget();
}

QWidget* CalendarsCard::makeDetail(const QJsonObject& calendar)
{
    auto* detail = new QWidget;
    detail->setObjectName(QStringLiteral("calendarDetail"));
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(widgets::metrics::kSpace8Px);
    auto* head = new QHBoxLayout;
    head->setSpacing(widgets::metrics::kSpace8Px);
    auto* name = new QLabel(calendar.value("name").toString(), detail);
    name->setObjectName(QStringLiteral("blockTitle"));
    head->addWidget(name);
    const QString tz = calendar.value("tz").toString();
    head->addWidget(makeBadge(widgets::fixedText(tz), QString(), detail));
    // The offset is worked out once, from the clock at render time, and stays the same until the
    // panes are built again.
    const QString offset = i18n::offsetLabelAt(m_services.timers.nowMs(), i18n::zoneNamed(tz));
    auto* offsetNow = makeNote(widgets::catalogText(QStringLiteral("adminCalendars.offsetNow"), {{"offset", offset}}),
                               detail, QStringLiteral("muted"));
    offsetNow->setObjectName(QStringLiteral("offsetNow"));
    offsetNow->setWordWrap(false);
    head->addWidget(offsetNow);
    head->addStretch(1);
    auto* edit = widgets::makeButton(widgets::catalogText(QStringLiteral("adminCalendars.edit")),
                                     widgets::ButtonVariant::Default, detail);
    edit->setObjectName(QStringLiteral("editCalendar"));
    // The lambda captures the calendar JSON by value, so the dialog opens with the data from this
    // render even if a reload comes later.
    connect(edit, &QPushButton::clicked, this, [this, calendar] { openCalendarDialog(calendar); });
    head->addWidget(edit);
    auto* addRule = widgets::makeButton(widgets::catalogText(QStringLiteral("adminCalendars.addRule")),
                                        widgets::ButtonVariant::Default, detail);
    addRule->setObjectName(QStringLiteral("addRule"));
    connect(addRule, &QPushButton::clicked, this, [this, calendar] { openRuleDialog(calendar, std::nullopt); });
    head->addWidget(addRule);
    column->addLayout(head);
    const QJsonValue note = calendar.value("note");
    if (note.isString() && !note.toString().isEmpty())
        column->addWidget(makeNote(widgets::fixedText(note.toString()), detail));

    const QJsonArray rules = calendar.value("rules").toArray();
    // With no rules, the pane ends with the note and builds no rules table.
    if (rules.isEmpty()) {
        auto* open =
            makeNote(widgets::catalogText(QStringLiteral("adminCalendars.noRules")), detail, QStringLiteral("muted"));
        open->setObjectName(QStringLiteral("noRules"));
        column->addWidget(open);
        return detail;
    }
    GridTable table(QStringLiteral("rulesTable"), {QStringLiteral("adminCalendars.ruleColumn"),
                                                   QStringLiteral("adminCalendars.note"), QString(), QString()});
    const QString calendarId = idText(calendar.value("id"));
    for (const QJsonValue& each : rules) {
        const ClosureRule rule = ruleFromJson(each.toObject());
        const int row = table.addRow();
        auto* cell = new QWidget;
        auto* line = new QHBoxLayout(cell);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(widgets::metrics::kSpace8Px);
        line->addWidget(makeBadge(widgets::catalogText(kindKey(rule.kind)), QString(), cell));
        auto* text = new QLabel(ruleText(rule), cell);
        text->setObjectName(QStringLiteral("ruleText"));
        text->setProperty("mono", true);
        line->addWidget(text);
        line->addStretch(1);
        table.addWidget(row, 0, cell);
        table.addText(row, 1, rule.note, false, QStringLiteral("secondary"));
        auto* editRule = widgets::makeButton(widgets::catalogText(QStringLiteral("adminCalendars.edit")),
                                             widgets::ButtonVariant::Ghost, nullptr);
        editRule->setObjectName(QStringLiteral("editRule"));
        connect(editRule, &QPushButton::clicked, this, [this, calendar, rule] { openRuleDialog(calendar, rule); });
        table.addWidget(row, 2, editRule);
        auto* remove = widgets::makeButton(widgets::catalogText(QStringLiteral("adminCalendars.delete")),
                                           widgets::ButtonVariant::Ghost, nullptr);
        remove->setObjectName(QStringLiteral("deleteRule"));
        // Only the two ids are captured, as text, because the delete path needs nothing else.
        connect(remove, &QPushButton::clicked, this,
                [this, calendarId, ruleId = rule.id] { deleteRule(calendarId, ruleId); });
        table.addWidget(row, 3, remove);
    }
    table.stretchColumn(1);
    column->addWidget(table.widget());
    return detail;
}

void CalendarsCard::refreshPreview()
{
    if (!m_loader->hasData())
        return;
    const std::optional<QJsonObject> selected = selectedCalendar(m_loader->data().toArray(), m_selectedId);
    const QString key = selected ? compactJson(*selected) : QString();
    // The key is the selected calendar's whole JSON, so any change to its name, zone, note or
    // rules gives a new key and a new preview. A reload with identical data keeps the existing
    // preview and the closures it has already fetched. With the same key, the preview is rebuilt
    // only if it was destroyed while a calendar is still selected.
    if (key == m_previewKey && (m_preview || !selected))
        return;
    m_previewKey = key;
    // m_preview is a QPointer, so it is null if the widget is already gone, and deleting null does
    // nothing. If the selection disappears, for example when the list becomes empty, the key
    // changes to empty text, the old preview is deleted here and no new one is made.
    delete m_preview;
    if (!selected)
        return;
    // The new preview fetches its own closures as it is constructed, so building it here is what
    // starts the request.
    m_preview = new ClosurePreview(m_services, idText(selected->value("id")), selected->value("tz").toString(), this);
    m_previewHost->addWidget(m_preview);
}

FormDialog* CalendarsCard::openCalendarDialog(const std::optional<QJsonObject>& calendar)
{
    FormDialog* dialog = admin::openCalendarDialog(m_services, window(), calendar);
    connect(dialog, &FormDialog::saved, m_loader, &net::ResourceLoader::reload);
    return dialog;
}

FormDialog* CalendarsCard::openRuleDialog(const QJsonObject& calendar, const std::optional<ClosureRule>& rule)
{
    FormDialog* dialog = admin::openRuleDialog(m_services, window(), calendar, rule);
    connect(dialog, &FormDialog::saved, m_loader, &net::ResourceLoader::reload);
    return dialog;
}

void CalendarsCard::deleteRule(const QString& calendarId, const QString& ruleId)
{
    // The card may be destroyed before the response arrives; the QPointer is then null and the
    // callback does nothing.
    QPointer<CalendarsCard> self(this);
    m_services.client.del(QStringLiteral("/admin/calendars/%1/rules/%2").arg(calendarId, ruleId), std::nullopt,
                          [self](const net::RequestResult& result) {
                              if (!self)
                                  return;
                              reportChange(self->m_services, result,
                                           i18n::text(QStringLiteral("adminCalendars.ruleDeleted")),
                                           [self] { self->m_loader->reload(); });
                          });
}

} // namespace talvo::admin
