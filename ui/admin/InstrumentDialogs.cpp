/*
 * Builds the admin console's instrument dialogs: adding an instrument, starting a backfill,
 * setting order-book collection and setting the display zone. Each opener fills a FormGrid with
 * labelled fields and wires small lambdas that recompute a hint, an estimate or an offset whenever
 * a field changes. It then installs a save step that reads the fields, lets a rule function
 * (instrumentBody, bookBody, zoneBody) turn them into a request body or an error, and either
 * reports that error through done or sends the request and reports failureOf(result).
 * closeAndDelete opens each dialog and deletes it once closed, and definitionCostsFromJson parses
 * the costs the space estimates use.
 */
#include "ui/admin/InstrumentDialogs.h"

#include "ui/admin/AdminControls.h"
#include "ui/admin/AdminStyle.h"
#include "ui/admin/CalendarRules.h"
#include "ui/admin/FormDialog.h"
#include "ui/admin/InstrumentRules.h"
#include "ui/admin/MarketAdminParts.h"
#include "ui/core/Timers.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/ZoneTime.h"
#include "ui/net/ServiceClient.h"
#include "ui/widgets/LabelledField.h"
#include "ui/widgets/Switch.h"
#include "ui/widgets/Toasts.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QSpinBox>

namespace talvo::admin {

namespace {

// Wraps a control in a LabelledField whose label is the catalog text of the key.
widgets::LabelledField* labelled(const QString& key, QWidget* control)
{
    return new widgets::LabelledField(widgets::catalogText(key), control);
}

// Builds a combo box from a JSON array, storing each whole item object as its data so the save
// step can read id and code back through currentData().toJsonObject(). The label starts with the
// item's code, or its name when there is no code key, and appends " · " and the field named by
// second when given: {"code":"X","tz":"UTC"} with second "tz" reads "X · UTC"; with second null it
// reads "X".
QComboBox* makeChoice(const QString& name, const QJsonArray& items, const char* second)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    for (const QJsonValue& each : items) {
        const QJsonObject item = each.toObject();
        const QString first = item.contains("code") ? item.value("code").toString() : item.value("name").toString();
        const QString label =
            second ? first + QStringLiteral(" · ") + item.value(QLatin1String(second)).toString() : first;
        box->addItem(label, item);
    }
    return box;
}

// Only a JSON number gives a value, truncated toward zero to whole milliseconds; null, strings and
// missing keys give nullopt, so the caller leaves its field untouched.
std::optional<qint64> msOf(const QJsonValue& value)
{
    return value.isDouble() ? std::optional<qint64>(static_cast<qint64>(value.toDouble())) : std::nullopt;
}

QString instrumentName(const QJsonObject& instrument)
{
    return instrument.value("canonical").toString();
}

// Ties deletion to closing, then opens, so each dialog here lives only while shown and callers
// must not keep the returned pointer past that.
void closeAndDelete(FormDialog* dialog)
{
    QObject::connect(dialog, &widgets::Dialog::closed, dialog, &QObject::deleteLater);
    dialog->open();
}

} // namespace

// A value that is not an array gives nullopt, kept distinct from an empty array, which gives an
// empty vector. Each element becomes one cost from tf_min, prediction (kept as raw JSON) and
// status; an element that is not an object reads as an empty object, giving tf_min 0, an undefined
// prediction and an empty status.
std::optional<std::vector<DefinitionCost>> definitionCostsFromJson(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    std::vector<DefinitionCost> costs;
    for (const QJsonValue& each : value.toArray()) {
        const QJsonObject object = each.toObject();
        costs.push_back(DefinitionCost{object.value("tf_min").toInt(), object.value("prediction"),
                                       object.value("status").toString()});
    }
    return costs;
}

// Shared by the add and zone dialogs. The completer matches kZoneSuggestions anywhere in the text
// regardless of case, so typing "pari" would offer any entry containing "Pari", and it is parented
// to the line so it goes with it.
QLineEdit* makeZoneLine(const QString& zone)
{
    auto* line = new QLineEdit(zone);
    line->setObjectName(QStringLiteral("zoneField"));
    line->setProperty("mono", true);
    auto* completer = new QCompleter(kZoneSuggestions, line);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    line->setCompleter(completer);
    widgets::bindText(line, widgets::catalogText(QStringLiteral("adminInstruments.zoneNone")),
                      [line](const QString& text) { line->setPlaceholderText(text); });
    return line;
}

