/*
 * Builds the instruments admin card: a filter field, an add button, and a list state that renders
 * the instruments table from a resource loader. The constructor creates five loaders, gives each
 * its request and starts them all. The sources, calendars and groups loaders decide whether the
 * add button is enabled and supply the calendar-code and group-name columns; the definitions
 * loader only feeds the dialogs' space estimates. Dialogs that save reload the instrument list,
 * while pause and resume go straight out as a PATCH and reload when it succeeds.
 */
#include "ui/admin/InstrumentsSection.h"

#include "ui/admin/AdminControls.h"
#include "ui/admin/AdminFormat.h"
#include "ui/admin/AdminStyle.h"
#include "ui/admin/CalendarRules.h"
#include "ui/admin/FormDialog.h"
#include "ui/admin/InstrumentRules.h"
#include "ui/admin/MarketAdminParts.h"
#include "ui/core/Timers.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ResourceLoader.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/PageState.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::admin {

namespace {

std::optional<qint64> msOf(const QJsonValue& value)
{
    // Null, missing or non-number values give nullopt; a number is truncated toward zero into
    // milliseconds.
    return value.isDouble() ? std::optional<qint64>(static_cast<qint64>(value.toDouble())) : std::nullopt;
}

bool loadedAndFilled(const net::ResourceLoader& loader)
{
    // A loader that has data but holds an empty array, or data that is not an array, counts as not
    // filled.
    return loader.hasData() && !loader.data().toArray().isEmpty();
}

// The field of the item with `id`, else the id itself.
QString lookUp(const net::ResourceLoader& loader, const QJsonValue& id, const char* field)
{
    // Both sides go through idText, so ids are compared in the same text form. This is a linear
    // scan for each call. A found item that lacks the field gives an empty string.
    const QString wanted = idText(id);
    for (const QJsonValue& each : loader.data().toArray()) {
        const QJsonObject item = each.toObject();
        if (idText(item.value("id")) == wanted)
            return item.value(QLatin1String(field)).toString();
    }
    return wanted;
}

QPushButton* actionButton(const QString& key, const QString& name)
{
    // The button is created without a parent; the grid layout it is added to in makeTable gives it
    // one.
    auto* button = widgets::makeButton(widgets::catalogText(key), widgets::ButtonVariant::Ghost, nullptr);
    button->setObjectName(name);
    return button;
}

} // namespace

QJsonArray filterInstruments(const QJsonArray& instruments, const QString& filter)
{
    // An empty or blank filter returns the whole array. Otherwise, for example, "btc" keeps
    // "SRC:BTCUSDT" because the match ignores case.
    const QString wanted = filter.trimmed();
    if (wanted.isEmpty())
        return instruments;
    QJsonArray kept;
    for (const QJsonValue& each : instruments) {
        if (each.toObject().value("canonical").toString().contains(wanted, Qt::CaseInsensitive))
            kept.append(each);
    }
    return kept;
}

bool canAddInstrument(const net::ResourceLoader& sources, const net::ResourceLoader& calendars,
                      const net::ResourceLoader& groups)
{
    // All three loaders must have replied with a non-empty array; one pending, failed or empty
    // loader keeps the add button disabled.
    return loadedAndFilled(sources) && loadedAndFilled(calendars) && loadedAndFilled(groups);
}

