/*
 * Shows the gap log as four filters above a table. Every filter change calls ask, which rebuilds
 * the query through gapQuery and sets it on the gaps loader. The list state from makeListState
 * turns that loader's data into a table through makeTable. A second loader fetches the instruments
 * that fill the instrument filter once. The start filter begins at the current time less
 * kGapDefaultSpanMs, and kind labels follow the locale through kindKey.
 */
#include "ui/admin/GapsSection.h"

#include "ui/admin/AdminControls.h"
#include "ui/admin/AdminStyle.h"
#include "ui/admin/InstrumentRules.h"
#include "ui/admin/MarketAdminParts.h"
#include "ui/core/Timers.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ResourceLoader.h"
#include "ui/widgets/LabelledField.h"
#include "ui/widgets/PageState.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace talvo::admin {

namespace {

std::optional<qint64> msOf(const QJsonValue& value)
{
    // A missing, null or non-numeric value gives no time, and fractional milliseconds are
    // truncated.
    return value.isDouble() ? std::optional<qint64>(static_cast<qint64>(value.toDouble())) : std::nullopt;
}

// Catalog keys are lower camel case: "late_real" → "adminGaps.kind.lateReal".
QString kindKey(const QString& kind)
{
    QString key = QStringLiteral("adminGaps.kind.");
    bool upper = false;
    for (const QChar c : kind) {
        // Each underscore is dropped and only the next character is raised, so "a__b" gives "aB"
        // and a trailing underscore simply disappears.
        if (c == u'_') {
            upper = true;
            continue;
        }
        key += upper ? c.toUpper() : c;
        upper = false;
    }
    return key;
}

} // namespace

QList<QPair<QString, QJsonValue>> gapQuery(const GapFilters& filters)
{
    QList<QPair<QString, QJsonValue>> query;
    // Empty text filters are left out, so item 0 of either combo, whose data is empty, means no
    // filter. The times go as epoch milliseconds in JSON numbers and are omitted when utcValueToMs
    // yields nothing.
    if (!filters.instrument.isEmpty())
        query.append({QStringLiteral("instrument"), filters.instrument});
    if (!filters.kind.isEmpty())
        query.append({QStringLiteral("kind"), filters.kind});
    if (const std::optional<qint64> from = utcValueToMs(filters.from))
        query.append({QStringLiteral("from"), static_cast<double>(*from)});
    if (const std::optional<qint64> to = utcValueToMs(filters.to))
        query.append({QStringLiteral("to"), static_cast<double>(*to)});
    return query;
}

GapsSection::GapsSection(frame::FrameServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_gaps(new net::ResourceLoader(services.client, this))
    , m_instruments(new net::ResourceLoader(services.client, this))
    , m_instrument(new QComboBox)
    , m_kind(new QComboBox)
    , m_from(new UtcField)
    , m_to(new UtcField)
{
    setObjectName(QStringLiteral("gapsSection"));
    applyMarketStyle(this, services.theme);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const AdminCard card = makeCard(QStringLiteral("adminGaps.title"), this);
    layout->addWidget(card.frame);

    auto* filters = new QWidget(card.frame);
    auto* row = new QGridLayout(filters);
    row->setContentsMargins(0, 0, 0, 0);
    row->setHorizontalSpacing(widgets::metrics::kSpace12Px);
    m_instrument->setObjectName(QStringLiteral("gapInstrument"));
    m_kind->setObjectName(QStringLiteral("gapKind"));
    m_from->setObjectName(QStringLiteral("gapFrom"));
    m_to->setObjectName(QStringLiteral("gapTo"));
    // Item 0 stands for "all". Its text, like every kind label, is set only in the locale callback
    // below.
    m_instrument->addItem(QString(), QString());
    m_kind->addItem(QString(), QString());
    for (const QString& kind : kGapKinds)
        m_kind->addItem(QString(), kind);
    // The callback is registered on m_kind but also relabels the instrument combo's first item.
    // Kind texts are looked up from each item's data through kindKey.
    widgets::onLocaleChange(m_kind, [this] {
        const QString all = i18n::text(QStringLiteral("adminGaps.all"));
        m_instrument->setItemText(0, all);
        m_kind->setItemText(0, all);
        for (int index = 1; index < m_kind->count(); ++index)
            m_kind->setItemText(index, i18n::text(kindKey(m_kind->itemData(index).toString())));
    });
    row->addWidget(
        new widgets::LabelledField(widgets::catalogText(QStringLiteral("adminGaps.instrument")), m_instrument, filters),
        0, 0);
    row->addWidget(new widgets::LabelledField(widgets::catalogText(QStringLiteral("adminGaps.kind")), m_kind, filters),
                   0, 1);
    row->addWidget(new widgets::LabelledField(widgets::catalogText(QStringLiteral("adminGaps.from")), m_from, filters),
                   0, 2);
    row->addWidget(new widgets::LabelledField(widgets::catalogText(QStringLiteral("adminGaps.to")), m_to, filters), 0,
                   3);
    for (int column = 0; column < 4; ++column)
        row->setColumnStretch(column, 1);
    card.layout->addWidget(filters);

    // makeTable is handed over as the builder for loaded data, with the empty-list text key.
    m_state = makeListState(
        services, *m_gaps, QStringLiteral("adminGaps.empty"), {},
        [this](const QJsonValue& data) { return makeTable(data); }, card.frame);
    card.layout->addWidget(m_state);

    // The start defaults to now minus 604,800,000 ms (seven days). It is set before the
    // connections below exist, so it does not trigger ask by itself.
    m_from->setValue(utcValueOf(services.timers.nowMs() - kGapDefaultSpanMs));
    connect(m_instrument, &QComboBox::currentIndexChanged, this, [this] { ask(); });
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] { ask(); });
    connect(m_from, &UtcField::valueChanged, this, [this] { ask(); });
    connect(m_to, &UtcField::valueChanged, this, [this] { ask(); });
    connect(m_instruments, &net::ResourceLoader::changed, this, [this] { fillInstruments(); });
    m_instruments->setRequest(QStringLiteral("/admin/instruments"));
    m_instruments->start();
    // The query is set before the loader starts, so the first request already carries the default
    // start.
    ask();
    m_gaps->start();
}