FormDialog* openAddInstrumentDialog(frame::FrameServices& services, QWidget* host, const InstrumentChoices& choices)
{
    auto* dialog = new FormDialog(host, widgets::catalogText(QStringLiteral("adminInstruments.addSave")));
    dialog->setObjectName(QStringLiteral("addInstrumentDialog"));
    dialog->setTitle(widgets::catalogText(QStringLiteral("adminInstruments.addTitle")));
    FormGrid form;
    // The source list shows code and name; the chosen item's object supplies the source id and
    // code at save time.
    auto* source = makeChoice(QStringLiteral("instrumentSource"), choices.sources, "name");
    form.add(labelled(QStringLiteral("adminInstruments.source"), source));
    auto* symbol = new QLineEdit;
    symbol->setObjectName(QStringLiteral("instrumentSymbol"));
    symbol->setProperty("mono", true);
    auto* symbolField = labelled(QStringLiteral("adminInstruments.symbol"), symbol);
    form.add(symbolField);
    auto* base = new QLineEdit;
    base->setObjectName(QStringLiteral("instrumentBase"));
    base->setPlaceholderText(QStringLiteral("BTC"));
    form.add(labelled(QStringLiteral("adminInstruments.base"), base));
    auto* quote = new QLineEdit;
    quote->setObjectName(QStringLiteral("instrumentQuote"));
    quote->setPlaceholderText(QStringLiteral("USDT"));
    form.add(labelled(QStringLiteral("adminInstruments.quote"), quote));
    auto* assetClass = new QComboBox;
    assetClass->setObjectName(QStringLiteral("instrumentClass"));
    for (const QString& each : kAssetClasses)
        assetClass->addItem(each, each);
    form.add(labelled(QStringLiteral("adminInstruments.assetClass"), assetClass));
    auto* decimals = new QSpinBox;
    decimals->setObjectName(QStringLiteral("instrumentDecimals"));
    // The spin box clamps entry to kMinPriceDecimals through kMaxPriceDecimals, so the body never
    // receives a count outside that range.
    decimals->setRange(kMinPriceDecimals, kMaxPriceDecimals);
    decimals->setValue(kDefaultPriceDecimals);
    form.add(labelled(QStringLiteral("adminInstruments.priceDecimals"), decimals));
    auto* calendar = makeChoice(QStringLiteral("instrumentCalendar"), choices.calendars, "tz");
    form.add(labelled(QStringLiteral("adminInstruments.calendar"), calendar));
    auto* group = makeChoice(QStringLiteral("instrumentGroup"), choices.groups, nullptr);
    form.add(labelled(QStringLiteral("adminInstruments.crawlerGroup"), group));
    // One clock reading serves the default history start and every estimate for the life of the
    // dialog, so the estimate does not drift while the dialog stays open.
    const qint64 now = services.timers.nowMs();
    auto* history = new UtcField;
    history->setObjectName(QStringLiteral("instrumentHistory"));
    history->setValue(utcValueOf(defaultHistoryStartMs(now)));
    auto* historyField = labelled(QStringLiteral("adminInstruments.historyFrom"), history);
    historyField->setHint(widgets::catalogText(QStringLiteral("adminInstruments.historyHint")));
    form.add(historyField);
    // Visibility starts at kDefaultVisibilityGroup, while the display zone below starts empty.
    auto* visibility = new QLineEdit(kDefaultVisibilityGroup);
    visibility->setObjectName(QStringLiteral("instrumentVisibility"));
    visibility->setProperty("mono", true);
    auto* visibilityField = labelled(QStringLiteral("adminInstruments.visibility"), visibility);
    visibilityField->setHint(widgets::catalogText(QStringLiteral("adminInstruments.visibilityHint")));
    form.add(visibilityField);
    auto* zone = makeZoneLine(QString());
    auto* zoneField = labelled(QStringLiteral("adminInstruments.zone"), zone);
    zoneField->setHint(widgets::catalogText(QStringLiteral("adminInstruments.zoneHint")));
    form.add(zoneField, true);
    auto* indicators = new widgets::Switch;
    indicators->setObjectName(QStringLiteral("instrumentIndicators"));
    indicators->setLabel(widgets::catalogText(QStringLiteral("adminInstruments.indicators")));
    // Indicators start on; toggling the switch feeds showEstimate, which counts or drops the
    // definition costs.
    indicators->setChecked(true);
    form.add(labelled(QStringLiteral("adminInstruments.indicators"), indicators), true);
    auto* estimate = new SpaceEstimateBox;
    estimate->setObjectName(QStringLiteral("instrumentEstimate"));
    form.add(estimate, true);
    dialog->setBody(form.widget());

    // Read at call time so the hint follows the current source; with no sources the current data
    // is empty and the code reads as an empty string.
    const auto sourceCode = [source] { return source->currentData().toJsonObject().value("code").toString(); };
    // When canonicalName yields an empty string the generic symbol hint shows; otherwise the hint
    // names the canonical form that the source code and symbol produce.
    const auto showCanonical = [symbolField, symbol, sourceCode] {
        const QString canonical = canonicalName(sourceCode(), symbol->text());
        if (canonical.isEmpty())
            symbolField->setHint(widgets::catalogText(QStringLiteral("adminInstruments.symbolHint")));
        else
            symbolField->setHint(
                widgets::catalogText(QStringLiteral("adminInstruments.symbolCanonical"), {{"canonical", canonical}}));
    };
    // Copied into a local so the estimate lambda captures the costs by value and no longer depends
    // on choices.
    const std::optional<std::vector<DefinitionCost>> definitions = choices.definitions;
    const auto showEstimate = [estimate, history, indicators, definitions, now] {
        const bool with = indicators->isChecked();
        // utcValueToMs gives an optional time; historyEstimate takes it as it is, together with
        // whether indicators are on and the known definition costs.
        const SpaceEstimate space = historyEstimate(utcValueToMs(history->value()), now, with, definitions);
        estimate->setEstimate(space, historyExplanation(space, with));
    };
    // Both run once before the connections so the hint and estimate are filled on first show; the
    // dialog is the context of each connection, so they end with it.
    showCanonical();
    showEstimate();
    QObject::connect(symbol, &QLineEdit::textChanged, dialog, showCanonical);
    QObject::connect(source, &QComboBox::currentIndexChanged, dialog, showCanonical);
    QObject::connect(history, &UtcField::valueChanged, dialog, showEstimate);
    QObject::connect(indicators, &widgets::Switch::toggled, dialog, showEstimate);

    // The save step captures the widgets by value and services by reference, so services must
    // outlive the dialog. Ids are copied as the raw JSON values of the chosen items and go out in
    // whatever JSON type the server sent.
    dialog->setSaveStep([=, &services](const FormDialog::Done& done) {
        InstrumentDraft draft;
        const QJsonObject chosenSource = source->currentData().toJsonObject();
        draft.sourceId = chosenSource.value("id");
        draft.sourceCode = chosenSource.value("code").toString();
        draft.symbol = symbol->text();
        draft.base = base->text();
        draft.quote = quote->text();
        draft.assetClass = assetClass->currentData().toString();
        draft.priceDecimals = decimals->value();
        draft.calendarId = calendar->currentData().toJsonObject().value("id");
        draft.groupId = group->currentData().toJsonObject().value("id");
        draft.historyFrom = history->value();
        draft.visibilityGroup = visibility->text();
        draft.displayZone = zone->text();
        draft.indicators = indicators->isChecked();
        // instrumentBody decides validity: without a body its error goes to done and no request is
        // sent.
        const FormBody body = instrumentBody(draft);
        if (!body.body) {
            done(body.error);
            return;
        }
        // done receives failureOf(result) for every reply, so the form dialog learns both outcomes
        // through the same call.
        services.client.post(QStringLiteral("/admin/instruments"), *body.body,
                             [done](const net::RequestResult& result) { done(failureOf(result)); });
    });
    closeAndDelete(dialog);
    return dialog;
}