// The loaders are children of the section, so they are destroyed with it. They all share the
// service's client.
InstrumentsSection::InstrumentsSection(frame::FrameServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_instruments(new net::ResourceLoader(services.client, this))
    , m_sources(new net::ResourceLoader(services.client, this))
    , m_calendars(new net::ResourceLoader(services.client, this))
    , m_groups(new net::ResourceLoader(services.client, this))
    , m_definitions(new net::ResourceLoader(services.client, this))
{
    setObjectName(QStringLiteral("instrumentsSection"));
    applyMarketStyle(this, services.theme);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const AdminCard card = makeCard(QStringLiteral("adminInstruments.title"), this);
    layout->addWidget(card.frame);
    m_filter = new QLineEdit(card.frame);
    m_filter->setObjectName(QStringLiteral("instrumentFilter"));
    m_filter->setFixedWidth(kInstrumentFilterWidthPx);
    m_filter->setClearButtonEnabled(true);
    widgets::bindText(m_filter, widgets::catalogText(QStringLiteral("adminInstruments.filter")),
                      [this](const QString& text) { m_filter->setPlaceholderText(text); });
    widgets::bindText(m_filter, widgets::catalogText(QStringLiteral("adminInstruments.filterName")),
                      [this](const QString& text) { m_filter->setAccessibleName(text); });
    card.head->addWidget(m_filter);
    m_add = widgets::makeButton(widgets::catalogText(QStringLiteral("adminInstruments.add")),
                                widgets::ButtonVariant::Default, card.frame);
    m_add->setObjectName(QStringLiteral("addInstrument"));
    card.head->addWidget(m_add);
    // The returned dialog is not kept here; openAddDialog wires its own reload.
    connect(m_add, &QPushButton::clicked, this, [this] { openAddDialog(); });
    // No emptiness test is passed, so the list counts as empty only when it is an empty array.
    m_state = makeListState(
        services, *m_instruments, QStringLiteral("adminInstruments.empty"), {},
        [this](const QJsonValue& data) { return makeTable(data); }, card.frame);
    card.layout->addWidget(m_state);
    // The filter keeps the loaded list; it only shows it again.
    connect(m_filter, &QLineEdit::textChanged, this, [this] {
        // No request is made: the data already held is set again so that the table is rebuilt with
        // the new filter. Before the first reply there is nothing to rebuild.
        if (m_instruments->hasData())
            m_instruments->setData(m_instruments->data());
    });
    // Each of these three loaders has two handlers: one updates the add button, and the other
    // rebuilds the table, whose calendar and group columns depend on these lists.
    for (net::ResourceLoader* each : {m_sources, m_calendars, m_groups}) {
        connect(each, &net::ResourceLoader::changed, this, [this] { refreshAdd(); });
        // Calendar codes and group names appear in the table.
        connect(each, &net::ResourceLoader::changed, this, [this] {
            if (m_instruments->hasData())
                m_instruments->setData(m_instruments->data());
        });
    }
    // Runs before any reply arrives, so the button starts out matching the loaders' empty state.
    refreshAdd();
    m_instruments->setRequest(QStringLiteral("/admin/instruments"));
    m_sources->setRequest(QStringLiteral("/admin/sources"));
    m_calendars->setRequest(QStringLiteral("/admin/calendars"));
    m_groups->setRequest(QStringLiteral("/admin/groups"));
    m_definitions->setRequest(QStringLiteral("/admin/indicators"));
    // Every request is set before any loader is started.
    for (net::ResourceLoader* each : {m_instruments, m_sources, m_calendars, m_groups, m_definitions})
        each->start();
}

void InstrumentsSection::refreshAdd()
{
    m_add->setEnabled(canAddInstrument(*m_sources, *m_calendars, *m_groups));
}

QString InstrumentsSection::calendarCode(const QJsonValue& id) const
{
    return lookUp(*m_calendars, id, "code");
}

QString InstrumentsSection::groupName(const QJsonValue& id) const
{
    return lookUp(*m_groups, id, "name");
}

QWidget* InstrumentsSection::makeTable(const QJsonValue& data)
{
    GridTable table(QStringLiteral("instrumentsTable"),
                    {QStringLiteral("adminInstruments.instrument"), QStringLiteral("adminInstruments.class"),
                     QStringLiteral("adminInstruments.calendar"), QStringLiteral("adminInstruments.exchangeTime"),
                     QStringLiteral("adminInstruments.group"), QStringLiteral("adminInstruments.status"),
                     QStringLiteral("adminInstruments.lastMinute"), QStringLiteral("adminInstruments.lag"),
                     QStringLiteral("adminInstruments.book"), QString()});
    table.grid()->setHorizontalSpacing(widgets::metrics::kSpace8Px);
    // The time is read once for each rebuild, so every lag badge in one table is measured against
    // the same moment.
    const qint64 now = m_services.timers.nowMs();
    // The filter applies only to what is shown; the loader keeps the full list.
    for (const QJsonValue& each : filterInstruments(data.toArray(), m_filter->text())) {
        const QJsonObject instrument = each.toObject();
        const QString status = instrument.value("status").toString();
        // Only "active" gets the good tone, a lag badge and a pause button.
        const bool active = status == u"active";
        const int row = table.addRow();
        table.addText(row, 0, instrument.value("canonical").toString(), true);
        table.addText(row, 1, instrument.value("asset_class").toString(), false, QStringLiteral("secondary"));
        table.addText(row, 2, calendarCode(instrument.value("calendar_id")), true);
        const QJsonValue zone = instrument.value("display_tz");
        // A missing, non-string or empty zone shows a dash.
        table.addText(row, 3, zone.isString() && !zone.toString().isEmpty() ? zone.toString() : kDash.toString(), true,
                      QStringLiteral("secondary"));
        table.addText(row, 4, groupName(instrument.value("group_id")));
        auto* badges = new QWidget;
        auto* badgeRow = new QVBoxLayout(badges);
        badgeRow->setContentsMargins(0, 0, 0, 0);
        badgeRow->setSpacing(widgets::metrics::kSpace2Px);
        auto* statusBadge =
            makeBadge([status] { return statusText(status); }, active ? QStringLiteral("good") : QString(), badges);
        statusBadge->setProperty("status", status);
        badgeRow->addWidget(statusBadge, 0, Qt::AlignLeft);
        // A missing flag defaults to true, so the badge appears only when indicators are
        // explicitly disabled.
        if (!instrument.value("indicators_enabled").toBool(true))
            badgeRow->addWidget(
                makeBadge(widgets::catalogText(QStringLiteral("adminInstruments.noIndicators")), QString(), badges), 0,
                Qt::AlignLeft);
        table.addWidget(row, 5, badges);
        const std::optional<qint64> last = msOf(instrument.value("last_minute_ms"));
        table.addText(row, 6, timeText(last), true, QStringLiteral("secondary"));
        // Rows that are not active show a muted dash in place of a lag.
        if (active) {
            auto* lag = new LagBadge;
            lag->setLag(last, now);
            table.addWidget(row, 7, lag);
        } else {
            table.addText(row, 7, kDash.toString(), false, QStringLiteral("muted"));
        }
        table.addText(row, 8, bookText(instrument.value("book")), true);
        auto* actions = new QWidget;
        // Two rows of two, so that the table fits the console's width.
        auto* actionRow = new QGridLayout(actions);
        actionRow->setContentsMargins(0, 0, 0, 0);
        actionRow->setSpacing(widgets::metrics::kSpace2Px);
        // Only active or paused rows get a toggle; any other status leaves cell (0,0) empty. The
        // lambda captures the instrument and its state as they were when the table was built, and
        // rebuilding replaces the button.
        if (active || status == u"paused") {
            auto* toggle = actionButton(
                active ? QStringLiteral("adminInstruments.pause") : QStringLiteral("adminInstruments.resume"),
                active ? QStringLiteral("pauseInstrument") : QStringLiteral("resumeInstrument"));
            connect(toggle, &QPushButton::clicked, this, [this, instrument, active] {
                setStatus(instrument, active ? QStringLiteral("paused") : QStringLiteral("active"));
            });
            actionRow->addWidget(toggle, 0, 0);
        }
        // Backfill, book and zone are offered on every row, whatever its status.
        auto* backfill =
            actionButton(QStringLiteral("adminInstruments.backfill"), QStringLiteral("backfillInstrument"));
        connect(backfill, &QPushButton::clicked, this, [this, instrument] { openBackfill(instrument); });
        actionRow->addWidget(backfill, 0, 1);
        auto* book = actionButton(QStringLiteral("adminInstruments.book"), QStringLiteral("bookInstrument"));
        connect(book, &QPushButton::clicked, this, [this, instrument] { openBook(instrument); });
        actionRow->addWidget(book, 1, 0);
        auto* zoneButton =
            actionButton(QStringLiteral("adminInstruments.zoneAction"), QStringLiteral("zoneInstrument"));
        connect(zoneButton, &QPushButton::clicked, this, [this, instrument] { openZone(instrument); });
        actionRow->addWidget(zoneButton, 1, 1);
        table.addWidget(row, 9, actions);
    }
    // Gives column 9 all the spare width and sets every other column to zero stretch, replacing
    // GridTable's default on the last column.
    table.stretchColumn(9);
    return table.widget();
}

FormDialog* InstrumentsSection::openAddDialog()
{
    // The lists are copied from the loaders when the dialog opens, so later reloads do not change
    // an open dialog. Definitions are nullopt when they have not loaded or when
    // definitionCostsFromJson cannot read them.
    InstrumentChoices choices{m_sources->data().toArray(), m_calendars->data().toArray(), m_groups->data().toArray(),
                              m_definitions->hasData() ? definitionCostsFromJson(m_definitions->data()) : std::nullopt};
    FormDialog* dialog = openAddInstrumentDialog(m_services, window(), choices);
    // A successful save refetches the list, so the new instrument appears.
    connect(dialog, &FormDialog::saved, m_instruments, &net::ResourceLoader::reload);
    return dialog;
}

FormDialog* InstrumentsSection::openBackfill(const QJsonObject& instrument)
{
    // No saved connection is made here: a backfill does not change the list.
    return openBackfillDialog(m_services, window(), instrument,
                              m_definitions->hasData() ? definitionCostsFromJson(m_definitions->data()) : std::nullopt);
}

FormDialog* InstrumentsSection::openBook(const QJsonObject& instrument)
{
    FormDialog* dialog = openBookDialog(m_services, window(), instrument);
    connect(dialog, &FormDialog::saved, m_instruments, &net::ResourceLoader::reload);
    return dialog;
}

FormDialog* InstrumentsSection::openZone(const QJsonObject& instrument)
{
    FormDialog* dialog = openZoneDialog(m_services, window(), instrument);
    connect(dialog, &FormDialog::saved, m_instruments, &net::ResourceLoader::reload);
    return dialog;
}

void InstrumentsSection::setStatus(const QJsonObject& instrument, const QString& status)
{
    const QString name = instrument.value("canonical").toString();
    // Any status other than "paused" gets the resumed message.
    const QString okKey =
        status == u"paused" ? QStringLiteral("adminInstruments.paused") : QStringLiteral("adminInstruments.resumed");
    // The reply can arrive after the section is destroyed; the QPointer then reads null and the
    // callback returns.
    QPointer<InstrumentsSection> self(this);
    // The body holds only the status, keyed by the instrument's id text.
    m_services.client.patch(QStringLiteral("/admin/instruments/") + idText(instrument.value("id")),
                            QJsonObject{{"status", status}}, [self, name, okKey](const net::RequestResult& result) {
                                if (!self)
                                    return;
                                // On success this shows a toast naming the instrument and reloads
                                // the list; on failure it shows only the error toast.
                                reportChange(self->m_services, result, i18n::text(okKey, {{"instrument", name}}),
                                             [self] { self->m_instruments->reload(); });
                            });
}

} // namespace talvo::admin
