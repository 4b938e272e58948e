/*
 * Checks the embedded message catalogs and the template helpers. It loads the English and
 * Hungarian JSON catalogs from Qt resources and compares their key sets and placeholder names. It
 * also checks key shape, plural pairs and per-group key counts, and scans the UI sources for
 * literal keys that English must hold. Data-driven cases feed malformed JSON to the parser and
 * sample templates to fillTemplate, and one case checks how cutTemplate splits rich text. Each
 * slot loads its catalog afresh through embedded, so no state passes between slots.
 */
#include "tst_catalog.h"

#include "ui/i18n/MessageCatalog.h"
#include "ui/i18n/MessageTemplate.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace talvo::i18n;

namespace {

// Loads the catalog for a locale from the resource path :/i18n/<locale>.json. A load error is only
// printed as a warning and the catalog is still returned, so a caller that needs content must
// check its size or keys itself.
MessageCatalog embedded(const QString& locale)
{
    QString error;
    MessageCatalog catalog = MessageCatalog::fromFile(QStringLiteral(":/i18n/%1.json").arg(locale), &error);
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    return catalog;
}

// Copies the key list into a set so two catalogs can be compared by set difference.
QSet<QString> keySet(const MessageCatalog& catalog)
{
    const QStringList keys = catalog.keys();
    return QSet<QString>(keys.cbegin(), keys.cend());
}

// Sorts the set into a list so QCOMPARE reports keys in a stable order, since QSet iteration order
// is unspecified.
QStringList sorted(QSet<QString> values)
{
    QStringList list(values.cbegin(), values.cend());
    list.sort();
    return list;
}

// The source without its comment lines, so examples in comments are not taken for uses.
QString withoutCommentLines(const QString& source)
{
    QStringList code;
    for (const QString& line : source.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.startsWith(u"//") && !trimmed.startsWith(u"/*") && !trimmed.startsWith(u'*'))
            code << line;
    }
    return code.join(u'\n');
}

} // namespace

void CatalogTest::catalogsHoldTheSameKeysAndPlaceholders()
{
    const MessageCatalog english = embedded(QStringLiteral("en"));
    const MessageCatalog hungarian = embedded(QStringLiteral("hu"));
    // Without this, two catalogs that both failed to load would pass every comparison below as two
    // empty sets.
    QVERIFY(english.size() > 0);
    // Each direction of the difference is checked separately, so a failure shows which catalog
    // holds the extra keys.
    QCOMPARE(sorted(keySet(hungarian) - keySet(english)), QStringList());
    QCOMPARE(sorted(keySet(english) - keySet(hungarian)), QStringList());
    QStringList differing;
    for (const QString& key : english.keys()) {
        // The dereference relies on the two key checks above having passed, since a failing
        // QCOMPARE returns from the slot.
        const QString englishTemplate = *english.templateOf(key);
        const QString hungarianTemplate = *hungarian.templateOf(key);
        // A translation that drops, adds or renames a {name} placeholder is reported by its key.
        if (placeholderNames(englishTemplate) != placeholderNames(hungarianTemplate))
            differing << key;
        // A whitespace-only template is listed with an (empty) suffix, apart from any placeholder
        // mismatch for the same key.
        if (englishTemplate.trimmed().isEmpty() || hungarianTemplate.trimmed().isEmpty())
            differing << key + QStringLiteral(" (empty)");
    }
    QCOMPARE(differing, QStringList());
}

void CatalogTest::keysAreDottedLowerCamelCase()
{
    // Anchored, so the whole key must match: a first segment starting lowercase, at least one
    // further dot-separated segment, and an optional #one or #other suffix. common.copy and
    // x.y#one match; Common.copy, common and common.copy#few do not.
    static const QRegularExpression shape(
        QRegularExpression::anchoredPattern(QStringLiteral(R"([a-z][A-Za-z0-9]*(\.[A-Za-z0-9]+)+(#one|#other)?)")));
    QStringList misshapen;
    for (const QString& key : embedded(QStringLiteral("en")).keys()) {
        if (!shape.match(key).hasMatch())
            misshapen << key;
    }
    QCOMPARE(misshapen, QStringList());
}

void CatalogTest::pluralKeysComeInPairs()
{
    const MessageCatalog english = embedded(QStringLiteral("en"));
    QStringList unpaired;
    for (const QString& key : english.keys()) {
        // chopped(4) strips #one and chopped(6) strips #other, so x.y#one needs x.y#other and
        // x.y#other needs x.y#one.
        if (key.endsWith(u"#one") && !english.contains(key.chopped(4) + QStringLiteral("#other")))
            unpaired << key;
        if (key.endsWith(u"#other") && !english.contains(key.chopped(6) + QStringLiteral("#one")))
            unpaired << key;
    }
    QCOMPARE(unpaired, QStringList());
}

void CatalogTest::sharedGroupsAreComplete_data()
{
    // Expected count of English keys per first dot segment; adding or removing a key in one of
    // these groups means updating its count here.
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("size");
    QTest::newRow("common") << "common" << 22;
    QTest::newRow("input") << "input" << 3;
    QTest::newRow("error") << "error" << 9;
    QTest::newRow("rate") << "rate" << 3;
    QTest::newRow("time") << "time" << 4;
    QTest::newRow("duration") << "duration" << 10;
    QTest::newRow("api") << "api" << 106;
}

void CatalogTest::sharedGroupsAreComplete()
{
    QFETCH(QString, group);
    QFETCH(int, size);
    const QStringList keys = embedded(QStringLiteral("en")).keys();
    const auto inGroup =
        std::count_if(keys.cbegin(), keys.cend(), [&](const QString& key) { return key.section(u'.', 0, 0) == group; });
    QCOMPARE(inGroup, size);
}