FormDialog* openBackfillDialog(frame::FrameServices& services, QWidget* host, const QJsonObject& instrument,
                               const std::optional<std::vector<DefinitionCost>>& definitions)
{
    const QString name = instrumentName(instrument);
    auto* dialog = new FormDialog(host, widgets::catalogText(QStringLiteral("adminInstruments.backfillSave")));
    dialog->setObjectName(QStringLiteral("backfillDialog"));
    dialog->setWide(false);
    dialog->setTitle(widgets::catalogText(QStringLiteral("adminInstruments.backfillTitle"), {{"instrument", name}}));
    FormGrid form(false);
    auto* from = new UtcField;
    from->setObjectName(QStringLiteral("backfillFrom"));
    // The start is prefilled only when the instrument carries history_from_ms as a number.
    if (const std::optional<qint64> stored = msOf(instrument.value("history_from_ms")))
        from->setValue(utcValueOf(*stored));
    auto* fromField = labelled(QStringLiteral("adminInstruments.backfillFrom"), from);
    fromField->setHint(widgets::catalogText(QStringLiteral("adminInstruments.backfillHint")));
    form.add(fromField);
    auto* estimate = new SpaceEstimateBox;
    estimate->setObjectName(QStringLiteral("backfillEstimate"));
    form.add(estimate);
    dialog->setBody(form.widget());
    // Whether indicators count in the estimate comes from the instrument's stored
    // indicators_enabled, not from a field; a missing key reads as false.
    const bool with = instrument.value("indicators_enabled").toBool();
    const qint64 now = services.timers.nowMs();
    const auto showEstimate = [estimate, from, with, definitions, now] {
        const SpaceEstimate space = historyEstimate(utcValueToMs(from->value()), now, with, definitions);
        estimate->setEstimate(space, historyExplanation(space, with));
    };
    showEstimate();
    QObject::connect(from, &UtcField::valueChanged, dialog, showEstimate);

    const QString id = idText(instrument.value("id"));
    // Save refuses an unset start with the backfillRequired text before any request is made.
    dialog->setSaveStep([&services, from, id](const FormDialog::Done& done) {
        const std::optional<qint64> start = utcValueToMs(from->value());
        if (!start) {
            done(i18n::text(QStringLiteral("adminInstruments.backfillRequired")));
            return;
        }
        // from_ms goes as a double because JSON numbers are doubles, which hold millisecond times
        // exactly below 2^53. The started toast shows only on success, before done is told the
        // outcome.
        services.client.post(
            QStringLiteral("/admin/instruments/%1/backfill").arg(id),
            QJsonObject{{"from_ms", static_cast<double>(*start)}}, [done, &services](const net::RequestResult& result) {
                if (result.ok())
                    services.toasts.show(i18n::text(QStringLiteral("adminInstruments.backfillStarted")));
                done(failureOf(result));
            });
    });
    closeAndDelete(dialog);
    return dialog;
}

