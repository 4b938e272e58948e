/*
 * Dialog builders for a market calendar and for one of its closure rules. Each builder fills a
 * FormGrid from the stored JSON or from defaults, then sets a save step. The save step checks the
 * input and either reports an error through `done` or sends a POST for a new item or a PATCH for
 * an existing one. The request's outcome goes back through `done` via failureOf. Each dialog
 * deletes itself when closed. The returned pointer is valid only until then.
 */
#include "ui/admin/CalendarDialogs.h"

#include "ui/admin/AdminControls.h"
#include "ui/admin/FormDialog.h"
#include "ui/admin/MarketAdminParts.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ServiceClient.h"
#include "ui/widgets/LabelledField.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

namespace talvo::admin {

namespace {

// The combo items follow this order, and each item's data is the kind string itself, which the
// save step and the visibility logic read back.
const QStringList kRuleKinds{QStringLiteral("daily"), QStringLiteral("weekly"), QStringLiteral("once")};

widgets::LabelledField* labelled(const QString& key, QWidget* control)
{
    return new widgets::LabelledField(widgets::catalogText(key), control);
}

QLineEdit* makeLine(const QString& name, const QString& text, bool mono = false)
{
    auto* line = new QLineEdit;
    line->setObjectName(name);
    line->setText(text);
    if (mono)
        line->setProperty("mono", true);
    return line;
}

// Each item carries its day number as data and gets its text from the catalog on locale change.
// The key suffix index + kMonday equals that item's data. A day outside kMonday..kSunday is
// clamped to the first or last item.
QComboBox* makeWeekdays(const QString& name, int day)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    for (int each = kMonday; each <= kSunday; ++each)
        box->addItem(QString(), each);
    widgets::onLocaleChange(box, [box] {
        for (int index = 0; index < box->count(); ++index)
            box->setItemText(index, i18n::text(QStringLiteral("adminCalendars.weekday%1").arg(index + kMonday)));
    });
    box->setCurrentIndex(std::clamp(day, kMonday, kSunday) - kMonday);
    return box;
}

UtcField* makeDateField(const QString& name, const QString& value, i18n::DateTimeInputKind kind)
{
    auto* field = new UtcField(kind);
    field->setObjectName(name);
    field->setValue(value);
    return field;
}

} // namespace

// With no calendar, `stored` is an empty object, so every field starts blank except the zone,
// which defaults to "UTC" for a new calendar. The title shows the stored code only when editing.
FormDialog* openCalendarDialog(frame::FrameServices& services, QWidget* host,
                               const std::optional<QJsonObject>& calendar)
{
    auto* dialog = new FormDialog(host);
    dialog->setObjectName(QStringLiteral("calendarDialog"));
    dialog->setWide(false);
    const QJsonObject stored = calendar.value_or(QJsonObject{});
    if (calendar)
        dialog->setTitle(widgets::catalogText(QStringLiteral("adminCalendars.modalTitle"),
                                              {{"code", stored.value("code").toString()}}));
    else
        dialog->setTitle(widgets::catalogText(QStringLiteral("adminCalendars.newTitle")));
    FormGrid form(false);
    auto* code = makeLine(QStringLiteral("calendarCode"), stored.value("code").toString(), true);
    code->setPlaceholderText(QStringLiteral("CRYPTO_24_7"));
    form.add(labelled(QStringLiteral("adminCalendars.code"), code));
    auto* name = makeLine(QStringLiteral("calendarName"), stored.value("name").toString());
    form.add(labelled(QStringLiteral("adminCalendars.name"), name));
    auto* zone = makeLine(QStringLiteral("calendarZone"),
                          calendar ? stored.value("tz").toString() : QStringLiteral("UTC"), true);
    auto* zoneField = labelled(QStringLiteral("adminCalendars.tz"), zone);
    zoneField->setHint(widgets::catalogText(QStringLiteral("adminCalendars.tzHint")));
    form.add(zoneField);
    auto* note = makeLine(QStringLiteral("calendarNote"), stored.value("note").toString());
    form.add(labelled(QStringLiteral("adminCalendars.note"), note));
    dialog->setBody(form.widget());

    // An empty id means the calendar is new, so the save step POSTs to the collection. Otherwise
    // it PATCHes /admin/calendars/<id>.
    const QString id = calendar ? idText(stored.value("id")) : QString();
    // `services` is captured by reference, so it must outlive the dialog. The fields are captured
    // as pointers and are read only when Save runs.
    dialog->setSaveStep([&services, id, code, name, zone, note](const FormDialog::Done& done) {
        // An unrecognised zone stops the save with a message and sends no request. The body uses
        // the value knownZone returns, not the raw text.
        const std::optional<QString> tz = knownZone(zone->text());
        if (!tz) {
            done(i18n::text(QStringLiteral("adminCalendars.badTz")));
            return;
        }
        const QString noteText = note->text().trimmed();
        // A blank note is sent as JSON null rather than an empty string. The other texts are sent
        // trimmed, even when empty.
        const QJsonObject body{{"code", code->text().trimmed()},
                               {"name", name->text().trimmed()},
                               {"tz", *tz},
                               {"note", noteText.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(noteText)}};
        // `done` runs for every answer; failureOf decides whether it carries an error or reports
        // success.
        const auto answer = [done](const net::RequestResult& result) { done(failureOf(result)); };
        if (id.isEmpty())
            services.client.post(QStringLiteral("/admin/calendars"), body, answer);
        else
            services.client.patch(QStringLiteral("/admin/calendars/") + id, body, answer);
    });
    // deleteLater on close frees the dialog and its body, so the pointers captured above die with
    // it.
    QObject::connect(dialog, &widgets::Dialog::closed, dialog, &QObject::deleteLater);
    dialog->open();
    return dialog;
}

