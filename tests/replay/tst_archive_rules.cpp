// When the archive cards show, the load's progress and the refusal texts.

#include "ReplayTests.h"
#include "ui/chart/replay/ArchiveCards.h"
#include "ui/chart/replay/ArchiveRules.h"
#include "ui/i18n/Localisation.h"

#include <QJsonObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace talvo;
using namespace talvo::replay;

namespace {

// Millisecond time used as the archive edge throughout; the edge-card rows depend only on offsets
// from it in whole periods.
constexpr qint64 kEdge = 1'750'000'000'000;
// One 15-minute candle in milliseconds, 15 × 60,000 = 900,000, which is also given to the view as
// its period.
constexpr qint64 kPeriod = 15 * 60'000;

// Builds a refusal shaped like the service's 422 answer: code archive_range_too_large, a 31-day
// limit and the days needed. texts() shows that 45 days gives the long sentence and 0 gives the
// short one that names only the limit.
market::Refusal refusalOf(market::ArchivePurpose purpose, double daysNeeded = 45)
{
    net::ApiError api;
    api.status = 422;
    api.code = QStringLiteral("archive_range_too_large");
    api.details = QJsonObject{{QStringLiteral("limit_days"), 31}, {QStringLiteral("days_needed"), daysNeeded}};
    return market::Refusal{purpose, net::RequestError::fromApi(api)};
}

// Only the purpose is set and every other field keeps its default; percent() shows that such a
// progress has no percentage.
market::ArchiveProgress loadOf(market::ArchivePurpose purpose)
{
    market::ArchiveProgress progress;
    progress.purpose = purpose;
    return progress;
}

// The baseline in which the edge card shows: coverage known, an edge, history stopping at it, and
// the view starting one period after it. Each edgeCard row changes one of these.
ArchiveView atTheEdge()
{
    ArchiveView view;
    view.coverageKnown = true;
    view.edge = kEdge;
    view.atEdge = true;
    view.visibleFrom = kEdge + kPeriod;
    view.periodMs = kPeriod;
    return view;
}

} // namespace

