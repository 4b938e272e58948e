/*
 * Qt Test cases for the forward-line model. Each slot feeds fixed inputs to the indicators and
 * market functions and compares the results with expected values. A slot ending in _data declares
 * columns and rows, and QTest runs the slot of the same name once per row, fetching values by
 * column name. The anonymous-namespace helpers build the inputs: specs from codes, inclusive lead
 * ranges, preferences from JSON literals, and English caption text. No state is shared between
 * slots; each builds its own preferences and specs.
 */
#include "tst_forward.h"

#include "EnglishTexts.h"
#include "ui/i18n/Durations.h"
#include "ui/indicators/ForwardLeads.h"
#include "ui/indicators/ForwardPrefs.h"
#include "ui/market/ForwardSyntax.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace talvo::indicators;

namespace {

// Renders leads in request syntax. As the expectations below show, consecutive leads collapse into
// a run and the rest are joined by dots, so {1, 3} gives "1.3". The list is copied into a
// std::vector because leadsText takes one.
QString leadRuns(const QList<int>& leads)
{
    return talvo::market::leadsText(std::vector<int>(leads.begin(), leads.end()));
}

// Both ends are inclusive: range(1, 5) is {1, 2, 3, 4, 5}. If from is greater than to, the list is
// empty.
QList<int> range(int from, int to)
{
    QList<int> leads;
    for (int k = from; k <= to; ++k)
        leads.append(k);
    return leads;
}

ForwardSpec specOf(const char* code)
{
    // A code without a spec yields a default-constructed ForwardSpec instead of failing, so every
    // caller gets a value.
    const auto codeSpec = forwardSpec(QString::fromLatin1(code));
    return codeSpec.value_or(ForwardSpec{});
}

// The caption as the legend writes it in English: the template with {time} in the by-form.
QString captionText(const LeadCaption& caption)
{
    // The key's template is looked up in the English texts. {time} is filled only when the caption
    // carries minutes; for example, 960 minutes in the by-form gives "made 16 h earlier".
    QString text = testing::loadTexts(QStringLiteral("en")).value(caption.key);
    if (caption.timeMinutes)
        text.replace(QStringLiteral("{time}"),
                     talvo::i18n::durationText(*caption.timeMinutes, talvo::i18n::DurationForm::By));
    return text;
}

ForwardPrefs prefsFrom(const char* json)
{
    // Invalid JSON gives a null document, whose object() is empty, so a typo in a literal shows up
    // as default preferences rather than a parse error.
    return normalizeForwardPrefs(QJsonDocument::fromJson(json).object());
}

} // namespace

// A row is {f, minutes, first}, compared as one ForwardSpec. The captions below show that minutes
// is the step per lead: DEMA-3a lead 64 is 64 × 15 = 960 min. Whether a spec exists depends on the
// whole code, not only the type: NWE-60min has one, NWE-1440min has none.
void ForwardTest::specs_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("f");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("first");
    QTest::newRow("FREQ-5min") << "FREQ-5min" << true << 20 << 5 << 0;
    QTest::newRow("FREQ-15min") << "FREQ-15min" << true << 15 << 15 << 0;
    QTest::newRow("HULL-1440min") << "HULL-1440min" << true << 4 << 1440 << 0;
    QTest::newRow("FRACTAL-5min") << "FRACTAL-5min" << true << 20 << 1 << 1;
    QTest::newRow("HFRACTAL-60min") << "HFRACTAL-60min" << true << 8 << 5 << 1;
    QTest::newRow("DEMA-3a") << "DEMA-3a" << true << 64 << 15 << 1;
    QTest::newRow("DEMA-4b") << "DEMA-4b" << true << 5 << 240 << 1;
    QTest::newRow("FDEMA-4a") << "FDEMA-4a" << true << 5 << 5 << 1;
    QTest::newRow("NWE-60min") << "NWE-60min" << true << 8 << 60 << 1;
    QTest::newRow("FCHAN-15min") << "FCHAN-15min" << true << 16 << 5 << 1;
    QTest::newRow("MFRACTAL-2") << "MFRACTAL-2" << true << 28 << 5 << 1;
    QTest::newRow("ZIVIZ none") << "ZIVIZ-60min" << false << 0 << 0 << 0;
    QTest::newRow("ATR none") << "ATR14-5min" << false << 0 << 0 << 0;
    QTest::newRow("NWE-1440min none") << "NWE-1440min" << false << 0 << 0 << 0;
}

