// The developer page over a scripted service: the tabs (kept choice, keys, built once), the keys
// card with its order, dimming, badges, creation and revocation, the usage card's request,
// figures and chart pixels, the guide's copy button and the key for Claude with its file.

#include "DeveloperFixture.h"
#include "ui/account/CodeDialog.h"
#include "ui/developer/AiCard.h"
#include "ui/developer/AiKeyDialog.h"
#include "ui/developer/KeysCard.h"
#include "ui/developer/NewKeyDialog.h"
#include "ui/developer/UsageCard.h"
#include "ui/developer/UsageChart.h"
#include "ui/frame/FileSaver.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ResourceLoader.h"
#include "ui/widgets/CodeInput.h"
#include "ui/widgets/ConfirmDialog.h"
#include "ui/widgets/CopyButton.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/LockedBox.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/ThemeManager.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace talvo;
using namespace talvo::developer;
using testing::DeveloperFixture;

namespace {

// The same start as the fixture's clock, so times relative to now in key data and usage queries
// line up with what the page sees.
constexpr qint64 kNow = 1'800'000'030'000;

// A key as the service lists it; the prefix is the id plus "pre" and last use is always null.
QJsonObject keyJson(const QString& id, const QString& name, double createdAt, QJsonValue expiresAt = QJsonValue::Null,
                    QJsonValue revokedAt = QJsonValue::Null)
{
    return QJsonObject{{"id", id},
                       {"name", name},
                       {"prefix", QString(id + u"pre")},
                       {"scopes", QJsonArray{"read:market"}},
                       {"created_at", createdAt},
                       {"last_used_at", QJsonValue::Null},
                       {"expires_at", expiresAt},
                       {"revoked_at", revokedAt}};
}

QJsonArray threeKeys()
{
    // k1 active, created 9e6 ms ago; k2 revoked 5e5 ms ago; k3 expired 1000 ms ago; k4 the newest
    // active key.
    return QJsonArray{keyJson("k1", "Old", kNow - 9e6), keyJson("k2", "Gone", kNow - 1e6, QJsonValue::Null, kNow - 5e5),
                      keyJson("k3", "Stale", kNow - 2e6, kNow - 1000.0), keyJson("k4", "New", kNow - 1e5)};
}

bool dimmed(QWidget* widget)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    // A cell counts as dimmed only with an opacity effect of exactly 0.5.
    return effect && qFuzzyCompare(effect->opacity(), 0.5);
}

// Sets the value directly instead of typing; whether a full code then sends by itself depends on
// the dialog, as the tests show.
void typeCode(widgets::CodeInput* input, const QString& code)
{
    input->setValue(code);
}

} // namespace

class DeveloperPageTest final : public QObject {
    Q_OBJECT

private slots:
    // Texts are compared in English.
    void initTestCase() { i18n::setLocale(QStringLiteral("en")); }

