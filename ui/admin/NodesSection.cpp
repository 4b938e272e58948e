/*
 * Builds the groups-and-nodes section from two loaders on the same client: one for the node status
 * per group, one for the group list. Each loader feeds a list state whose table callback rebuilds
 * a widget tree from the JSON: makeStatus and makeGroupStatus for the status, makeGroups for the
 * list. The group dialog from openDialog posts a new group or patches an existing one. A
 * successful save reloads only the group list, and the refresh button reloads only the node
 * status.
 */
#include "ui/admin/NodesSection.h"

#include "ui/admin/AdminControls.h"
#include "ui/admin/AdminStyle.h"
#include "ui/admin/CalendarRules.h"
#include "ui/admin/FormDialog.h"
#include "ui/admin/InstrumentRules.h"
#include "ui/admin/MarketAdminParts.h"
#include "ui/core/Timers.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/Numbers.h"
#include "ui/net/ResourceLoader.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/LabelledField.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/Switch.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace talvo::admin {

namespace {

// Upper bound of the dialog's max-instruments spin box; the lower bound is 1.
constexpr int kMaxInstrumentsLimit = 1'000'000;

// Milliseconds from a JSON number, truncated toward zero by the cast (1500.9 gives 1500). A
// string, null or missing value gives nullopt, so the caller can tell no time apart from time
// zero.
std::optional<qint64> msOf(const QJsonValue& value)
{
    return value.isDouble() ? std::optional<qint64>(static_cast<qint64>(value.toDouble())) : std::nullopt;
}

// The node engine's range as a number when it reads as one, else as typed.
QJsonValue rangeValue(const QString& text)
{
    // Parsed in base 10 over the whole text, which the caller has trimmed: "42" goes out as the
    // JSON number 42, while "0x10" or "eu-1" fail the parse and go out as the string typed.
    bool isNumber = false;
    const qint64 number = text.toLongLong(&isNumber);
    return isNumber ? QJsonValue(static_cast<double>(number)) : QJsonValue(text);
}

} // namespace

NodesSection::NodesSection(frame::FrameServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_nodes(new net::ResourceLoader(services.client, this))
    , m_groups(new net::ResourceLoader(services.client, this))
{
    setObjectName(QStringLiteral("nodesSection"));
    applyMarketStyle(this, services.theme);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(widgets::metrics::kSpace16Px);

    const AdminCard status = makeCard(QStringLiteral("adminNodes.title"), this);
    layout->addWidget(status.frame);
    m_refresh = widgets::makeButton(widgets::catalogText(QStringLiteral("adminNodes.refresh")),
                                    widgets::ButtonVariant::Default, status.frame);
    m_refresh->setObjectName(QStringLiteral("refreshNodes"));
    status.head->addWidget(m_refresh);
    // Refresh reloads the node status only; the group list is reloaded after a dialog save.
    connect(m_refresh, &QPushButton::clicked, m_nodes, &net::ResourceLoader::reload);
    m_nodesState = makeListState(
        services, *m_nodes, QStringLiteral("adminNodes.empty"), {},
        [this](const QJsonValue& data) { return makeStatus(data); }, status.frame);
    status.layout->addWidget(m_nodesState);

    const AdminCard groups = makeCard(QStringLiteral("adminNodes.groupsTitle"), this);
    layout->addWidget(groups.frame);
    auto* add = widgets::makeButton(widgets::catalogText(QStringLiteral("adminNodes.addGroup")),
                                    widgets::ButtonVariant::Default, groups.frame);
    add->setObjectName(QStringLiteral("addGroup"));
    groups.head->addWidget(add);
    connect(add, &QPushButton::clicked, this, [this] { openDialog(std::nullopt); });
    m_groupsState = makeListState(
        services, *m_groups, QStringLiteral("adminNodes.groupsEmpty"), {},
        [this](const QJsonValue& data) { return makeGroups(data); }, groups.frame);
    groups.layout->addWidget(m_groupsState);

    m_nodes->setRequest(QStringLiteral("/admin/nodes"));
    m_groups->setRequest(QStringLiteral("/admin/groups"));
    m_nodes->start();
    m_groups->start();
}

// Stacks one status block per element of the array. Data that is not an array yields an empty
// holder, and a non-object element yields a block built from an empty object.
QWidget* NodesSection::makeStatus(const QJsonValue& data)
{
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("nodeStatus"));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(widgets::metrics::kSpace16Px);
    for (const QJsonValue& each : data.toArray())
        column->addWidget(makeGroupStatus(each.toObject()));
    return holder;
}