void ForwardTest::specs()
{
    QFETCH(QString, code);
    QFETCH(bool, exists);
    QFETCH(int, f);
    QFETCH(int, minutes);
    QFETCH(int, first);
    const auto codeSpec = forwardSpec(code);
    // has_value is checked first, and the spec is dereferenced only on rows that expect one.
    QCOMPARE(codeSpec.has_value(), exists);
    if (exists)
        QCOMPARE(*codeSpec, (ForwardSpec{f, minutes, first}));
}

// Rows with first 0 start the ladder at 0 (FREQ-5min gives 0..19). Longer reaches are thinned
// after lead 10: DEMA-3a steps by 6 up to 64, and MFRACTAL-2 steps by 2 up to 28, which gives 19
// entries each.
void ForwardTest::ladders_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QList<int>>("ladder");
    QTest::newRow("FREQ-5min") << "FREQ-5min" << range(0, 19);
    QTest::newRow("FREQ-15min") << "FREQ-15min" << range(0, 14);
    QTest::newRow("HULL-15min") << "HULL-15min" << range(0, 13);
    QTest::newRow("HULL-60min") << "HULL-60min" << range(0, 7);
    QTest::newRow("FREQ-240min") << "FREQ-240min" << range(0, 4);
    QTest::newRow("FREQ-1440min") << "FREQ-1440min" << range(0, 3);
    QTest::newRow("FRACTAL-5min") << "FRACTAL-5min" << range(1, 20);
    QTest::newRow("DEMA-1a") << "DEMA-1a" << range(1, 14);
    QTest::newRow("MFRACTAL-2") << "MFRACTAL-2" << range(1, 10) + QList<int>{12, 14, 16, 18, 20, 22, 24, 26, 28};
    QTest::newRow("DEMA-3a") << "DEMA-3a" << range(1, 10) + QList<int>{16, 22, 28, 34, 40, 46, 52, 58, 64};
}

void ForwardTest::ladders()
{
    QFETCH(QString, code);
    QFETCH(QList<int>, ladder);
    const auto codeSpec = forwardSpec(code);
    QVERIFY(codeSpec);
    QCOMPARE(leadLadder(*codeSpec), ladder);
    // Whatever the reach, a ladder holds at most 20 leads. The offered leads exclude 0 even when
    // the ladder starts there.
    QVERIFY(leadLadder(*codeSpec).size() <= 20);
    QVERIFY(!offeredLeads(*codeSpec).contains(0));
}

void ForwardTest::quickChoices()
{
    const ForwardSpec dema = specOf("DEMA-3a");
    // "all" matches the offered leads and "none" is empty. "1-5" is clipped to what the spec
    // offers, so HULL-240min yields only 1..4.
    QCOMPARE(quickChoiceLeads(dema, QStringLiteral("all")), offeredLeads(dema));
    QCOMPARE(quickChoiceLeads(dema, QStringLiteral("none")), QList<int>{});
    QCOMPARE(quickChoiceLeads(dema, QStringLiteral("1-5")), range(1, 5));
    QCOMPARE(quickChoiceLeads(specOf("HULL-240min"), QStringLiteral("1-5")), range(1, 4));
}

