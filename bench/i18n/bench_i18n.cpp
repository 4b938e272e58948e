// How long the per-tick and per-label formatting takes: a time axis of 20 ticks and a tooltip date-time,
// in a zone with daylight saving and in UTC.

#include "ui/i18n/Formatting.h"
#include "ui/i18n/Translator.h"

#include <QTest>

using namespace talvo::i18n;

class I18nBench final : public QObject {
    Q_OBJECT

private slots:
    void timeAxisOfTwentyTicks_data()
    {
        QTest::addColumn<QString>("zoneName");
        QTest::newRow("Europe/Budapest") << QStringLiteral("Europe/Budapest");
        QTest::newRow("UTC") << QStringLiteral("UTC");
    }

    void timeAxisOfTwentyTicks()
    {
        QFETCH(QString, zoneName);
        const QTimeZone zone = zoneNamed(zoneName);
        const qint64 startMs = 1'774'000'000'000;
        QBENCHMARK
        {
            for (int tick = 0; tick < 20; ++tick)
                timeAxisTickLabel(startMs + tick * 3'600'000LL, tick % 4 == 0 ? 55 : 20, zone);
        }
    }

    void dateTimeInAZone()
    {
        const QTimeZone zone = zoneNamed(QStringLiteral("Europe/Budapest"));
        qint64 atMs = 1'774'000'000'000;
        QBENCHMARK
        {
            formatDateTime(atMs, zone);
            atMs += 60'000;
        }
    }

    void localNumber()
    {
        QBENCHMARK
        {
            talvo::i18n::localNumber(12345.5, 2, kHungarian);
        }
    }
};

QTEST_GUILESS_MAIN(I18nBench)
#include "bench_i18n.moc"