    void opensTheKeptTab_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<DeveloperTab>("tab");
        // Stored choices are JSON text; "keys" is not one of the two tabs, so like broken JSON or
        // nothing stored it falls back to Integration.
        QTest::newRow("usage") << "\"usage\"" << DeveloperTab::Usage;
        QTest::newRow("integration") << "\"integration\"" << DeveloperTab::Integration;
        QTest::newRow("unknown") << "\"keys\"" << DeveloperTab::Integration;
        QTest::newRow("not JSON") << "usage{" << DeveloperTab::Integration;
        QTest::newRow("none") << QString() << DeveloperTab::Integration;
    }
    void opensTheKeptTab()
    {
        QFETCH(QString, stored);
        QFETCH(DeveloperTab, tab);
        DeveloperFixture f;
        if (!stored.isEmpty())
            f.store.setText(QString::fromLatin1(kStoredTabKey), stored);
        f.start();
        QVERIFY(f.page());
        QCOMPARE(f.page()->currentTab(), tab);
        // Only the chosen tab's content is built; the other stays null until chosen.
        QVERIFY(f.page()->tabContent(tab));
        const DeveloperTab other = tab == DeveloperTab::Usage ? DeveloperTab::Integration : DeveloperTab::Usage;
        QVERIFY(!f.page()->tabContent(other));
    }

    void arrowsMoveBetweenTabsAndContentIsKept()
    {
        DeveloperFixture f;
        f.start();
        DeveloperPage* page = f.page();
        QWidget* integration = page->tabContent(DeveloperTab::Integration);
        // Only the current tab button takes keyboard focus by Tab; the other takes focus only by
        // click.
        QCOMPARE(page->tabButton(DeveloperTab::Integration)->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(page->tabButton(DeveloperTab::Usage)->focusPolicy(), Qt::ClickFocus);
        QTest::keyClick(page->tabButton(DeveloperTab::Integration), Qt::Key_Right);
        QCOMPARE(page->currentTab(), DeveloperTab::Usage);
        QVERIFY(page->tabButton(DeveloperTab::Usage)->hasFocus());
        // The choice is kept as the JSON string "usage".
        QCOMPARE(f.store.json(QString::fromLatin1(kStoredTabKey)).toString(), QStringLiteral("usage"));
        // The left tab's content is hidden, not destroyed; its pointer is compared after
        // returning.
        QVERIFY(integration->isHidden());
        QTest::keyClick(page->tabButton(DeveloperTab::Usage), Qt::Key_Right); // cyclic
        QCOMPARE(page->currentTab(), DeveloperTab::Integration);
        // Coming back gives the same widget, so each tab's content is built once.
        QCOMPARE(page->tabContent(DeveloperTab::Integration), integration);
        // End goes to the last tab and Home to the first; Left from the first wraps round to the
        // last.
        QTest::keyClick(page->tabButton(DeveloperTab::Integration), Qt::Key_End);
        QCOMPARE(page->currentTab(), DeveloperTab::Usage);
        QTest::keyClick(page->tabButton(DeveloperTab::Usage), Qt::Key_Home);
        QCOMPARE(page->currentTab(), DeveloperTab::Integration);
        QTest::keyClick(page->tabButton(DeveloperTab::Integration), Qt::Key_Left);
        QCOMPARE(page->currentTab(), DeveloperTab::Usage);
        QCOMPARE(f.page()->tabList()->accessibleName(), QStringLiteral("API page sections"));
    }

    void withoutApiAccessTheCardsAreLocked()
    {
        DeveloperFixture f;
        // An empty grant removes every feature, including API access.
        f.grant({});
        f.start();
        QVERIFY(f.find<widgets::LockedBox>(QStringLiteral("keysLocked")));
        QVERIFY(f.find<widgets::LockedBox>(QStringLiteral("aiLocked")));
        QVERIFY(!f.find<KeysCard>());
        // A locked card sends no key request, and the usage tab likewise asks for nothing.
        QCOMPARE(f.sentCount("GET", QStringLiteral("/api-keys")), 0);
        f.page()->choose(DeveloperTab::Usage);
        QVERIFY(f.find<widgets::LockedBox>(QStringLiteral("usageLocked")));
        QCOMPARE(f.sentCount("GET", QStringLiteral("/usage")), 0);
    }

    void keysAreOrderedDimmedAndBadged()
    {
        DeveloperFixture f;
        f.answer("GET", QStringLiteral("/api-keys"), 200, threeKeys());
        f.start();
        auto* card = f.find<KeysCard>();
        QVERIFY(card);
        QCOMPARE(card->state()->screen(), widgets::PageScreen::Content);
        QStringList order;
        for (const ApiKey& key : card->keys())
            order << key.id;
        // The two active keys come first, newest first, then the revoked and the expired one.
        QCOMPARE(order, (QStringList{"k4", "k1", "k2", "k3"}));
        // Only active keys offer a revoke button.
        QVERIFY(card->revokeButton("k4") && card->revokeButton("k1"));
        QVERIFY(!card->revokeButton("k2") && !card->revokeButton("k3"));
        for (QWidget* cell : card->rowCells("k1"))
            QVERIFY(!dimmed(cell));
        for (const QString& id : {QStringLiteral("k2"), QStringLiteral("k3")}) {
            // Each inactive row has seven cells, all dimmed.
            QCOMPARE(card->rowCells(id).size(), 7);
            for (QWidget* cell : card->rowCells(id))
                QVERIFY(dimmed(cell));
        }
        QStringList badges;
        for (auto* badge : card->findChildren<QLabel*>(QStringLiteral("badge")))
            badges << badge->text();
        // Badges appear in row order, one each for the revoked and the expired key; active keys
        // have none.
        QCOMPARE(badges, (QStringList{"Revoked", "Expired"}));
    }

    void emptyListShowsTheNotice()
    {
        DeveloperFixture f;
        f.answer("GET", QStringLiteral("/api-keys"), 200, QJsonArray{});
        f.start();
        QCOMPARE(f.find<KeysCard>()->state()->screen(), widgets::PageScreen::Empty);
    }

    void newKeyFormRefusesLocally()
    {
        DeveloperFixture f;
        f.answer("GET", QStringLiteral("/api-keys"), 200, QJsonArray{});
        f.start();
        NewKeyDialog* dialog = f.find<KeysCard>()->openNewKey();
        // A name of spaces only counts as no name.
        dialog->nameInput()->setText(QStringLiteral("   "));
        typeCode(dialog->codeInput(), QStringLiteral("123456"));
        f.settle();
        QCOMPARE(f.sentCount("POST", QStringLiteral("/api-keys")), 0); // six digits do not send by themselves
        dialog->submit();
        QCOMPARE(dialog->errorText(), QStringLiteral("Give the key a name."));
        dialog->nameInput()->setText(QStringLiteral("Backtest"));
        // With a valid name, a three-digit code is refused before anything is sent.
        typeCode(dialog->codeInput(), QStringLiteral("123"));
        dialog->submit();
        QCOMPARE(dialog->errorText(), QStringLiteral("Enter the 6-digit code."));
        QCOMPARE(f.sentCount("POST", QStringLiteral("/api-keys")), 0);
        // The 65th character cannot be typed.
        dialog->nameInput()->clear();
        QTest::keyClicks(dialog->nameInput(), QString(65, u'x'));
        // The name field stops at 64 characters.
        QCOMPARE(dialog->nameInput()->text().size(), 64);
    }

    void wrongCodeEmptiesTheCodeAndKeepsTheName()
    {
        DeveloperFixture f;
        f.answer("GET", QStringLiteral("/api-keys"), 200, QJsonArray{});
        f.answerError("POST", QStringLiteral("/api-keys"), 422, QStringLiteral("wrong_code"),
                      QStringLiteral("Wrong code"));
        f.start();
        NewKeyDialog* dialog = f.find<KeysCard>()->openNewKey();
        dialog->nameInput()->setText(QStringLiteral("  Backtest server  "));
        typeCode(dialog->codeInput(), QStringLiteral("123456"));
        // Return in the name field submits the form.
        QTest::keyClick(dialog->nameInput(), Qt::Key_Return);
        f.settle();
        const QJsonObject body = f.lastBody("POST", QStringLiteral("/api-keys"));
        // The body carries the trimmed name while the field keeps the spaces, as checked below.
        QCOMPARE(body.value("name").toString(), QStringLiteral("Backtest server"));
        QCOMPARE(body.value("scopes").toArray(), QJsonArray{"read:market"});
        QCOMPARE(body.value("totp").toString(), QStringLiteral("123456"));
        // An ordinary key sends no expiry, unlike the AI key request with its 7 days.
        QVERIFY(!body.contains("expires_in_days"));
        // The service's wrong_code answer becomes the dialog's own message, and the code is
        // emptied for another try.
        QCOMPARE(dialog->errorText(), QStringLiteral("Incorrect code. Try again."));
        QCOMPARE(dialog->codeInput()->value(), QString());
        QCOMPARE(dialog->nameInput()->text(), QStringLiteral("  Backtest server  "));
        QVERIFY(!dialog->showsCreated());
    }

    void createdKeyIsShownOnceAndReloadsTheList()
    {
        DeveloperFixture f;
        f.answer("GET", QStringLiteral("/api-keys"), 200, QJsonArray{});
        f.answer("POST", QStringLiteral("/api-keys"), 201,
                 QJsonObject{{"key", "talvo_ab12_SECRET"}, {"prefix", "ab12"}, {"created_at", kNow}});
        f.start();
        // A QPointer turns null when the dialog is deleted, which the end of the test checks.
        QPointer<NewKeyDialog> dialog = f.find<KeysCard>()->openNewKey();
        dialog->nameInput()->setText(QStringLiteral("Backtest"));
        typeCode(dialog->codeInput(), QStringLiteral("123456"));
        dialog->submit();
        f.settle();
        QVERIFY(dialog->showsCreated());
        QCOMPARE(dialog->titleText(), QStringLiteral("API key created"));
        QCOMPARE(dialog->secretLabel()->text(), QStringLiteral("talvo_ab12_SECRET"));
        // The secret appears only as the label's text and the copy button's text, never in the
        // tooltip or accessible name.
        QVERIFY(dialog->secretLabel()->toolTip().isEmpty());
        QVERIFY(!dialog->secretLabel()->accessibleName().contains(QStringLiteral("SECRET")));
        QCOMPARE(dialog->copyButton()->textToCopy(), QStringLiteral("talvo_ab12_SECRET"));
        // Creation reloads the list: one GET at start and one after.
        QCOMPARE(f.sentCount("GET", QStringLiteral("/api-keys")), 2);
        bool sendAs = false;
        for (auto* label : dialog->findChildren<QLabel*>())
            sendAs |= label->text() == u"Send it as Authorization: Bearer talvo_ab12_…";
        QVERIFY(sendAs);
        // Nothing written to the local store contains the secret.
        for (const QString& value : f.store.values())
            QVERIFY(!value.contains(QStringLiteral("SECRET")));
        dialog->closeDialog();
        f.settle();
        QVERIFY(!dialog); // gone, and the secret with it
    }

    void revokeAfterConfirmation_data()
    {
        QTest::addColumn<int>("status");
        // 204 is a successful revocation, 404 a refused one.
        QTest::newRow("revoked") << 204;
        QTest::newRow("refused") << 404;
    }
    void revokeAfterConfirmation()
    {
        QFETCH(int, status);
        DeveloperFixture f;
        f.answer("GET", QStringLiteral("/api-keys"), 200, threeKeys());
        if (status == 204)
            f.answer("DELETE", QStringLiteral("/api-keys/k1"), 204);
        else
            f.answerError("DELETE", QStringLiteral("/api-keys/k1"), 404, QStringLiteral("not_found"),
                          QStringLiteral("no such active key"));
        f.start();
        auto* card = f.find<KeysCard>();
        card->revokeButton("k1")->click();
        QPointer<widgets::ConfirmDialog> confirm = f.find<widgets::ConfirmDialog>(QStringLiteral("revokeDialog"));
        QVERIFY(confirm);
        QCOMPARE(confirm->titleText(), QStringLiteral("Revoke API key?"));
        // Nothing is sent until the confirmation is accepted.
        QCOMPARE(f.sentCount("DELETE", QStringLiteral("/api-keys/k1")), 0);
        confirm->confirmButton()->click();
        f.settle();
        QCOMPARE(f.sentCount("DELETE", QStringLiteral("/api-keys/k1")), 1);
        // Success closes the dialog, shows a toast and reloads the list; refusal keeps the dialog
        // open, reloads nothing and still shows a toast.
        if (status == 204) {
            QVERIFY(f.toastTexts().contains(QStringLiteral("Key revoked")));
            QVERIFY(!confirm);
            QCOMPARE(f.sentCount("GET", QStringLiteral("/api-keys")), 2);
        } else {
            QVERIFY(confirm && confirm->isOpen());
            QCOMPARE(f.sentCount("GET", QStringLiteral("/api-keys")), 1);
            QVERIFY(!f.toastTexts().isEmpty());
        }
    }

    void usageAsksForTheHourAndOffersUnrevokedKeys()
    {
        DeveloperFixture f;
        f.answer("GET", QStringLiteral("/api-keys"), 200, threeKeys());
        // A null limit shows as unlimited; one minute, 90 s before now, holds 3 credits, 2
        // rejected and 4 requests.
        f.answer("GET", QStringLiteral("/usage"), 200,
                 QJsonObject{{"window_10m", QJsonObject{{"used", 1234.0}, {"limit", QJsonValue::Null}}},
                             {"today", QJsonObject{{"cost_units", 20.0}}},
                             {"limits", QJsonObject{{"daily_units", 0.0}}},
                             {"minutes", QJsonArray{QJsonObject{{"minute_ms", kNow - 30'000 - 60'000.0},
                                                                {"cost_units", 3.0},
                                                                {"rejected", 2.0},
                                                                {"requests", 4.0}}}}});
        f.start();
        f.page()->choose(DeveloperTab::Usage);
        f.settle();
        auto* card = f.find<UsageCard>();
        QVERIFY(card);
        QUrlQuery query = f.lastQuery("GET", QStringLiteral("/usage"));
        // The window is exactly one hour, 3,600,000 ms, ending now.
        QCOMPARE(query.queryItemValue("from").toLongLong(), kNow - 3'600'000);
        QCOMPARE(query.queryItemValue("to").toLongLong(), kNow);
        // The default choice sends neither scope nor key_id.
        QVERIFY(!query.hasQueryItem("scope") && !query.hasQueryItem("key_id"));
        QStringList offered;
        for (int i = 0; i < card->selector()->count(); ++i)
            offered << card->selector()->itemText(i);
        // The revoked key is left out; the others keep the service's listing order, not the
        // card's.
        QCOMPARE(offered, (QStringList{"Web terminal", "API, all keys", "Key: Old", "Key: Stale", "Key: New"}));
        // Figures use thousands separators and a null limit reads "unlimited".
        QCOMPARE(card->figureValue("window"), QStringLiteral("1,234 / unlimited credits"));
        QCOMPARE(card->figureValue("today"), QStringLiteral("20 credits"));
        QCOMPARE(card->figureValue("lastHour"), QStringLiteral("4 requests"));
        QCOMPARE(card->figureValue("rejected"), QStringLiteral("2"));
        QCOMPARE(card->chart()->timeLabels().size(), 3);

        // Index 1 is "API, all keys", sent as scope=api; index 3 is the expired key k3, sent as
        // key_id.
        card->selector()->setCurrentIndex(1);
        f.settle();
        query = f.lastQuery("GET", QStringLiteral("/usage"));
        QCOMPARE(query.queryItemValue("scope"), QStringLiteral("api"));
        QCOMPARE(query.queryItemValue("from").toLongLong(), kNow - 3'600'000); // the same hour
        card->selector()->setCurrentIndex(3);
        f.settle();
        QCOMPARE(f.lastQuery("GET", QStringLiteral("/usage")).queryItemValue("key_id"), QStringLiteral("k3"));
        // No timer: time passing asks for nothing.
        const int asked = f.sentCount("GET", QStringLiteral("/usage"));
        // Ten minutes of manual time bring no new usage request.
        f.timers.advance(10 * 60'000);
        f.settle();
        QCOMPARE(f.sentCount("GET", QStringLiteral("/usage")), asked);
    }

    // The chart stretched to 600 px: the bar of the minute before the last, red over accent,
    // and empty slots around it.
    void chartPixels()
    {
        // A standalone chart, no fixture needed.
        UsageChart chart;
        chart.resize(600, chart.sizeHint().height());
        // The end lies 30 s into minute 59, so slot 59 is the current, empty slot and slot 58 the
        // minute before it.
        const qint64 to = 59 * kMinuteMs + 30'000;
        // Slot 58 totals 6 + 2 = 8 and slot 0 totals 0 + 8 = 8, which sets the scale of 8; 6/8 of
        // 116 px is 87 and 2/8 is 29.
        chart.setData({{58 * kMinuteMs, 6, 2, 3}, {0, 0, 8, 1}}, to);
        const QImage image = chart.grab().toImage();
        const widgets::DesignTokens& tokens = widgets::activeTokens();
        // Colours match within 40 per channel, leaving room for antialiasing and blending.
        const auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
                   std::abs(a.blue() - b.blue()) < 40;
        };
        // Scale 8: slot 58 at x 581..588, credits 87 px high (y 33 down), rejected 29 px above it (y 4 to 33).
        QVERIFY(near(image.pixelColor(584, 110), tokens.accent));
        // y 110 and y 40 both fall inside the 87 px credits bar, y 20 inside the rejected part, y
        // 2 above the bar.
        QVERIFY(near(image.pixelColor(584, 40), tokens.accent));
        QVERIFY(near(image.pixelColor(584, 20), tokens.down));
        QVERIFY(!near(image.pixelColor(584, 2), tokens.down));
        QVERIFY(!near(image.pixelColor(594, 110), tokens.accent)); // the last slot is empty
        QVERIFY(!near(image.pixelColor(590, 110), tokens.accent)); // the gap between slots
        // Slot 0 has only rejected requests, up to the full 116.
        QVERIFY(near(image.pixelColor(4, 10), tokens.down));
        // Slot 0 has no credits, so its lower part is not accent.
        QVERIFY(!near(image.pixelColor(14, 100), tokens.accent));
    }

    void guideExampleCopies()
    {
        DeveloperFixture f;
        f.answer("GET", QStringLiteral("/api-keys"), 200, QJsonArray{});
        f.start();
        auto* copy = f.find<widgets::CopyButton>(QStringLiteral("copyExample"));
        QVERIFY(copy);
        // The example uses the frame's base URL and a key shortened with an ellipsis, never a real
        // secret.
        QCOMPARE(copy->textToCopy(),
                 QStringLiteral("curl -H \"Authorization: Bearer talvo_…\" \\\n"
                                "  \"http://127.0.0.1:8080/api/v1/integration/candles?instrument=BINANCE:BTCUSDT"
                                "&tf=15m&count=2\""));
        copy->copy();
        QVERIFY(copy->showsCopied());
        // The copied state lasts 1600 ms of manual time: still shown at 1599, gone at 1600.
        f.timers.advance(1599);
        QVERIFY(copy->showsCopied());
        f.timers.advance(1);
        QVERIFY(!copy->showsCopied());
    }

    void keyForClaudeIsSavedAsAFile()
    {
        DeveloperFixture f;
        f.answer("GET", QStringLiteral("/api-keys"), 200, QJsonArray{});
        f.answer("POST", QStringLiteral("/api-keys"), 201,
                 QJsonObject{{"key", "talvo_ab12_SECRET"},
                             {"prefix", "ab12"},
                             {"created_at", kNow},
                             {"expires_at", kNow + 7 * 86'400'000.0}});
        f.start();
        QTemporaryDir folder;
        QStringList asked;
        const QString path = folder.filePath(QStringLiteral("chosen.json"));
        // Replaces the save dialog: records the suggested name and answers with a chosen path.
        f.frame->services().files.setSaveDialog([&](const QString& name) -> std::optional<QString> {
            asked << name;
            return path;
        });
        auto* card = f.find<AiCard>();
        account::CodeDialog* code = card->askForKey();
        code->codeInput()->paste(QStringLiteral("654321")); // the sixth digit sends
        f.settle();
        const QJsonObject body = f.lastBody("POST", QStringLiteral("/api-keys"));
        // The name comes from the UTC date of the fixture's clock, with the fixed 7-day expiry.
        QCOMPARE(body.value("name").toString(), QStringLiteral("claude-2027-01-15"));
        QCOMPARE(body.value("expires_in_days").toInt(), 7);
        // The suggested file name is fixed, not derived from the key's name.
        QCOMPARE(asked, QStringList{"talvo-api-key.json"});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        QVERIFY(saved.contains("\"api_key\": \"talvo_ab12_SECRET\""));
        QVERIFY(saved.contains("\"key_name\": \"claude-2027-01-15\""));
        // The list is reloaded after the key is created.
        QCOMPARE(f.sentCount("GET", QStringLiteral("/api-keys")), 2);
        AiKeyDialog* created = card->createdDialog();
        QVERIFY(created && created->isOpen());

        // A failed save says so and keeps the dialog for "Download again".
        f.frame->services().files.setSaveDialog([&](const QString&) -> std::optional<QString> {
            // The parent folders do not exist, so this save fails.
            return folder.filePath(QStringLiteral("no/such/x.json"));
        });
        created->againButton()->click();
        f.settle();
        // One toast in total after the failed save, and the dialog stays open.
        QCOMPARE(f.toastTexts().size(), 1);
        QVERIFY(created->isOpen());
        created->doneButton()->click();
        f.settle();
        // Done closes the dialog and the card forgets it.
        QVERIFY(!card->createdDialog());
    }

    void expiryInUtcOrDash()
    {
        QCOMPARE(AiKeyDialog::expiryText(std::nullopt), QStringLiteral("—"));
        // Expiry is shown in UTC to the minute; no expiry shows an em dash.
        QCOMPARE(AiKeyDialog::expiryText(1'800'000'000'000), QStringLiteral("2027-01-15 08:00"));
    }
};

int runDeveloperPageTests(int argc, char** argv)
{
    DeveloperPageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_developer_page.moc"
