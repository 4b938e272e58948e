// The indicators section over a scripted service: the list's order and catch-up rows (one version
// open at a time), Activate's enablement and the service's refusal, recomputation as a new draft,
// and the new version and new indicator dialogs with their templates and checks; with
// TALVO_SHOT_DIR set, the section and each dialog are saved in both themes and languages.

#include "AdminFixture.h"
#include "ui/admin/AdminControls.h"
#include "ui/admin/FormDialog.h"
#include "ui/admin/IndicatorDialogs.h"
#include "ui/admin/IndicatorFields.h"
#include "ui/admin/IndicatorTable.h"
#include "ui/admin/IndicatorsSection.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/widgets/ConfirmDialog.h"
#include "ui/widgets/LabelledField.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/ThemeManager.h"

#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace talvo;
using testing::AdminFixture;

namespace {

// Equal to the starting time of the fixture's manual timers, so ages and catch-up percentages are
// computed against it.
constexpr qint64 kNow = 1'800'000'030'000; // the fixture's clock
constexpr qint64 kDay = 86'400'000;
// The history the instruments are measured over starts 100 days before now.
constexpr qint64 kHistoryStart = kNow - 100 * kDay;
// Four instruments. Every catch-up list built below has one entry per instrument, in this order.
const QStringList kInstruments{"BINANCE:BTCUSDT", "BINANCE:ETHUSDT", "BINANCEF:BTCUSDT.P", "BINANCE:SOLUSDT"};

QJsonArray catchUp(int caughtUp, int halfway = 0)
{
    QJsonArray entries;
    for (int i = 0; i < kInstruments.size(); ++i) {
        QJsonObject entry{{"instrument", kInstruments[i]}, {"caught_up", i < caughtUp}};
        if (i < caughtUp)
            entry.insert("last_start_ms", kNow - 60'000);
        else if (i < caughtUp + halfway)
            entry.insert("last_start_ms", kHistoryStart + (kNow - kHistoryStart) / 2);
        else
            entry.insert("last_start_ms", QJsonValue::Null);
        entries.append(entry);
    }
    return entries;
}

QJsonObject definition(int id, const QString& code, int version, const QString& status, const QString& type, int tf,
                       const QJsonArray& entries, int length = 14)
{
    // FCHAN definitions get the "fractal" group, and every other type gets "basic". The recompute
    // and new-version tests read the group back from this.
    const bool fractal = type == u"FCHAN";
    return QJsonObject{{"id", id},
                       {"code", code},
                       {"version", version},
                       {"status", status},
                       {"type", type},
                       {"tf_min", tf},
                       {"params", QJsonObject{{"length", length}}},
                       {"prediction", QJsonObject{{"futureInterval", 15}}},
                       {"display", QJsonObject{{"precision", 1}}},
                       {"entitlement_grp", fractal ? "fractal" : "basic"},
                       {"created_at", kNow - 3 * 3'600'000},
                       {"created_by", "admin@talvo.dev"},
                       {"catchup", entries}};
}

QJsonArray definitions()
{
    // Nine versions. FREQ-15min has four of them: v1 retired, v2 active, v3 a draft one instrument
    // behind, and v4 a draft with no catch-up entries at all. NWE v2 is a fully caught-up draft,
    // and FCHAN v1 is paused. The lengths differ per version so tests can tell which version
    // filled a form.
    return QJsonArray{definition(1, "FREQ-15min", 1, "retired", "FREQ", 15, catchUp(4), 10),
                      definition(2, "FREQ-15min", 2, "active", "FREQ", 15, catchUp(4), 12),
                      definition(3, "FREQ-15min", 3, "draft", "FREQ", 15, catchUp(3, 1), 16),
                      definition(4, "FREQ-15min", 4, "draft", "FREQ", 15, QJsonArray{}, 18),
                      definition(5, "FREQ-5min", 1, "active", "FREQ", 5, catchUp(4), 20),
                      definition(6, "DEMA-4a", 1, "active", "DEMA", 240, catchUp(4), 144),
                      definition(7, "DEMA-1a", 1, "active", "DEMA", 15, catchUp(4), 9),
                      definition(8, "NWE-15min", 2, "draft", "NWE", 15, catchUp(4), 30),
                      definition(9, "FCHAN-15min", 1, "paused", "FCHAN", 15, catchUp(2), 40)};
}

QJsonArray instruments()
{
    QJsonArray list;
    for (const QString& canonical : kInstruments)
        list.append(QJsonObject{{"canonical", canonical},
                                {"status", "active"},
                                {"indicators_enabled", true},
                                {"history_from_ms", kHistoryStart}});
    return list;
}

void prepare(AdminFixture& f)
{
    // Both answers are set before start because the section loads them while it is being shown.
    // This is the single GET /admin/indicators that later counts of 1 or 2 include.
    f.answer("GET", QStringLiteral("/admin/indicators"), 200, definitions());
    f.answer("GET", QStringLiteral("/admin/instruments"), 200, instruments());
    f.start(QStringLiteral("/admin/indicators"));
}

QPushButton* button(AdminFixture& f, const QString& name, int versionId)
{
    // Buttons are told apart by object name plus a versionId property compared as text. Null means
    // that version has no such button, which tests use to check absence.
    for (QPushButton* each : f.frame->findChildren<QPushButton*>(name)) {
        if (each->property("versionId").toString() == QString::number(versionId))
            return each;
    }
    return nullptr;
}

QStringList codeColumn(AdminFixture& f)
{
    QStringList codes;
    // Texts of the code labels in the order findChildren returns them, which the list test treats
    // as row order.
    for (QLabel* label : f.find<admin::IndicatorTable>()->findChildren<QLabel*>(QStringLiteral("definitionCode")))
        codes << label->text();
    return codes;
}

int openRows(AdminFixture& f)
{
    // Counts open catch-up row containers anywhere in the frame. The list test expects at most
    // one.
    return static_cast<int>(f.frame->findChildren<QWidget*>(QStringLiteral("catchUpRows")).size());
}

QJsonObject jsonOf(admin::JsonField* field)
{
    // The text is parsed with admin::readJson. When parsing fails, value is empty and this yields
    // an empty object.
    return admin::readJson(field->text()).value.value_or(QJsonValue()).toObject();
}

void shoot(AdminFixture& f, const QString& name)
{
    f.shoot(QStringLiteral("indicators"), name);
}

} // namespace

class AdminIndicatorPageTest final : public QObject {
    Q_OBJECT

private slots:
    void init() { i18n::setLocale(QStringLiteral("en")); }