FormDialog* openBookDialog(frame::FrameServices& services, QWidget* host, const QJsonObject& instrument)
{
    auto* dialog = new FormDialog(host);
    dialog->setObjectName(QStringLiteral("bookDialog"));
    dialog->setWide(false);
    dialog->setTitle(widgets::catalogText(QStringLiteral("adminInstruments.bookTitle"),
                                          {{"instrument", instrumentName(instrument)}}));
    const QJsonObject book = instrument.value("book").toObject();
    // stored is whether the instrument has a book object at all; it switches collection on and
    // decides whether the stored step and range are used.
    const bool stored = instrument.value("book").isObject();
    FormGrid form(false);
    auto* collect = new widgets::Switch;
    collect->setObjectName(QStringLiteral("bookCollect"));
    collect->setLabel(widgets::catalogText(QStringLiteral("adminInstruments.bookCollect")));
    collect->setChecked(stored);
    form.add(labelled(QStringLiteral("adminInstruments.bookCollect"), collect));
    // Step is prefilled only from a stored numeric step; otherwise it starts empty.
    auto* step =
        new QLineEdit(stored && book.value("step").isDouble() ? numberText(book.value("step").toDouble()) : QString());
    step->setObjectName(QStringLiteral("bookStep"));
    step->setProperty("mono", true);
    auto* stepField = labelled(QStringLiteral("adminInstruments.bookStep"), step);
    stepField->setHint(widgets::catalogText(QStringLiteral("adminInstruments.bookStepHint"),
                                            {{"quote", instrument.value("quote").toString()}}));
    form.add(stepField);
    // Range falls back to kDefaultBookRangePct when there is no stored numeric range_pct, so a
    // first setup starts with a value.
    auto* range = new QLineEdit(numberText(
        stored && book.value("range_pct").isDouble() ? book.value("range_pct").toDouble() : kDefaultBookRangePct));
    range->setObjectName(QStringLiteral("bookRange"));
    range->setProperty("mono", true);
    auto* rangeField = labelled(QStringLiteral("adminInstruments.bookRange"), range);
    rangeField->setHint(widgets::catalogText(QStringLiteral("adminInstruments.bookRangeHint")));
    form.add(rangeField);
    dialog->setBody(form.widget());
    // Step and range are editable only while collection is on; follow runs once for the initial
    // state and again on each toggle.
    const auto follow = [collect, step, range] {
        step->setEnabled(collect->isChecked());
        range->setEnabled(collect->isChecked());
    };
    follow();
    QObject::connect(collect, &widgets::Switch::toggled, dialog, follow);

    const QString id = idText(instrument.value("id"));
    dialog->setSaveStep([&services, id, collect, step, range](const FormDialog::Done& done) {
        // bookBody receives the switch state and both raw texts and does the parsing and checking;
        // its error ends the save without a request.
        const FormBody body = bookBody(BookDraft{collect->isChecked(), step->text(), range->text()});
        if (!body.body) {
            done(body.error);
            return;
        }
        // Book settings go as a PATCH on the instrument's own path.
        services.client.patch(QStringLiteral("/admin/instruments/") + id, *body.body,
                              [done](const net::RequestResult& result) { done(failureOf(result)); });
    });
    closeAndDelete(dialog);
    return dialog;
}