void ForwardTest::leadsAsked()
{
    // Asked leads are deduplicated and sorted, and leads off the ladder are dropped. For DEMA-3a,
    // 11 falls between 10 and 16 and 99 lies beyond 64, so {16, 3, 3, 11, 99} gives {3, 16}. In
    // both FREQ-5min cases lead 0 is asked, even when nothing is chosen.
    QCOMPARE(leadsToAsk(specOf("DEMA-3a"), {16, 3, 3, 11, 99}), QList<int>({3, 16}));
    QCOMPARE(leadsToAsk(specOf("FREQ-5min"), {}), QList<int>{0});
    QCOMPARE(leadsToAsk(specOf("FREQ-5min"), {2, 0}), QList<int>({0, 2}));
    QCOMPARE(leadRuns(leadsToAsk(specOf("DEMA-3a"), leadLadder(specOf("DEMA-3a")))),
             QStringLiteral("1-10.16.22.28.34.40.46.52.58.64"));
}

void ForwardTest::normalizesStoredPrefs()
{
    // The DEMA-3a list keeps only the integers 3, 3 and 1, in their stored order and with the
    // duplicate intact. 1001, 2.5, "4" and -1 are dropped. FREQ-5min's non-boolean "on" becomes
    // false and its string leads become empty. HULL-5min is not an object, so its entry disappears
    // and two codes remain.
    const ForwardPrefs prefs = prefsFrom(R"({"on": true, "at": "forecast", "codes": {
        "DEMA-3a": {"on": true, "leads": [3, 3, 1001, 2.5, 1, "4", -1]},
        "FREQ-5min": {"on": 1, "leads": "1,2"},
        "HULL-5min": true}})");
    QVERIFY(prefs.on);
    QCOMPARE(prefs.at, DrawAt::Forecast);
    QCOMPARE(prefs.codes.size(), 2);
    QCOMPARE(prefs.codes.value(QStringLiteral("DEMA-3a")), (CodeForwardPrefs{true, {3, 3, 1}}));
    QCOMPARE(prefs.codes.value(QStringLiteral("FREQ-5min")), (CodeForwardPrefs{false, {}}));
    const ForwardSpec dema = specOf("DEMA-3a");
    // Deduplication happens only when leads are asked: the stored {3, 3, 1} becomes "1.3".
    QCOMPARE(leadRuns(leadsToAsk(dema, chosenLeads(prefs, QStringLiteral("DEMA-3a"), dema))), QStringLiteral("1.3"));
}

void ForwardTest::malformedPrefsGiveDefaults()
{
    // A top-level value that is not an object gives defaults. "yes" is not a boolean, and
    // "Forecast" does not match the lower-case "forecast" accepted above, so those fields fall
    // back too.
    QCOMPARE(normalizeForwardPrefs(QJsonValue(QStringLiteral("on"))), ForwardPrefs{});
    QCOMPARE(normalizeForwardPrefs(QJsonValue(QJsonArray{1, 2})), ForwardPrefs{});
    const ForwardPrefs prefs = prefsFrom(R"({"on": "yes", "at": "Forecast", "codes": []})");
    QCOMPARE(prefs, ForwardPrefs{});
}

void ForwardTest::prefsRoundTrip()
{
    ForwardPrefs prefs;
    prefs.on = true;
    prefs.at = DrawAt::Forecast;
    prefs.codes.insert(QStringLiteral("NWE-60min"), {true, {1, 4}});
    // Serialising and normalising again must reproduce the preferences exactly, including the
    // per-code leads.
    QCOMPARE(normalizeForwardPrefs(forwardPrefsToJson(prefs)), prefs);
}

void ForwardTest::chosenLeadsDefaultToFirstFive()
{
    ForwardPrefs prefs;
    // Without a stored entry, the first five offered leads are chosen. FREQ-1440min offers only
    // 1..3 (its ladder 0..3 minus 0), so it gets three.
    QCOMPARE(chosenLeads(prefs, QStringLiteral("DEMA-1a"), specOf("DEMA-1a")), range(1, 5));
    QCOMPARE(chosenLeads(prefs, QStringLiteral("FREQ-1440min"), specOf("FREQ-1440min")), range(1, 3));
    prefs.codes.insert(QStringLiteral("DEMA-3a"), {true, {64, 11, 16}});
    // Stored leads are filtered to the ladder and sorted: 11 is dropped and {64, 16} becomes {16,
    // 64}.
    QCOMPARE(chosenLeads(prefs, QStringLiteral("DEMA-3a"), specOf("DEMA-3a")), QList<int>({16, 64}));
}

