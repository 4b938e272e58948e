/*
 * Drives the export card through the fixture as a user would: clicking the wizard through to its
 * summary and requesting, a refused request, a levels text that blocks the steps, and a plan
 * without the export feature. Each test builds its own fixture, may swap its answers before
 * start(), and calls settle() after every action so that replies land before the checks.
 */
#include "tst_exports_card.h"

#include "ExportsFixture.h"
#include "ui/exports/EstimateRequester.h"
#include "ui/exports/ExportList.h"
#include "ui/exports/ExportWizard.h"
#include "ui/i18n/Localisation.h"

#include <QJsonDocument>
#include <QPushButton>
#include <QTest>

namespace talvo::exports {

namespace {

using testing::ExportsFixture;

// Walks the sent requests from the newest, so the latest POST to the path wins; an empty object
// means none was sent.
QJsonObject lastPostBody(const ExportsFixture& f, const QString& path)
{
    for (int i = f.transport.sentCount() - 1; i >= 0; --i) {
        const net::HttpRequest& request = f.transport.request(i);
        if (request.method == "POST" && request.url.path() == QStringLiteral("/api/v1") + path)
            return QJsonDocument::fromJson(f.transport.request(i).body).object();
    }
    return {};
}

} // namespace

void ExportCardTest::init()
{
    // Texts are compared in English, so the locale is set before every test.
    i18n::setLocale(i18n::kEnglish);
}

void ExportCardTest::wizardRequestsTheExportOnScreen()
{
    ExportsFixture f;
    f.start();
    QVERIFY(f.card());
    ExportWizard* wizard = f.card()->wizard();
    QVERIFY(wizard);
    QCOMPARE(wizard->step(), 1);
    // Step 2 may only be enabled once the view says it is reachable.
    QVERIFY(!wizard->stepButton(2)->isEnabled() || wizard->view().reachableStep >= 2);
    // Each Next click advances one step; settle lets the estimate requested on the way come back.
    for (int step = 2; step <= 4; ++step) {
        QTest::mouseClick(wizard->nextButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(wizard->step(), step);
    }
    QCOMPARE(wizard->view().periodCode, QStringLiteral("2026-Q4"));
    // Reaching the summary sends exactly one estimate.
    QCOMPARE(f.sentCount("POST", QStringLiteral("/exports/estimate")), 1);
    QVERIFY(wizard->requestButton()->isVisible());
    QVERIFY(wizard->requestButton()->isEnabled());
    // Counted before the click, so the reload after a successful request shows as exactly one more
    // GET.
    const int listLoads = f.sentCount("GET", QStringLiteral("/exports"));
    QTest::mouseClick(wizard->requestButton(), Qt::LeftButton);
    f.settle();
    QCOMPARE(f.sentCount("POST", QStringLiteral("/exports")), 1);
    // The posted body is exactly the request object the view built.
    QCOMPARE(lastPostBody(f, QStringLiteral("/exports")), wizard->view().request);
    QCOMPARE(f.toastTexts(), QStringList{QStringLiteral("Export of BINANCE:BTCUSDT 2026-Q4 requested")});
    QCOMPARE(f.sentCount("GET", QStringLiteral("/exports")), listLoads + 1);
    // A successful request also sends the wizard back to its first step.
    QCOMPARE(wizard->step(), 1);
}

void ExportCardTest::failedRequestStaysOnTheSummary()
{
    ExportsFixture f;
    // A 409 with an error object stands for a refused request; it replaces the default 202 before
    // start().
    f.request = [](const QJsonObject&) {
        return net::HttpAnswer{
            409,
            {},
            {},
            R"({"error":{"code":"conflict","message":"at most 2 exports at a time: wait until one is ready"}})"};
    };
    f.start();
    ExportWizard* wizard = f.card()->wizard();
    wizard->goToStep(4);
    f.settle();
    QVERIFY(wizard->requestButton()->isEnabled());
    wizard->requestExport();
    f.settle();
    // After a refusal the wizard stays on the summary and shows the error line.
    QCOMPARE(wizard->step(), 4);
    auto* line = f.find<QLabel>(QStringLiteral("requestError"));
    QVERIFY(line && line->isVisible());
    QVERIFY(!line->text().isEmpty());
    wizard->goToStep(3); // moving clears it
    QVERIFY(!line->isVisible());
}

void ExportCardTest::badLevelsStopTheWizard()
{
    ExportsFixture f;
    f.start();
    ExportWizard* wizard = f.card()->wizard();
    WizardChoices choices = wizard->choices();
    choices.kind = ExportKind::Book;
    // Not a whole number, so parseLevels refuses it.
    choices.levelsText = QStringLiteral("7.5");
    wizard->setChoices(choices);
    wizard->goToStep(3);
    f.settle();
    // Going to step 3 with the book kind loads the chosen instrument's coverage once.
    QCOMPARE(f.sentCount("GET", QStringLiteral("/instruments/BINANCE:BTCUSDT/coverage")), 1);
    QVERIFY(!wizard->nextButton()->isEnabled());
    QVERIFY(!wizard->stepButton(4)->isEnabled());
    QCOMPARE(wizard->problemLines(), QStringList{QStringLiteral("Levels per side: a whole number from 1 to 400.")});
    // 1e2 parses to 100 levels; at a resolution other than 1 minute the book has 2 × 100 + 5 = 205
    // columns.
    choices.levelsText = QStringLiteral("1e2");
    wizard->setChoices(choices);
    f.settle();
    QVERIFY(wizard->nextButton()->isEnabled());
    QCOMPARE(wizard->view().columns, std::optional<int>(205));
    // The coverage of an instrument is read once for the wizard's life.
    wizard->goToStep(2);
    wizard->goToStep(3);
    f.settle();
    QCOMPARE(f.sentCount("GET", QStringLiteral("/instruments/BINANCE:BTCUSDT/coverage")), 1);
}

void ExportCardTest::lockedWithoutExports()
{
    ExportsFixture f;
    f.me.insert("entitlements", QJsonObject{{"features", QJsonObject{}}});
    f.start();
    // Without the export feature the card shows its locked widget, builds no wizard and never
    // loads the list.
    QVERIFY(f.find<QWidget>(QStringLiteral("exportsLocked")));
    QVERIFY(!f.card()->wizard());
    QCOMPARE(f.sentCount("GET", QStringLiteral("/exports")), 0);
}

} // namespace talvo::exports