class ArchiveRulesTest final : public QObject {
    Q_OBJECT
private slots:
    // Each row names one change to the baseline and whether the card still shows. At kEdge + 2 ×
    // 900,000 the view is still close enough to the edge; at kEdge + 3 × 900,000 it is not.
    void edgeCard_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("shown");
        QTest::newRow("at the edge, scrolled to it") << "" << true;
        QTest::newRow("two periods after the edge") << "two" << true;
        QTest::newRow("three periods after the edge") << "three" << false;
        QTest::newRow("no coverage") << "coverage" << false;
        QTest::newRow("no edge known") << "edge" << false;
        QTest::newRow("history continues") << "notAtEdge" << false;
        QTest::newRow("older load under way, scrolled away") << "olderLoad" << true;
        QTest::newRow("replay load under way, scrolled away") << "replayLoad" << false;
    }
    void edgeCard()
    {
        QFETCH(QString, change);
        QFETCH(bool, shown);
        ArchiveView view = atTheEdge();
        if (change == QLatin1String("two"))
            view.visibleFrom = kEdge + 2 * kPeriod;
        if (change == QLatin1String("three"))
            view.visibleFrom = kEdge + 3 * kPeriod;
        if (change == QLatin1String("coverage"))
            view.coverageKnown = false;
        if (change == QLatin1String("edge"))
            view.edge.reset();
        if (change == QLatin1String("notAtEdge"))
            view.atEdge = false;
        // Both load rows also leave the edge and scroll 100 periods away, so neither the position
        // nor atEdge can keep the card. Only the load's purpose decides: Older keeps the card and
        // Replay does not.
        if (change == QLatin1String("olderLoad") || change == QLatin1String("replayLoad")) {
            view.atEdge = false;
            view.visibleFrom = kEdge + 100 * kPeriod;
            view.load = loadOf(change == QLatin1String("olderLoad") ? market::ArchivePurpose::Older
                                                                    : market::ArchivePurpose::Replay);
        }
        QCOMPARE(edgeCardShown(view), shown);
    }

    // The steps build on each other. A Replay refusal shows the card, and a Replay load hides it
    // until loadShown is set. Switching that load to Older hides it again, although the Replay
    // refusal is still set. With no load, an Older refusal does not show it.
    void replayCard()
    {
        ArchiveView view;
        view.refused = refusalOf(market::ArchivePurpose::Replay);
        QVERIFY(replayCardShown(view));
        view.load = loadOf(market::ArchivePurpose::Replay);
        QVERIFY(!replayCardShown(view)); // a load under 400 ms never shows
        view.loadShown = true;
        QVERIFY(replayCardShown(view));
        view.load->purpose = market::ArchivePurpose::Older;
        QVERIFY(!replayCardShown(view));
        view.load.reset();
        view.refused = refusalOf(market::ArchivePurpose::Older);
        QVERIFY(!replayCardShown(view));
    }

    // The percentage is the share of needed days already done: 3 left of 12 gives (12 − 3) / 12 =
    // 75. More days left than needed gives 0, not a negative value. With zero days needed, or with
    // no counts at all, there is no value.
    void percent()
    {
        market::ArchiveProgress progress;
        QVERIFY(!archivePercent(progress).has_value());
        progress.daysLeft = 3;
        progress.daysNeeded = 12;
        QCOMPARE(archivePercent(progress).value_or(-1), 75);
        progress.daysLeft = 20;
        QCOMPARE(archivePercent(progress).value_or(-1), 0);
        progress.daysNeeded = 0;
        QVERIFY(!archivePercent(progress).has_value());
    }

    // The day count is the limit unless history starts sooner. With history from 0 it is the full
    // 31; with history three days before a day-aligned edge it is 3.
    void olderDays()
    {
        const qint64 edge = market::dayStartMs(kEdge);
        QCOMPARE(olderLoadDays(edge, 31, 0), 31);
        QCOMPARE(olderLoadDays(edge, 31, edge - 3 * market::kDayMs), 3);
    }

    void texts()
    {
        // The compared strings are the English ones, so the locale is set first.
        i18n::setLocale(QStringLiteral("en"));
        QCOMPARE(refusalText(refusalOf(market::ArchivePurpose::Older).error),
                 QStringLiteral("This needs 45 days from the archive; at most 31 can be loaded at a time."));
        QCOMPARE(refusalText(refusalOf(market::ArchivePurpose::Older, 0).error),
                 QStringLiteral("At most 31 days can be loaded from the archive at a time."));
        // A default progress has no days left yet and reads as starting; 1 and 3 check the
        // singular and plural forms.
        market::ArchiveProgress progress;
        QCOMPARE(archiveStatusText(progress), QStringLiteral("Starting the load…"));
        progress.daysLeft = 1;
        QCOMPARE(archiveStatusText(progress), QStringLiteral("1 day left"));
        progress.daysLeft = 3;
        QCOMPARE(archiveStatusText(progress), QStringLiteral("3 days left"));
    }

    // The edge card: the offer with its day count, then a refusal with "Try again".
    void edgeCardTexts()
    {
        i18n::setLocale(QStringLiteral("en"));
        QWidget host;
        host.resize(800, 500);
        ArchiveEdgeCard card(&host);
        ArchiveView view = atTheEdge();
        ArchiveFacts facts;
        facts.maxDays = 31;
        // History starting three days before the day-aligned edge makes the offer read three days,
        // as in olderDays().
        facts.historyFromMs = market::dayStartMs(kEdge) - 3 * market::kDayMs;
        view.edge = market::dayStartMs(kEdge);
        // The view starts at the edge itself, which is within the range where the card shows.
        view.visibleFrom = view.edge;
        card.update(view, facts);
        QVERIFY(!card.isHidden());
        QCOMPARE(card.title(), QStringLiteral("Older data is in the archive"));
        QCOMPARE(card.button()->text(), QStringLiteral("Load older data (3 days)"));
        QVERIFY(!card.warned());
        // An Older refusal turns the same card into the warning, with the refusal's 45-day
        // sentence and a retry button.
        view.refused = refusalOf(market::ArchivePurpose::Older);
        card.update(view, facts);
        QCOMPARE(card.title(), QStringLiteral("Too much at once"));
        QVERIFY(card.warned());
        QCOMPARE(card.button()->text(), QStringLiteral("Try again"));
        QVERIFY(card.refusal().startsWith(QStringLiteral("This needs 45 days")));
        view.refused.reset();
        // With 3.0 and 12.0 the meter later reads 75, the same value percent() gives for 3 days
        // left of 12.
        view.load = market::ArchiveProgress{market::ArchivePurpose::Older, 3.0, 12.0, std::nullopt, std::nullopt};
        card.update(view, facts);
        QVERIFY(!card.button()->isEnabled()); // under way, not yet shown as loading
        view.loadShown = true;
        card.update(view, facts);
        QCOMPARE(card.title(), QStringLiteral("Loading from the archive"));
        QCOMPARE(card.progress()->meter()->value(), 75);
    }
};

// Returns the qExec result, which is nonzero when a test fails; the shared main adds these results
// up.
int runArchiveRulesTests(int argc, char** argv)
{
    ArchiveRulesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_archive_rules.moc"