// Builds one group's block: a head row with the name, the range id badge and the leader, then the
// nodes table and the instruments table side by side, each with equal stretch and aligned to the
// top.
QWidget* NodesSection::makeGroupStatus(const QJsonObject& group)
{
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("groupStatus"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(widgets::metrics::kSpace8Px);
    auto* head = new QHBoxLayout;
    head->setSpacing(widgets::metrics::kSpace8Px);
    auto* name = new QLabel(group.value("group").toString(), block);
    name->setObjectName(QStringLiteral("blockTitle"));
    head->addWidget(name);
    // toVariant().toString() renders a numeric range id and a text one alike, e.g. 7 as "7".
    head->addWidget(makeBadge(widgets::fixedText(group.value("range_id").toVariant().toString()), QString(), block));
    const QJsonValue leader = group.value("leader");
    // Both a JSON null and a missing key count as no leader; any other value, even 0 or an empty
    // string, is shown through idText.
    if (leader.isNull() || leader.isUndefined()) {
        auto* none =
            makeBadge(widgets::catalogText(QStringLiteral("adminNodes.noLeader")), QStringLiteral("bad"), block);
        none->setProperty("leaderBadge", true);
        head->addWidget(none);
    } else {
        auto* text = makeNote(widgets::catalogText(QStringLiteral("adminNodes.leader"), {{"node", idText(leader)}}),
                              block, QStringLiteral("secondary"));
        text->setWordWrap(false);
        head->addWidget(text);
    }
    head->addStretch(1);
    column->addLayout(head);

    auto* tables = new QHBoxLayout;
    tables->setSpacing(widgets::metrics::kSpace24Px);
    GridTable nodes(QStringLiteral("nodesTable"),
                    {QStringLiteral("adminNodes.node"), QStringLiteral("adminNodes.role"),
                     QStringLiteral("adminNodes.term"), QStringLiteral("adminNodes.address")});
    for (const QJsonValue& each : group.value("nodes").toArray()) {
        const QJsonObject node = each.toObject();
        const int row = nodes.addRow();
        nodes.addText(row, 0, idText(node.value("node_id")), true);
        // Known roles come back translated and are shown as a badge carrying the lower-cased role
        // in its role property; an unknown role is shown as its raw text in mono.
        const RoleBadge role = roleBadge(node.value("role").toString());
        if (role.translated) {
            auto* badge = makeBadge(widgets::fixedText(role.text), role.tone, nullptr);
            badge->setObjectName(QStringLiteral("badge"));
            badge->setProperty("role", node.value("role").toString().toLower());
            nodes.addWidget(row, 1, badge);
        } else {
            nodes.addText(row, 1, role.text, true);
        }
        nodes.addText(row, 2, node.value("term").toVariant().toString(), true);
        // The address joins ip and grpc_port with a colon; a missing port renders as nothing after
        // the colon.
        nodes.addText(row, 3, node.value("ip").toString() + u':' + node.value("grpc_port").toVariant().toString(), true,
                      QStringLiteral("secondary"));
    }
    tables->addWidget(nodes.widget(), 1, Qt::AlignTop);
    GridTable instruments(QStringLiteral("groupInstrumentsTable"),
                          {QStringLiteral("adminNodes.instrument"), QStringLiteral("adminNodes.lastProcessed"),
                           QStringLiteral("adminNodes.lag")});
    // Read once per block, so every lag in this table is measured against the same instant.
    const qint64 now = m_services.timers.nowMs();
    for (const QJsonValue& each : group.value("instruments").toArray()) {
        const QJsonObject instrument = each.toObject();
        const int row = instruments.addRow();
        instruments.addText(row, 0, instrument.value("canonical").toString(), true);
        // A missing or non-numeric last_minute_ms passes nullopt to both the time text and the lag
        // badge.
        const std::optional<qint64> last = msOf(instrument.value("last_minute_ms"));
        instruments.addText(row, 1, timeText(last), true, QStringLiteral("secondary"));
        auto* lag = new LagBadge;
        lag->setLag(last, now);
        instruments.addWidget(row, 2, lag);
    }
    tables->addWidget(instruments.widget(), 1, Qt::AlignTop);
    column->addLayout(tables);
    return block;
}

// One row per group with its edit button; the data_db column takes the spare width instead of the
// last column.
QWidget* NodesSection::makeGroups(const QJsonValue& data)
{
    GridTable table(QStringLiteral("groupsTable"),
                    {QStringLiteral("adminNodes.name"), QStringLiteral("adminNodes.rangeId"),
                     QStringLiteral("adminNodes.dataDb"), QStringLiteral("adminNodes.maxInstruments"),
                     QStringLiteral("adminNodes.state"), QString()});
    for (const QJsonValue& each : data.toArray()) {
        const QJsonObject group = each.toObject();
        const int row = table.addRow();
        table.addText(row, 0, group.value("name").toString());
        table.addText(row, 1, group.value("range_id").toVariant().toString(), true);
        table.addText(row, 2, group.value("data_db").toString(), true, QStringLiteral("secondary"));
        table.addText(row, 3, i18n::localNumber(group.value("max_instruments").toDouble()), true);
        const bool enabled = group.value("enabled").toBool();
        // The state badge reuses the sources section's catalog keys; only enabled groups get the
        // good tone.
        table.addWidget(row, 4,
                        makeBadge(widgets::catalogText(enabled ? QStringLiteral("adminSources.enabledBadge")
                                                               : QStringLiteral("adminSources.disabledBadge")),
                                  enabled ? QStringLiteral("good") : QString(), nullptr));
        auto* edit = widgets::makeButton(widgets::catalogText(QStringLiteral("adminNodes.edit")),
                                         widgets::ButtonVariant::Ghost, nullptr);
        edit->setObjectName(QStringLiteral("editGroup"));
        // The row's group object is captured by value, so the dialog opens with the data of the
        // last render, not a fresh fetch.
        connect(edit, &QPushButton::clicked, this, [this, group] { openDialog(group); });
        table.addWidget(row, 5, edit);
    }
    table.stretchColumn(2);
    return table.widget();
}

// Builds, opens and returns a group dialog: with a group it edits that group, without one it
// creates a group. The dialog is parented to the top window and deletes itself once closed.
FormDialog* NodesSection::openDialog(const std::optional<QJsonObject>& group)
{
    auto* dialog = new FormDialog(window());
    dialog->setObjectName(QStringLiteral("groupDialog"));
    dialog->setWide(false);
    // For a new group this is an empty object, so every field reads empty, false or the default
    // below.
    const QJsonObject stored = group.value_or(QJsonObject{});
    if (group)
        dialog->setTitle(
            widgets::catalogText(QStringLiteral("adminNodes.modalTitle"), {{"name", stored.value("name").toString()}}));
    else
        dialog->setTitle(widgets::catalogText(QStringLiteral("adminNodes.newTitle")));
    FormGrid form(false);
    auto* name = new QLineEdit(stored.value("name").toString());
    name->setObjectName(QStringLiteral("groupName"));
    form.add(new widgets::LabelledField(widgets::catalogText(QStringLiteral("adminNodes.name")), name));
    auto* range = new QLineEdit(stored.value("range_id").toVariant().toString());
    range->setObjectName(QStringLiteral("groupRange"));
    range->setProperty("mono", true);
    auto* rangeField = new widgets::LabelledField(widgets::catalogText(QStringLiteral("adminNodes.rangeId")), range);
    rangeField->setHint(widgets::catalogText(QStringLiteral("adminNodes.rangeHint")));
    form.add(rangeField);
    auto* dataDb = new QLineEdit(stored.value("data_db").toString());
    dataDb->setObjectName(QStringLiteral("groupDataDb"));
    dataDb->setProperty("mono", true);
    auto* dataField = new widgets::LabelledField(widgets::catalogText(QStringLiteral("adminNodes.dataDb")), dataDb);
    dataField->setHint(widgets::catalogText(QStringLiteral("adminNodes.dataDbHint")));
    form.add(dataField);
    auto* maxInstruments = new QSpinBox;
    maxInstruments->setObjectName(QStringLiteral("groupMax"));
    maxInstruments->setRange(1, kMaxInstrumentsLimit);
    // A stored limit that is missing or not an integer falls back to kDefaultMaxInstruments;
    // QSpinBox clamps any other value into 1..kMaxInstrumentsLimit.
    maxInstruments->setValue(group ? stored.value("max_instruments").toInt(kDefaultMaxInstruments)
                                   : kDefaultMaxInstruments);
    form.add(
        new widgets::LabelledField(widgets::catalogText(QStringLiteral("adminNodes.maxInstruments")), maxInstruments));
    auto* enabled = new widgets::Switch;
    enabled->setObjectName(QStringLiteral("groupEnabled"));
    enabled->setLabel(widgets::catalogText(QStringLiteral("adminNodes.enabled")));
    // New groups start enabled; an existing group without the enabled key starts disabled.
    enabled->setChecked(group ? stored.value("enabled").toBool() : true);
    form.add(new widgets::LabelledField(widgets::catalogText(QStringLiteral("adminNodes.enabled")), enabled));
    dialog->setBody(form.widget());

    // An empty id selects POST in the save step; any other id selects PATCH on that id.
    const QString id = group ? idText(stored.value("id")) : QString();
    // The editors are captured as pointers and read only when Save runs, so the values sent are
    // the ones on screen at that moment.
    dialog->setSaveStep([this, id, name, range, dataDb, maxInstruments, enabled](const FormDialog::Done& done) {
        const QString nameText = name->text().trimmed();
        const QString rangeText = range->text().trimmed();
        const QString dataText = dataDb->text().trimmed();
        // Name, range and data database are required after trimming; a blank one reports the
        // catalog text through done and sends nothing.
        if (nameText.isEmpty() || rangeText.isEmpty() || dataText.isEmpty()) {
            done(i18n::text(QStringLiteral("adminNodes.required")));
            return;
        }
        // max_instruments is always within the spin box range, and range_id is a number or a
        // string as rangeValue decides.
        const QJsonObject body{{"name", nameText},
                               {"range_id", rangeValue(rangeText)},
                               {"data_db", dataText},
                               {"max_instruments", maxInstruments->value()},
                               {"enabled", enabled->isChecked()}};
        // done gets nullopt on success, else the service's error text for the dialog to show.
        const auto answer = [done](const net::RequestResult& result) { done(failureOf(result)); };
        if (id.isEmpty())
            m_services.client.post(QStringLiteral("/admin/groups"), body, answer);
        else
            m_services.client.patch(QStringLiteral("/admin/groups/") + id, body, answer);
    });
    // A successful save refreshes the group list; the node status is not reloaded here.
    connect(dialog, &FormDialog::saved, m_groups, &net::ResourceLoader::reload);
    connect(dialog, &widgets::Dialog::closed, dialog, &QObject::deleteLater);
    dialog->open();
    return dialog;
}

} // namespace talvo::admin