    // Sorting is by code with the numbers inside compared by value. So DEMA-1a comes before
    // DEMA-4a, and FREQ-5min before FREQ-15min, even though "15" sorts before "5" as text.
    // FREQ-15min's four versions fill four rows, and only the first shows the code, hence the
    // three blanks.
    void listByCodeWithOneCatchUpOpen()
    {
        AdminFixture f;
        prepare(f);
        auto* section = f.find<admin::IndicatorsSection>();
        QVERIFY(section);
        QCOMPARE(section->state()->screen(), widgets::PageScreen::Content);
        QVERIFY(section->newIndicatorButton()->isEnabled());
        // Codes in order with numbers by value; the code only on its first (newest) row.
        QCOMPARE(codeColumn(f), (QStringList{"DEMA-1a", "DEMA-4a", "FCHAN-15min", "FREQ-5min", "FREQ-15min", "", "", "",
                                             "NWE-15min"}));
        // Version 3 uses catchUp(3, 1), so one of four is behind. Version 4 has no entries and
        // shows a dash. Version 8 is fully caught up. Retired version 1 has no toggle at all.
        QCOMPARE(button(f, "catchUpToggle", 3)->text(), QStringLiteral("1 of 4 behind"));
        QCOMPARE(button(f, "catchUpToggle", 4)->text(), QStringLiteral("—"));
        QCOMPARE(button(f, "catchUpToggle", 8)->text(), QStringLiteral("all 4 caught up"));
        QVERIFY(!button(f, "catchUpToggle", 1)); // retired: a plain dash
        shoot(f, QStringLiteral("list"));

        // Opening version 3 sets the section's open version and shows one block with one text and
        // one bar per instrument.
        QTest::mouseClick(button(f, "catchUpToggle", 3), Qt::LeftButton);
        f.settle();
        QCOMPARE(section->openVersionId(), QStringLiteral("3"));
        QCOMPARE(openRows(f), 1);
        QStringList texts;
        for (QLabel* text : f.frame->findChildren<QLabel*>(QStringLiteral("catchUpText")))
            texts << text->text();
        QCOMPARE(texts, (QStringList{"caught up", "caught up", "caught up", "50% · at 2026-11-26 08:00"}));
        const QList<QProgressBar*> bars = f.frame->findChildren<QProgressBar*>(QStringLiteral("catchUpBar"));
        QCOMPARE(bars.size(), 4);
        QVERIFY(bars[0]->property("done").toBool());
        // The fourth instrument started halfway through the history, so its bar sits at half of
        // its maximum.
        QCOMPARE(bars[3]->value(), bars[3]->maximum() / 2);
        shoot(f, QStringLiteral("catchup-open"));

        // Another version's rows replace them; pressing again closes them; no entries: nothing opens.
        QTest::mouseClick(button(f, "catchUpToggle", 8), Qt::LeftButton);
        f.settle();
        QCOMPARE(section->openVersionId(), QStringLiteral("8"));
        QCOMPARE(openRows(f), 1);
        QTest::mouseClick(button(f, "catchUpToggle", 8), Qt::LeftButton);
        f.settle();
        QCOMPARE(openRows(f), 0);
        QTest::mouseClick(button(f, "catchUpToggle", 4), Qt::LeftButton);
        f.settle();
        QCOMPARE(openRows(f), 0);
        // Opening and closing rows uses the data already loaded and sends no new list request.
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/indicators")), 1); // nothing reloads for it
    }