void CatalogTest::everyKeyTheCodeUsesExistsInEnglish()
{
    // Literal keys at call sites such as text(QStringLiteral("common.copy")) or plural(u"x.y"_s, n).
    // Local-storage keys ("talvo.…", read through LocalStore::text) are not message keys.
    static const QRegularExpression call(
        QStringLiteral(R"re(\b(text|plural|richText)\(\s*(?:QStringLiteral\(\s*|u)?"([A-Za-z0-9_.#]+)")re"));
    const MessageCatalog english = embedded(QStringLiteral("en"));
    QStringList missing;
    int found = 0;
    // Walks every .cpp and .h file under the directory named by TALVO_UI_SOURCE_DIR,
    // subdirectories included.
    QDirIterator files(QStringLiteral(TALVO_UI_SOURCE_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        // An unreadable file fails the test with its path as the message.
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QString source = withoutCommentLines(QString::fromUtf8(file.readAll()));
        for (auto match = call.globalMatch(source); match.hasNext();) {
            const QRegularExpressionMatch use = match.next();
            const QString key = use.captured(2);
            if (key.startsWith(u"talvo."))
                continue;
            ++found;
            // A plural call names the base key, so both its #one and #other forms must exist; text
            // and richText keys must exist as written.
            const bool isPlural = use.captured(1) == u"plural";
            const bool known = isPlural ? english.contains(key + QStringLiteral("#one")) &&
                                              english.contains(key + QStringLiteral("#other"))
                                        : english.contains(key);
            if (!known)
                missing << QStringLiteral("%1 in %2").arg(key, file.fileName());
        }
    }
    // If the directory were wrong or the pattern matched nothing, missing would stay empty and the
    // test would pass without this check.
    QVERIFY2(found > 0, "the scan found no message keys at all");
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
}

void CatalogTest::brokenCatalogFileGivesAnError_data()
{
    QTest::addColumn<QByteArray>("json");
    // Three failure kinds: truncated JSON, a top-level array instead of an object, and a value
    // that is a number rather than a string.
    QTest::newRow("not json") << QByteArray("{\"a\": ");
    QTest::newRow("array") << QByteArray("[\"a\"]");
    QTest::newRow("number value") << QByteArray("{\"a.b\": 3}");
}

void CatalogTest::brokenCatalogFileGivesAnError()
{
    QFETCH(QByteArray, json);
    QString error;
    const MessageCatalog catalog = MessageCatalog::fromJson(json, &error);
    // A broken file must both set the error and give an empty catalog, not a partial one.
    QVERIFY(!error.isEmpty());
    QCOMPARE(catalog.size(), 0);
}

void CatalogTest::fillTemplate_data()
{
    QTest::addColumn<QString>("messageTemplate");
    QTest::addColumn<QVariantHash>("values");
    QTest::addColumn<QString>("expected");
    // A placeholder with no value stays as typed, every occurrence of a name is filled, and a
    // whole double prints without exponent or decimals (1e6 gives 1000000).
    QTest::newRow("filled") << "Your plan: {plan}." << QVariantHash{{"plan", "Pro"}} << "Your plan: Pro.";
    QTest::newRow("no value stays") << "Your plan: {plan}." << QVariantHash{} << "Your plan: {plan}.";
    QTest::newRow("other value stays") << "{h} h {m} min" << QVariantHash{{"h", 1}} << "1 h {m} min";
    QTest::newRow("repeated") << "{n} and {n}" << QVariantHash{{"n", 2}} << "2 and 2";
    QTest::newRow("whole double") << "{n} days" << QVariantHash{{"n", 1e6}} << "1000000 days";
    QTest::newRow("fraction") << "{n} days" << QVariantHash{{"n", 1.5}} << "1.5 days";
    // Filled text is not scanned again: a becomes {b}, and that {b} stays even though b has a
    // value.
    QTest::newRow("value with braces not refilled") << "{a} {b}" << QVariantHash{{"a", "{b}"}, {"b", "x"}} << "{b} x";
    // Empty braces, a leading space, a hyphen in the name and an unclosed brace are not
    // placeholders and are left as they are.
    QTest::newRow("not placeholders") << "{} { a} {a-b} {open" << QVariantHash{{"a", 1}} << "{} { a} {a-b} {open";
    QTest::newRow("multi-line") << "line {n}\nnext" << QVariantHash{{"n", 3}} << "line 3\nnext";
}

void CatalogTest::fillTemplate()
{
    QFETCH(QString, messageTemplate);
    QFETCH(QVariantHash, values);
    QFETCH(QString, expected);
    QCOMPARE(talvo::i18n::fillTemplate(messageTemplate, values), expected);
}

void CatalogTest::richTextCutsAtElements()
{
    // The second argument lists element names. Each one becomes a piece with an element and no
    // text, and its value (x for email) is never inserted. Other placeholders are filled inside
    // the text pieces, and an unknown one such as {missing} stays literal.
    const QList<TemplatePiece> pieces =
        cutTemplate(QStringLiteral("We sent a link to {email} from {app}{missing}."), {QStringLiteral("email")},
                    {{QStringLiteral("app"), QStringLiteral("TALVO")}, {QStringLiteral("email"), QStringLiteral("x")}});
    const QList<TemplatePiece> expected{{QStringLiteral("We sent a link to "), {}},
                                        {{}, QStringLiteral("email")},
                                        {QStringLiteral(" from TALVO{missing}."), {}}};
    QCOMPARE(pieces, expected);
}