FormDialog* openRuleDialog(frame::FrameServices& services, QWidget* host, const QJsonObject& calendar,
                           const std::optional<ClosureRule>& rule)
{
    auto* dialog = new FormDialog(host);
    dialog->setObjectName(QStringLiteral("ruleDialog"));
    if (rule)
        dialog->setTitle(widgets::catalogText(QStringLiteral("adminCalendars.ruleEdit")));
    else
        dialog->setTitle(widgets::catalogText(QStringLiteral("adminCalendars.ruleNew"),
                                              {{"code", calendar.value("code").toString()}}));
    // A new rule starts from newClosureRule(), so both new and existing rules fill the form from
    // the same field set.
    const ClosureRule start = rule.value_or(newClosureRule());
    FormGrid form;
    auto* kind = new QComboBox;
    kind->setObjectName(QStringLiteral("ruleKind"));
    for (const QString& each : kRuleKinds)
        kind->addItem(QString(), each);
    widgets::onLocaleChange(kind, [kind] {
        for (int index = 0; index < kind->count(); ++index) {
            const QString key = QStringLiteral("adminCalendars.kindOption.") + kind->itemData(index).toString();
            kind->setItemText(index, i18n::text(key));
        }
    });
    // indexOf returns -1 for a kind not in the list, and the max turns that into the first item,
    // "daily".
    kind->setCurrentIndex(std::max(0, static_cast<int>(kRuleKinds.indexOf(start.kind))));
    auto* kindField = labelled(QStringLiteral("adminCalendars.kind"), kind);
    kindField->setHint(
        widgets::catalogText(QStringLiteral("adminCalendars.kindHint"), {{"tz", calendar.value("tz").toString()}}));
    form.add(kindField, true);

    // A rule without weekdays starts at Friday to Sunday.
    auto* fromDay = makeWeekdays(QStringLiteral("ruleFromDay"), start.fromDow.value_or(kFriday));
    auto* toDay = makeWeekdays(QStringLiteral("ruleToDay"), start.toDow.value_or(kSunday));
    auto* fromDayField = labelled(QStringLiteral("adminCalendars.fromDay"), fromDay);
    auto* toDayField = labelled(QStringLiteral("adminCalendars.toDay"), toDay);
    form.add(fromDayField);
    form.add(toDayField);
    auto* fromDate = makeDateField(QStringLiteral("ruleFromDate"), start.fromDate, i18n::DateTimeInputKind::Date);
    auto* toDate = makeDateField(QStringLiteral("ruleToDate"), start.toDate, i18n::DateTimeInputKind::Date);
    auto* fromDateField = labelled(QStringLiteral("adminCalendars.fromDate"), fromDate);
    auto* toDateField = labelled(QStringLiteral("adminCalendars.toDate"), toDate);
    form.add(fromDateField);
    form.add(toDateField);
    // Stored times are cut to minutes before they are shown in the time inputs.
    auto* fromTime =
        makeDateField(QStringLiteral("ruleFromTime"), cutToMinutes(start.fromTime), i18n::DateTimeInputKind::Time);
    auto* toTime =
        makeDateField(QStringLiteral("ruleToTime"), cutToMinutes(start.toTime), i18n::DateTimeInputKind::Time);
    form.add(labelled(QStringLiteral("adminCalendars.fromTime"), fromTime));
    form.add(labelled(QStringLiteral("adminCalendars.toTime"), toTime));
    auto* validFrom = makeDateField(QStringLiteral("ruleValidFrom"), start.validFrom, i18n::DateTimeInputKind::Date);
    auto* validTo = makeDateField(QStringLiteral("ruleValidTo"), start.validTo, i18n::DateTimeInputKind::Date);
    auto* validFromField = labelled(QStringLiteral("adminCalendars.validFrom"), validFrom);
    auto* validToField = labelled(QStringLiteral("adminCalendars.validTo"), validTo);
    form.add(validFromField);
    form.add(validToField);
    auto* note = makeLine(QStringLiteral("ruleNote"), start.note);
    widgets::bindText(note, widgets::catalogText(QStringLiteral("adminCalendars.notePlaceholder")),
                      [note](const QString& text) { note->setPlaceholderText(text); });
    form.add(labelled(QStringLiteral("adminCalendars.note"), note), true);
    dialog->setBody(form.widget());

    // "weekly" shows the weekday pair and the validity range. "once" shows the date pair and hides
    // the validity range. "daily" shows neither pair. The two time fields and the note stay
    // visible in every case.
    const auto showKind = [=] {
        const QString current = kind->currentData().toString();
        fromDayField->setVisible(current == u"weekly");
        toDayField->setVisible(current == u"weekly");
        fromDateField->setVisible(current == u"once");
        toDateField->setVisible(current == u"once");
        validFromField->setVisible(current != u"once");
        validToField->setVisible(current != u"once");
    };
    showKind();
    // This runs once for the starting kind and again on each change. The connection is tied to the
    // dialog, so it ends when the dialog does.
    QObject::connect(kind, &QComboBox::currentIndexChanged, dialog, showKind);

    const QString calendarId = idText(calendar.value("id"));
    const QString ruleId = rule ? rule->id : QString();
    // The draft takes every field whatever the kind. ruleBody decides what goes into the body and
    // returns an error instead when the combination is not valid, in which case no request is
    // sent.
    dialog->setSaveStep([=, &services](const FormDialog::Done& done) {
        ClosureRule draft;
        draft.kind = kind->currentData().toString();
        draft.fromDow = fromDay->currentData().toInt();
        draft.toDow = toDay->currentData().toInt();
        draft.fromDate = fromDate->value();
        draft.toDate = toDate->value();
        draft.fromTime = fromTime->value();
        draft.toTime = toTime->value();
        draft.validFrom = validFrom->value();
        draft.validTo = validTo->value();
        draft.note = note->text();
        const RuleBody body = ruleBody(draft);
        if (!body.body) {
            done(body.error);
            return;
        }
        const auto answer = [done](const net::RequestResult& result) { done(failureOf(result)); };
        // New rules are POSTed under the calendar's rules path, and existing ones are PATCHed at
        // that path plus "/<ruleId>".
        const QString path = QStringLiteral("/admin/calendars/%1/rules").arg(calendarId);
        if (ruleId.isEmpty())
            services.client.post(path, *body.body, answer);
        else
            services.client.patch(path + u'/' + ruleId, *body.body, answer);
    });
    QObject::connect(dialog, &widgets::Dialog::closed, dialog, &QObject::deleteLater);
    dialog->open();
    return dialog;
}

} // namespace talvo::admin