    void actionsPerVersion()
    {
        AdminFixture f;
        prepare(f);
        // Version 3 is a draft one instrument behind, so Activate stays off and its tooltip says
        // why. Version 4 has no entries and is off as well.
        QPushButton* behind = button(f, "activate", 3);
        QVERIFY(behind && !behind->isEnabled());
        QCOMPARE(behind->toolTip(), QStringLiteral("Available once caught up on every instrument"));
        QVERIFY(!button(f, "activate", 4)->isEnabled()); // no entries
        QPushButton* ready = button(f, "activate", 8);
        QVERIFY(ready->isEnabled());
        QCOMPARE(ready->toolTip(), QStringLiteral("Activate this version"));
        // Recompute is offered for active version 2 only, not for draft 3 or paused 9. New version
        // is offered on 4, the newest FREQ-15min, and on 8, the only NWE version, but not on 2.
        QVERIFY(button(f, "recompute", 2) && !button(f, "recompute", 3) && !button(f, "recompute", 9));
        QVERIFY(button(f, "newVersion", 4) && !button(f, "newVersion", 2) && button(f, "newVersion", 8));
    }

    void activationRefusedThenAccepted()
    {
        AdminFixture f;
        prepare(f);
        const QString path = QStringLiteral("/admin/indicators/8/activate");
        // A 409 not_caught_up is shown as a fixed English text rather than the service's message,
        // and the list is not reloaded.
        f.answerError("POST", path, 409, QStringLiteral("not_caught_up"), QStringLiteral("catch-up running"));
        QTest::mouseClick(button(f, "activate", 8), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.toastTexts().last(), QStringLiteral("Not caught up on every instrument yet."));
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/indicators")), 1);

        // Replaces the 409 for the same route. Other refusals surface the service's own message in
        // the toast.
        f.answerError("POST", path, 404, QStringLiteral("not_found"), QStringLiteral("no such indicator"));
        QTest::mouseClick(button(f, "activate", 8), Qt::LeftButton);
        f.settle();
        QVERIFY(f.toastTexts().last().toLower().contains(QStringLiteral("no such indicator")));

        f.answer("POST", path, 200, definition(8, "NWE-15min", 2, "active", "NWE", 15, catchUp(4)));
        QTest::mouseClick(button(f, "activate", 8), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.toastTexts().last(), QStringLiteral("NWE-15min v2 is active"));
        // Only a successful activation reloads the list, which makes two list requests in total.
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/indicators")), 2);
    }