void ForwardTest::togglingCodes()
{
    const QString code = QStringLiteral("DEMA-2a");
    const ForwardSpec codeSpec = specOf("DEMA-2a");
    // Toggling a code with no entry turns both the master switch and the code on, with the default
    // first five leads.
    const ForwardPrefs on = toggleCodeForward(ForwardPrefs{}, code, codeSpec);
    QVERIFY(on.on);
    QCOMPARE(on.codes.value(code), (CodeForwardPrefs{true, range(1, 5)}));

    const ForwardPrefs off = toggleCodeForward(on, code, codeSpec);
    QVERIFY(off.on);
    QVERIFY(!off.codes.value(code).on);

    ForwardPrefs masterOff = on;
    masterOff.on = false;
    // When the master switch is off, toggling a code that is already on turns everything on
    // instead of switching the code off.
    const ForwardPrefs again = toggleCodeForward(masterOff, code, codeSpec);
    QVERIFY(again.on);
    QVERIFY(again.codes.value(code).on);
}

void ForwardTest::settingLeads()
{
    const QString code = QStringLiteral("NWE-15min");
    // With no entry, setting leads creates an entry that is on, with the leads deduplicated and
    // sorted ({4, 2, 4} becomes {2, 4}). An existing entry that is off stays off, and only its
    // leads are replaced.
    const ForwardPrefs fresh = setCodeLeads(ForwardPrefs{}, code, {4, 2, 4});
    QCOMPARE(fresh.codes.value(code), (CodeForwardPrefs{true, {2, 4}}));
    ForwardPrefs off;
    off.codes.insert(code, {false, {1}});
    QCOMPARE(setCodeLeads(off, code, {7}).codes.value(code), (CodeForwardPrefs{false, {7}}));
}

void ForwardTest::drawAtNeedsAnalysis()
{
    ForwardPrefs prefs;
    prefs.at = DrawAt::Forecast;
    // Forecast drawing survives only when both access flags are true; otherwise it falls back to
    // Target. Analysis stays false when the first flag is false, even if the second is true.
    QCOMPARE(effectiveDrawAt(prefs, forwardAccess(true, true)), DrawAt::Forecast);
    QCOMPARE(effectiveDrawAt(prefs, forwardAccess(true, false)), DrawAt::Target);
    QCOMPARE(effectiveDrawAt(prefs, forwardAccess(false, true)), DrawAt::Target);
    QVERIFY(!forwardAccess(false, true).analysis);
    prefs.at = DrawAt::Target;
    QCOMPARE(effectiveDrawAt(prefs, forwardAccess(true, true)), DrawAt::Target);
}

void ForwardTest::chipLabels_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QList<int>>("chosen");
    QTest::addColumn<QString>("label");
    // An off code shows "+k" whatever is chosen. With nothing chosen, FREQ shows "+0" but DEMA
    // shows "none". One lead shows as "+7", and several show as "+lowest…highest".
    QTest::newRow("off") << "DEMA-1a" << false << range(1, 5) << "+k";
    QTest::newRow("FREQ with none chosen") << "FREQ-5min" << true << QList<int>{} << "+0";
    QTest::newRow("DEMA with none chosen") << "DEMA-1a" << true << QList<int>{} << "none";
    QTest::newRow("one lead") << "DEMA-1a" << true << QList<int>{7} << "+7";
    QTest::newRow("span") << "DEMA-3a" << true << QList<int>{2, 16, 64} << "+2…64";
}

void ForwardTest::chipLabels()
{
    QFETCH(QString, code);
    QFETCH(bool, on);
    QFETCH(QList<int>, chosen);
    QFETCH(QString, label);
    // The spec is dereferenced without a check, so every row must use a code that has one.
    QCOMPARE(chipLabel(on, *forwardSpec(code), chosen, testing::englishText()), label);
}

