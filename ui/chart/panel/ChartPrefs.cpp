/*
 * Holds the chart panel's stored preferences: which groups are open, whether the panel is shown,
 * the speed and the number of "then–now" rows. Reading from JSON starts from the defaults, which
 * depend on the window width, and replaces only the fields whose stored values have the right type
 * and an accepted value. ChartPrefsStore loads them once from LocalStore. Every setter goes
 * through write, which skips unchanged values, saves the JSON and emits changed.
 */
#include "ui/chart/panel/ChartPrefs.h"

#include "ui/core/LocalStore.h"

#include <QJsonObject>

namespace talvo::panel {

namespace {

// 1, 2, 5 and 10 are the only speeds kept. Any other value leaves the previous or default speed in
// place.
bool acceptedSpeed(int speed)
{
    return speed == 1 || speed == 2 || speed == 5 || speed == 10;
}

bool acceptedThenNow(int rows)
{
    return rows == 5 || rows == 10 || rows == 20;
}

// A whole number from JSON; fractions and non-numbers give none (0 is not an accepted value).
int wholeNumber(const QJsonValue& value)
{
    // A JSON number 5.0 gives 5. A number 5.5 truncates to 5, which differs from 5.5, so it gives
    // 0, which neither check accepts.
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    const int whole = static_cast<int>(number);
    return whole == number ? whole : 0;
}

} // namespace

ChartPrefs defaultChartPrefs(int windowWidthPx)
{
    ChartPrefs prefs;
    // By default the trend, chan and freq groups are open. The panel starts shown only when the
    // window is at least kPanelShownFromWidthPx wide.
    prefs.open = {{QStringLiteral("trend"), true}, {QStringLiteral("chan"), true}, {QStringLiteral("freq"), true}};
    prefs.panel = windowWidthPx >= kPanelShownFromWidthPx;
    return prefs;
}

ChartPrefs chartPrefsFromJson(const QJsonValue& stored, int windowWidthPx)
{
    ChartPrefs prefs = defaultChartPrefs(windowWidthPx);
    if (!stored.isObject())
        return prefs;
    const QJsonObject object = stored.toObject();
    if (const QJsonValue open = object.value(QStringLiteral("open")); open.isObject()) {
        // A stored "open" object replaces the default map entirely, and entries that are not
        // booleans are dropped. A group missing from the stored object therefore gets no entry.
        prefs.open.clear();
        const QJsonObject groups = open.toObject();
        for (auto it = groups.begin(); it != groups.end(); ++it) {
            if (it.value().isBool())
                prefs.open.insert(it.key(), it.value().toBool());
        }
    }
    if (const QJsonValue panel = object.value(QStringLiteral("panel")); panel.isBool())
        prefs.panel = panel.toBool();
    if (const int speed = wholeNumber(object.value(QStringLiteral("speed"))); acceptedSpeed(speed))
        prefs.speed = speed;
    if (const int rows = wholeNumber(object.value(QStringLiteral("thenNow"))); acceptedThenNow(rows))
        prefs.thenNow = rows;
    return prefs;
}

QJsonObject chartPrefsToJson(const ChartPrefs& prefs)
{
    QJsonObject open;
    for (auto it = prefs.open.cbegin(); it != prefs.open.cend(); ++it)
        open.insert(it.key(), it.value());
    return {{QStringLiteral("open"), open},
            {QStringLiteral("panel"), prefs.panel},
            {QStringLiteral("speed"), prefs.speed},
            {QStringLiteral("thenNow"), prefs.thenNow}};
}

ChartPrefsStore::ChartPrefsStore(core::LocalStore& store, int windowWidthPx, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_prefs(chartPrefsFromJson(store.json(kChartPrefsKey), windowWidthPx))
{
}

void ChartPrefsStore::setOpen(const QString& groupId, bool open)
{
    ChartPrefs next = m_prefs;
    next.open.insert(groupId, open);
    write(next);
}

void ChartPrefsStore::setPanel(bool shown)
{
    ChartPrefs next = m_prefs;
    next.panel = shown;
    write(next);
}

void ChartPrefsStore::setSpeed(int speed)
{
    // Values that are not accepted are ignored, so the stored speed always stays among 1, 2, 5 and
    // 10.
    if (!acceptedSpeed(speed))
        return;
    ChartPrefs next = m_prefs;
    next.speed = speed;
    write(next);
}

void ChartPrefsStore::setThenNow(int rows)
{
    if (!acceptedThenNow(rows))
        return;
    ChartPrefs next = m_prefs;
    next.thenNow = rows;
    write(next);
}

void ChartPrefsStore::write(const ChartPrefs& next)
{
    // Writing an equal value neither saves nor emits, so listeners only hear about real changes.
    if (next == m_prefs)
        return;
    m_prefs = next;
    // A failed write keeps the change for this session; the next change tries again.
    m_store.setJson(kChartPrefsKey, chartPrefsToJson(m_prefs));
    emit changed();
}

} // namespace talvo::panel