    void recomputeAsANewDraft()
    {
        AdminFixture f;
        prepare(f);
        QTest::mouseClick(button(f, "recompute", 2), Qt::LeftButton);
        f.settle();
        auto* dialog = f.find<widgets::ConfirmDialog>(QStringLiteral("recomputeDialog"));
        QVERIFY(dialog && dialog->isOpen());
        QCOMPARE(dialog->titleText(), QStringLiteral("Recompute FREQ-15min v2?"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("draftNote"))->text(),
                 QStringLiteral("v3, v4 of FREQ-15min are drafts already; this adds another one."));
        QVERIFY(dialog->findChild<admin::SpaceEstimateBox*>()->isVisibleTo(dialog));
        QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Create draft"));
        shoot(f, QStringLiteral("recompute"));

        // A refused create keeps the dialog open with its confirm button usable, so the admin can
        // try again.
        f.answerError("POST", QStringLiteral("/admin/indicators"), 400, QStringLiteral("bad_request"),
                      QStringLiteral("unknown indicator type"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        f.settle();
        QVERIFY(dialog->isOpen());
        QVERIFY(f.toastTexts().last().toLower().contains(QStringLiteral("unknown indicator type")));
        QVERIFY(dialog->confirmButton()->isEnabled());

        f.answer("POST", QStringLiteral("/admin/indicators"), 201,
                 definition(10, "FREQ-15min", 5, "draft", "FREQ", 15, QJsonArray{}, 12));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        f.settle();
        // The new draft copies v2's code, parameters (length 12) and group. After success the
        // dialog is gone from the frame and the list reloads once.
        const QJsonObject sent = f.lastBody("POST", QStringLiteral("/admin/indicators"));
        QCOMPARE(sent.value("code").toString(), QStringLiteral("FREQ-15min"));
        QCOMPARE(sent.value("params").toObject().value("length").toInt(), 12);
        QCOMPARE(sent.value("entitlement_grp").toString(), QStringLiteral("basic"));
        QVERIFY(!f.find<widgets::ConfirmDialog>(QStringLiteral("recomputeDialog")));
        QCOMPARE(f.toastTexts().last(), QStringLiteral("FREQ-15min v5 created as a draft"));
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/indicators")), 2);
    }

    void newVersionFromTheNewest()
    {
        AdminFixture f;
        prepare(f);
        // Opened from v4, the newest FREQ-15min, so the form starts from v4's parameters: length
        // 18.
        QTest::mouseClick(button(f, "newVersion", 4), Qt::LeftButton);
        f.settle();
        auto* dialog = f.find<admin::FormDialog>(QStringLiteral("indicatorVersionDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->titleText(), QStringLiteral("New version of FREQ-15min"));
        auto* fields = dialog->findChild<admin::IndicatorFields*>();
        QCOMPARE(jsonOf(fields->paramsField()).value("length").toInt(), 18);
        QCOMPARE(fields->groupField()->text(), QStringLiteral("basic"));
        QVERIFY(fields->estimateBox()->isVisibleTo(dialog));
        shoot(f, QStringLiteral("new-version"));

        fields->displayField()->setText(QStringLiteral("{\"precision\": 3}"));
        // The group's surrounding spaces are expected to be trimmed in the request, giving
        // "premium".
        fields->groupField()->setText(QStringLiteral("  premium "));
        f.answer("POST", QStringLiteral("/admin/indicators"), 201,
                 definition(10, "FREQ-15min", 5, "draft", "FREQ", 15, QJsonArray{}));
        const int toasts = static_cast<int>(f.toastTexts().size());
        dialog->save();
        f.settle();
        const QJsonObject sent = f.lastBody("POST", QStringLiteral("/admin/indicators"));
        QCOMPARE(sent.value("code").toString(), QStringLiteral("FREQ-15min"));
        QCOMPARE(sent.value("type").toString(), QStringLiteral("FREQ"));
        QCOMPARE(sent.value("tf_min").toInt(), 15);
        QCOMPARE(sent.value("display").toObject(), (QJsonObject{{"precision", 3}}));
        QCOMPARE(sent.value("entitlement_grp").toString(), QStringLiteral("premium"));
        // Unlike a recompute, a saved new version adds no toast. The only visible effect is the
        // reload.
        QCOMPARE(static_cast<int>(f.toastTexts().size()), toasts); // reloads without a toast
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/indicators")), 2);
    }

    void newIndicatorTemplates()
    {
        AdminFixture f;
        prepare(f);
        QTest::mouseClick(f.find<admin::IndicatorsSection>()->newIndicatorButton(), Qt::LeftButton);
        f.settle();
        auto* form = f.find<admin::NewIndicatorForm>();
        QVERIFY(form);
        admin::IndicatorFields* fields = form->fields();
        // Opens with the first DEMA template of 15 minutes.
        QCOMPARE(form->type(), QStringLiteral("DEMA"));
        QCOMPARE(form->tfMin(), 15);
        QCOMPARE(form->templateField()->currentText(), QStringLiteral("DEMA-1a v1 · 15m"));
        // Two DEMA definitions exist, one at 15 minutes and one at 240, so the template list has
        // two items.
        QCOMPARE(form->templateField()->count(), 2);
        QCOMPARE(jsonOf(fields->paramsField()).value("length").toInt(), 9);
        QCOMPARE(form->templateLabel()->noteText(),
                 QStringLiteral("Its values fill the fields below; one of the same TF first."));
        shoot(f, QStringLiteral("new-indicator"));

        // Not edited: a time-frame change applies that frame's first template.
        form->tfField()->setCurrentIndex(form->tfField()->findData(240));
        QCOMPARE(form->templateField()->currentText(), QStringLiteral("DEMA-4a v1 · 240m"));
        QCOMPARE(jsonOf(fields->paramsField()).value("length").toInt(), 144);

        // Edited: a time-frame change keeps the fields, a type change replaces them.
        fields->paramsField()->editor()->setPlainText(QStringLiteral("{\"length\": 77}"));
        QVERIFY(fields->edited());
        form->tfField()->setCurrentIndex(form->tfField()->findData(15));
        QCOMPARE(jsonOf(fields->paramsField()).value("length").toInt(), 77);
        form->typeField()->setCurrentText(QStringLiteral("FREQ"));
        QCOMPARE(form->templateField()->currentText(), QStringLiteral("FREQ-15min v2 · 15m"));
        QCOMPARE(jsonOf(fields->paramsField()).value("length").toInt(), 12);
        QVERIFY(!fields->edited());

        // A type without definitions empties the fields and takes its family's group.
        form->typeField()->setCurrentText(QStringLiteral("HFRACTAL"));
        QVERIFY(!form->templateField()->isEnabled());
        QCOMPARE(form->templateField()->currentText(), QStringLiteral("—"));
        QCOMPARE(form->templateLabel()->noteText(),
                 QStringLiteral("No HFRACTAL definition yet: write the parameters."));
        QCOMPARE(jsonOf(fields->paramsField()), QJsonObject{});
        QCOMPARE(fields->groupField()->text(), QStringLiteral("fractal"));
        shoot(f, QStringLiteral("new-indicator-empty"));

        // Choosing a template applies it: a paused one says so.
        form->typeField()->setCurrentText(QStringLiteral("FCHAN"));
        QCOMPARE(form->templateField()->currentText(), QStringLiteral("FCHAN-15min v1 · 15m · paused"));
        QCOMPARE(fields->groupField()->text(), QStringLiteral("fractal"));
        fields->groupField()->setText(QStringLiteral("x"));
        // Choosing a template reapplies it even when it is already selected, which overwrites the
        // "x" typed into the group.
        emit form->templateField()->activated(0);
        QCOMPARE(fields->groupField()->text(), QStringLiteral("fractal"));
    }

    void newIndicatorChecksThenPosts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("error");
        // The code is compared with existing codes ignoring case, so "freq-15MIN" collides with
        // FREQ-15min.
        QTest::newRow("existing code in another case")
            << "freq-15MIN"
            << "basic"
            << "{}"
            << "FREQ-15min exists: New version on its row makes a new version of it.";
        QTest::newRow("leading dash") << "-FREQ"
                                      << "basic"
                                      << "{}"
                                      << "Code: letters, digits, '.', '_' and '-' only.";
        // Only spaces counts as no code, and the same holds for the group row below.
        QTest::newRow("no code") << "  "
                                 << "basic"
                                 << "{}"
                                 << "Set the code.";
        QTest::newRow("no group") << "FREQ-30min"
                                  << "  "
                                  << "{}"
                                  << "Set the visibility group.";
        // Only the start of the message is fixed, because the parser's own detail follows it,
        // hence startsWith below.
        QTest::newRow("parameters do not parse") << "FREQ-30min"
                                                 << "basic"
                                                 << "{"
                                                 << "Parameters: Invalid JSON: ";
    }

    void newIndicatorChecksThenPosts()
    {
        QFETCH(QString, code);
        QFETCH(QString, group);
        QFETCH(QString, params);
        QFETCH(QString, error);
        AdminFixture f;
        prepare(f);
        // Opens the dialog directly through the section instead of clicking its button.
        admin::FormDialog* dialog = f.find<admin::IndicatorsSection>()->openNewIndicator();
        f.settle();
        auto* form = dialog->findChild<admin::NewIndicatorForm*>();
        form->codeField()->setText(code);
        form->fields()->groupField()->setText(group);
        form->fields()->paramsField()->setText(params);
        dialog->save();
        f.settle();
        QVERIFY(dialog->isOpen());
        // On failure, QVERIFY2 prints the actual error text.
        QVERIFY2(dialog->errorText().startsWith(error), qPrintable(dialog->errorText()));
        QCOMPARE(f.sentCount("POST", QStringLiteral("/admin/indicators")), 0);
        // The error dialog is saved once, for one row only, not repeated for every row.
        if (QTest::currentDataTag() == QByteArray("existing code in another case"))
            shoot(f, QStringLiteral("new-indicator-error"));

        // The code's surrounding spaces are trimmed in the request. The type change replaces the
        // fields, as newIndicatorTemplates shows, which also drops this row's bad group or
        // parameters before the second save.
        form->codeField()->setText(QStringLiteral(" FREQ-30min "));
        form->typeField()->setCurrentText(QStringLiteral("FREQ"));
        form->tfField()->setCurrentIndex(form->tfField()->findData(30));
        f.answer("POST", QStringLiteral("/admin/indicators"), 201,
                 definition(11, "FREQ-30min", 1, "draft", "FREQ", 30, QJsonArray{}));
        dialog->save();
        f.settle();
        const QJsonObject sent = f.lastBody("POST", QStringLiteral("/admin/indicators"));
        QCOMPARE(sent.value("code").toString(), QStringLiteral("FREQ-30min"));
        QCOMPARE(sent.value("type").toString(), QStringLiteral("FREQ"));
        QCOMPARE(sent.value("tf_min").toInt(), 30);
        QCOMPARE(sent.value("entitlement_grp").toString(), QStringLiteral("basic"));
        QCOMPARE(f.toastTexts().last(), QStringLiteral("FREQ-30min v1 created as a draft"));
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/indicators")), 2);
    }
};

// Runs every test function of the class and returns QTest::qExec's result, which is zero only when
// all of them pass.
int runAdminIndicatorPageTests(int argc, char** argv)
{
    AdminIndicatorPageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_admin_indicator_page.moc"