void ForwardTest::alphas()
{
    const ForwardSpec hull = specOf("HULL-15min");
    // The first ladder lead gets 0.8 and the last (13 for HULL-15min) gets 0.2. Leads past the
    // ladder stay at 0.2, and alpha falls between them. qFuzzyCompare is used because the values
    // in between need not be exact.
    QCOMPARE(leadAlpha(0, hull), 0.8);
    QVERIFY(qFuzzyCompare(leadAlpha(13, hull), 0.2));
    QVERIFY(qFuzzyCompare(leadAlpha(99, hull), 0.2));
    QVERIFY(leadAlpha(1, hull) < 0.8 && leadAlpha(1, hull) > leadAlpha(2, hull));
    // In a single-lead spec, that lead is also the first, so it keeps the full 0.8.
    QCOMPARE(leadAlpha(1, ForwardSpec{1, 5, 1}), 0.8);
}

void ForwardTest::lineKeys()
{
    QCOMPARE(lineKey(QStringLiteral("DEMA-3a"), 16), QStringLiteral("DEMA-3a#16"));
    const ParsedLineKey parsed = parseLineKey(QStringLiteral("DEMA-3a#16"));
    QCOMPARE(parsed.code, std::optional<QString>(QStringLiteral("DEMA-3a")));
    QCOMPARE(parsed.k, std::optional<int>(16));
    // Parsing splits at the last '#', so "A#B#2" keeps "A#B" as the code. A tail that is not an
    // integer leaves the whole string as the code with no lead, and a missing key gives neither.
    const ParsedLineKey nested = parseLineKey(QStringLiteral("A#B#2"));
    QCOMPARE(nested.code, std::optional<QString>(QStringLiteral("A#B")));
    const ParsedLineKey noLead = parseLineKey(QStringLiteral("DEMA-3a#x"));
    QCOMPARE(noLead.code, std::optional<QString>(QStringLiteral("DEMA-3a#x")));
    QVERIFY(!noLead.k);
    const ParsedLineKey absent = parseLineKey(std::nullopt);
    QVERIFY(!absent.code && !absent.k);
}

void ForwardTest::captions()
{
    // In Target mode the time goes back by lead × step: 64 × 15 = 960 min, "16 h". In Forecast
    // mode it goes forward: FCHAN-15min lead 16 × 5 = 80 min, "1 h 20 min". Lead 0 in Forecast
    // mode needs no time.
    const LeadCaption close = leadCaption(0, specOf("HULL-15min"), DrawAt::Forecast);
    QCOMPARE(close.key, QStringLiteral("fwd.madeAtClose"));
    QVERIFY(!close.timeMinutes);
    const LeadCaption earlier = leadCaption(64, specOf("DEMA-3a"), DrawAt::Target);
    QCOMPARE(earlier.key, QStringLiteral("fwd.madeEarlier"));
    QCOMPARE(earlier.timeMinutes, std::optional<qint64>(960));
    const LeadCaption later = leadCaption(16, specOf("FCHAN-15min"), DrawAt::Forecast);
    QCOMPARE(later.key, QStringLiteral("fwd.forLater"));
    QCOMPARE(later.timeMinutes, std::optional<qint64>(80));
    QCOMPARE(captionText(close), QStringLiteral("made at the close"));
    QCOMPARE(captionText(earlier), QStringLiteral("made 16 h earlier"));
    QCOMPARE(captionText(later), QStringLiteral("for 1 h 20 min later"));
}

void ForwardTest::targetTimes()
{
    const ForwardSpec dema = specOf("DEMA-4a");
    // Times are in seconds. Target keeps the bar time, while Forecast adds lead × minutes × 60: 3
    // × 240 × 60 = 43 200.
    QCOMPARE(forwardTargetTime(1'000'000, 3, dema, DrawAt::Target), 1'000'000);
    QCOMPARE(forwardTargetTime(1'000'000, 3, dema, DrawAt::Forecast), 1'000'000 + 3 * 240 * 60);
}
