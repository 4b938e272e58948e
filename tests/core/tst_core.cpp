// The injected services: manual timers fire in time order, the local store's JSON helpers
// fall back to defaults, and the settings-backed store keeps keys flat.

#include "ui/core/LocalStore.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"

#include <QFile>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace talvo::core;

class CoreTest final : public QObject {
    Q_OBJECT

private slots:
    void manualTimersFireInTimeOrder()
    {
        // The clock starts at 0 ms; inside a callback nowMs reports the due time of the firing
        // timer, as the expected strings show.
        ManualTimers timers(0);
        QStringList fired;
        timers.once(300, [&] { fired << QStringLiteral("c@%1").arg(timers.nowMs()); });
        timers.once(100, [&] {
            fired << QStringLiteral("a@%1").arg(timers.nowMs());
            // Armed by a callback and due within the same advance.
            timers.once(50, [&] { fired << QStringLiteral("b@%1").arg(timers.nowMs()); });
        });
        // Within advance(300) this fires at 120 and 240; its next due time, 360, lies beyond.
        const TimerId repeating = timers.every(120, [&] { fired << QStringLiteral("r@%1").arg(timers.nowMs()); });
        timers.advance(300);
        // Trace: a fires at 100 and arms b at 100 + 50 = 150; r fires at 120 and 240; c is due
        // exactly at the end, 300, and still fires, so the end of an advance is inclusive.
        QCOMPARE(fired, (QStringList{"a@100", "r@120", "b@150", "r@240", "c@300"}));
        QCOMPARE(timers.nowMs(), 300);
        timers.cancel(repeating);
        timers.advance(1000);
        // After the repeating timer is cancelled, a further second of time fires nothing, and
        // pending 0 shows that fired one-shot timers are dropped.
        QCOMPARE(fired.size(), 5);
        QCOMPARE(timers.pending(), 0);
    }

    void cancelInsideACallback()
    {
        ManualTimers timers(0);
        int later = 0;
        // Captured by reference, so the first callback sees the id assigned on the next line, not
        // this 0.
        TimerId second = 0;
        // Both are due at 10 and this one was armed first, so it runs first and cancels a timer
        // already due in the same advance; later staying 0 proves the cancel held.
        timers.once(10, [&] { timers.cancel(second); });
        second = timers.once(10, [&] { ++later; });
        timers.advance(20);
        QCOMPARE(later, 0);
    }

    void sameDueTimeKeepsArmingOrder()
    {
        ManualTimers timers(0);
        QString order;
        timers.once(5, [&] { order += u'1'; });
        timers.once(5, [&] { order += u'2'; });
        // Due at 0, earlier than the others, so it runs first though armed last; the two due at 5
        // keep their arming order, giving "012".
        timers.once(0, [&] { order += u'0'; });
        timers.advance(5);
        QCOMPARE(order, QStringLiteral("012"));
    }

    void jsonHelpers_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QJsonValue>("expected");
        const QJsonValue fallback(QStringLiteral("fallback"));
        QTest::newRow("object") << R"({"a":1})" << QJsonValue(QJsonObject{{"a", 1}});
        QTest::newRow("string") << R"("dark")" << QJsonValue(QStringLiteral("dark"));
        // A bare number is accepted, so the helper takes any single JSON value, not only objects
        // and arrays.
        QTest::newRow("number") << "42" << QJsonValue(42);
        // Rows below all give the fallback: an unquoted word, two values, a truncated object and
        // empty text.
        QTest::newRow("plain text is not json") << "dark" << fallback;
        QTest::newRow("two values") << "1,2" << fallback;
        QTest::newRow("broken") << R"({"a":)" << fallback;
        QTest::newRow("empty") << "" << fallback;
    }

    void jsonHelpers()
    {
        QFETCH(QString, stored);
        QFETCH(QJsonValue, expected);
        MemoryLocalStore store;
        store.setText(QStringLiteral("talvo.x"), stored);
        QCOMPARE(store.json(QStringLiteral("talvo.x"), QJsonValue(QStringLiteral("fallback"))), expected);
    }

    void jsonRoundTripAndFailedWrite()
    {
        MemoryLocalStore store;
        // setJson stores the serialized text, so a string is kept with its quotes, as the next
        // line checks.
        QVERIFY(store.setJson(QStringLiteral("talvo.host"), QStringLiteral("https://talvo.app")));
        QCOMPARE(store.text(QStringLiteral("talvo.host")).value(), QStringLiteral("\"https://talvo.app\""));
        store.setFailWrites(true);
        // A refused write returns false and leaves the earlier value readable.
        QVERIFY(!store.setJson(QStringLiteral("talvo.host"), QStringLiteral("other")));
        QCOMPARE(store.json(QStringLiteral("talvo.host")).toString(), QStringLiteral("https://talvo.app"));
        // A missing key gives the fallback passed in, here 7.
        QCOMPARE(store.json(QStringLiteral("talvo.missing"), 7).toInt(), 7);
    }

    void settingsStoreKeepsKeysFlat()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("talvo.ini"));
        {
            // The store takes ownership of the QSettings, and QSettings writes pending changes
            // when destroyed, so closing the block puts the values on disk before reopening.
            SettingsLocalStore store(std::make_unique<QSettings>(path, QSettings::IniFormat));
            // QSettings treats '/' as a group separator, so "a/b" next to "a" would clash as a
            // group and a value of the same name; both must read back separately.
            QVERIFY(store.setText(QStringLiteral("talvo.chart.settings.a/b"), QStringLiteral("1")));
            QVERIFY(store.setText(QStringLiteral("talvo.chart.settings.a"), QStringLiteral("2")));
        }
        SettingsLocalStore reopened(std::make_unique<QSettings>(path, QSettings::IniFormat));
        QCOMPARE(reopened.text(QStringLiteral("talvo.chart.settings.a/b")).value(), QStringLiteral("1"));
        QCOMPARE(reopened.text(QStringLiteral("talvo.chart.settings.a")).value(), QStringLiteral("2"));
        reopened.remove(QStringLiteral("talvo.chart.settings.a/b"));
        // text returns an optional, empty once the key is removed.
        QVERIFY(!reopened.text(QStringLiteral("talvo.chart.settings.a/b")));
    }

    void settingsFileIsTheUsersAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("talvo.ini"));
        SettingsLocalStore store(std::make_unique<QSettings>(path, QSettings::IniFormat));
        QVERIFY(store.setText(QStringLiteral("talvo.theme"), QStringLiteral("light")));
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        // No group or other read or write bit may be set; only the owner may have access.
        QCOMPARE(QFile::permissions(path) & others, QFile::Permissions());
        QVERIFY(QFile::permissions(path) & QFile::ReadOwner);
    }
};

int runCoreTests(int argc, char** argv)
{
    CoreTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_core.moc"