FormDialog* openZoneDialog(frame::FrameServices& services, QWidget* host, const QJsonObject& instrument)
{
    auto* dialog = new FormDialog(host);
    dialog->setObjectName(QStringLiteral("zoneDialog"));
    dialog->setWide(false);
    dialog->setTitle(widgets::catalogText(QStringLiteral("adminInstruments.zoneTitle"),
                                          {{"instrument", instrumentName(instrument)}}));
    FormGrid form(false);
    // Starts from the stored display_tz, or empty when the instrument has none.
    auto* zone = makeZoneLine(instrument.value("display_tz").toString());
    auto* zoneField = labelled(QStringLiteral("adminInstruments.zone"), zone);
    zoneField->setHint(widgets::catalogText(QStringLiteral("adminInstruments.zoneFieldHint")));
    form.add(zoneField);
    // The zone's offset now, while the name is one the zone database knows.
    auto* offset = makeNote(widgets::fixedText(QString()), nullptr, QStringLiteral("muted"));
    offset->setObjectName(QStringLiteral("zoneOffset"));
    form.add(offset);
    const qint64 now = services.timers.nowMs();
    // The offset is computed for the moment the dialog opened. An unrecognised name clears and
    // hides the note; a recognised one shows its offset through the localized offsetNow text.
    const auto showOffset = [offset, zone, now] {
        const std::optional<QString> known = knownZone(zone->text());
        offset->setText(known ? i18n::text(QStringLiteral("adminCalendars.offsetNow"),
                                           {{"offset", i18n::offsetLabelAt(now, i18n::zoneNamed(*known))}})
                              : QString());
        offset->setVisible(known.has_value());
    };
    showOffset();
    QObject::connect(zone, &QLineEdit::textChanged, dialog, showOffset);
    // The note text is localized, so it is rebuilt on locale change as well as on each edit, with
    // the note as the context object.
    widgets::onLocaleChange(offset, showOffset);
    dialog->setBody(form.widget());
    const QString id = idText(instrument.value("id"));
    dialog->setSaveStep([&services, id, zone](const FormDialog::Done& done) {
        // zoneBody judges the text; its error goes to done without a request, otherwise the zone
        // is patched onto the instrument.
        const FormBody body = zoneBody(zone->text());
        if (!body.body) {
            done(body.error);
            return;
        }
        services.client.patch(QStringLiteral("/admin/instruments/") + id, *body.body,
                              [done](const net::RequestResult& result) { done(failureOf(result)); });
    });
    closeAndDelete(dialog);
    return dialog;
}

} // namespace talvo::admin