void GapsSection::ask()
{
    const GapFilters filters{m_instrument->currentData().toString(), m_kind->currentData().toString(), m_from->value(),
                             m_to->value()};
    m_gaps->setRequest(QStringLiteral("/admin/gaps"), gapQuery(filters));
}

void GapsSection::fillInstruments()
{
    // Fills only once. After the first fill the combo holds more than the "all" item, so later
    // changes of the instruments loader leave it as it is. Nothing happens before data has
    // arrived.
    if (!m_instruments->hasData() || m_instrument->count() > 1)
        return;
    // Signals are blocked while items are added, so filling the combo cannot trigger ask.
    const QSignalBlocker quiet(m_instrument);
    for (const QJsonValue& each : m_instruments->data().toArray()) {
        // The canonical name serves both as the shown text and as the filter value sent in the
        // query.
        const QString canonical = each.toObject().value("canonical").toString();
        m_instrument->addItem(canonical, canonical);
    }
}

QWidget* GapsSection::makeTable(const QJsonValue& data)
{
    GridTable table(QStringLiteral("gapsTable"),
                    {QStringLiteral("adminGaps.instrument"), QStringLiteral("adminGaps.kind"),
                     QStringLiteral("adminGaps.from"), QStringLiteral("adminGaps.to"),
                     QStringLiteral("adminGaps.length"), QStringLiteral("adminGaps.detected"),
                     QStringLiteral("adminGaps.resolved"), QStringLiteral("adminGaps.note")});
    for (const QJsonValue& each : data.toArray()) {
        const QJsonObject gap = each.toObject();
        const int row = table.addRow();
        table.addText(row, 0, gapInstrument(gap), true);
        const QString kind = gap.value("kind").toString();
        auto* badge = makeBadge(
            [kind] {
                const QString text = i18n::text(kindKey(kind));
                return text == kindKey(kind) ? kind : text;
            },
            gapTone(kind), nullptr);
        table.addWidget(row, 1, badge);
        const std::optional<qint64> from = msOf(gap.value("from_ms"));
        const std::optional<qint64> to = msOf(gap.value("to_ms"));
        table.addText(row, 2, timeText(from), true);
        table.addText(row, 3, timeText(to), true);
        // The length appears only when both ends are numbers: from 1000 and to 61000 give
        // spanText(60000). Otherwise a dash is shown.
        table.addText(row, 4, from && to ? spanText(*to - *from) : kDash.toString(), true);
        table.addText(row, 5, timeText(msOf(gap.value("detected_at"))), true, QStringLiteral("secondary"));
        const std::optional<qint64> resolved = msOf(gap.value("resolved_at"));
        // A gap without a numeric resolved_at is shown as open, in the muted tone.
        if (resolved)
            table.addText(row, 6, timeText(resolved), true, QStringLiteral("secondary"));
        else
            table.addText(row, 6, i18n::text(QStringLiteral("adminGaps.open")), false, QStringLiteral("muted"));
        QLabel* note = table.addText(row, 7, gap.value("note").toString(), false, QStringLiteral("secondary"));
        note->setWordWrap(true);
    }
    // The note column takes the spare width, and its labels wrap within it.
    table.stretchColumn(7);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("gapsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(table.widget());
    scroll->setMaximumHeight(kGapTableMaxHeightPx);
    // A table shorter than the 560 px cap keeps at least its own height, so it is not squeezed
    // into a scrolling box; a taller one scrolls vertically inside the cap. There is never a
    // horizontal scrollbar.
    scroll->setMinimumHeight(std::min(kGapTableMaxHeightPx, table.widget()->sizeHint().height()));
    return scroll;
}

} // namespace talvo::admin
