#pragma once
// The chart page's preferences on this device (`talvo.chart.prefs`): which panel groups are open,
// whether the indicator panel is shown, the replay speed and the then-and-now rows. Read member by
// member with defaults; every change writes the whole record back.

#include <QMap>
#include <QObject>
#include <QString>

namespace talvo::core {
class LocalStore;
}

namespace talvo::panel {

inline const QString kChartPrefsKey = QStringLiteral("talvo.chart.prefs");
// The narrowest window whose panel starts shown when the preference is made.
inline constexpr int kPanelShownFromWidthPx = 1280;

struct ChartPrefs final {
    QMap<QString, bool> open; // group id → expanded
    bool panel = true;
    int speed = 2;    // candles per second: 1, 2, 5, 10
    int thenNow = 10; // rows: 5, 10, 20

    friend bool operator==(const ChartPrefs&, const ChartPrefs&) = default;
};

// The defaults: `trend`, `chan` and `freq` open; the panel shown on a window at least 1280 px wide.
ChartPrefs defaultChartPrefs(int windowWidthPx);
// A stored value made safe member by member; anything that is not an object gives the defaults.
ChartPrefs chartPrefsFromJson(const QJsonValue& stored, int windowWidthPx);
QJsonObject chartPrefsToJson(const ChartPrefs& prefs);

// The preferences shared by the page and the panel: read once, changed through the setters.
class ChartPrefsStore final : public QObject {
    Q_OBJECT
public:
    ChartPrefsStore(core::LocalStore& store, int windowWidthPx, QObject* parent = nullptr);

    const ChartPrefs& prefs() const { return m_prefs; }
    // A group missing from `open` counts as closed.
    bool isOpen(const QString& groupId) const { return m_prefs.open.value(groupId, false); }

    void setOpen(const QString& groupId, bool open);
    void setPanel(bool shown);
    void setSpeed(int speed);
    void setThenNow(int rows);

signals:
    void changed();

private:
    void write(const ChartPrefs& next);

    core::LocalStore& m_store;
    ChartPrefs m_prefs;
};

} // namespace talvo::panel
