// The files the developer page hands out: the key file's exact bytes, the key's name by the UTC
// date, and the skill package, built twice and read back by an independent zip reader.

#include "ui/developer/KeyFile.h"
#include "ui/developer/SkillPackage.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace talvo;
using namespace talvo::developer;

namespace {

// The key file takes its base_url from the first address and its docs link from the second plus
// "/docs/", as the expected bytes show.
const ApiAddresses kAddresses{QStringLiteral("https://api.talvo.example/api/v1"),
                              QStringLiteral("https://api.talvo.example/api/v1/integration")};

// Milliseconds since the epoch for a wall-clock time in the given zone, UTC by default.
qint64 at(int year, int month, int day, int hour, int minute, const QTimeZone& zone = QTimeZone::utc())
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), zone).toMSecsSinceEpoch();
}

// What python3's zipfile reads from the package, as JSON.
const char* const kZipReader = R"py(
import json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(json.dumps({
    "test": z.testzip(),
    "comment": z.comment.decode(),
    "entries": [{"name": i.filename, "method": i.compress_type, "time": list(i.date_time),
                 "extra": i.extra.hex(), "flags": i.flag_bits, "size": i.file_size}
                for i in z.infolist()],
    "skill": z.read("talvo-market-data/SKILL.md").decode("utf-8"),
}))
)py";

} // namespace

class DeveloperFilesTest final : public QObject {
    Q_OBJECT

private slots:
    void keyFileBytes()
    {
        // The secret holds a double quote so the file must escape it and still read back
        // unchanged.
        const CreatedKey key{QStringLiteral("talvo_ab12cd34_secret\"x"), QStringLiteral("claude-2026-11-20"),
                             at(2026, 11, 20, 8, 15), at(2026, 11, 27, 8, 15)};
        // Exact bytes: fields in this fixed order rather than alphabetical, two-space indentation,
        // times in UTC with milliseconds and a Z, and one trailing newline.
        const QByteArray expected = "{\n"
                                    "  \"service\": \"TALVO market data API\",\n"
                                    "  \"base_url\": \"https://api.talvo.example/api/v1\",\n"
                                    "  \"api_key\": \"talvo_ab12cd34_secret\\\"x\",\n"
                                    "  \"note\": \"Secret: never print, log or repeat api_key; send it only as "
                                    "Authorization: Bearer to base_url.\",\n"
                                    "  \"key_name\": \"claude-2026-11-20\",\n"
                                    "  \"scopes\": [\n"
                                    "    \"read:market\"\n"
                                    "  ],\n"
                                    "  \"created_at\": \"2026-11-20T08:15:00.000Z\",\n"
                                    "  \"expires_at\": \"2026-11-27T08:15:00.000Z\",\n"
                                    "  \"docs\": \"https://api.talvo.example/api/v1/integration/docs/\"\n"
                                    "}\n";
        const QByteArray bytes = developer::keyFileBytes(key, kAddresses);
        QCOMPARE(bytes, expected);
        // Valid JSON that gives the secret back as it was.
        QCOMPARE(QJsonDocument::fromJson(bytes).object().value("api_key").toString(), key.secret);
    }

    void keyFileWithoutExpiry()
    {
        // Created at 0 with no expiry, which must be written as a JSON null while the file still
        // ends in a single newline.
        const CreatedKey key{QStringLiteral("talvo_x"), QStringLiteral("claude-2026-11-20"), 0, std::nullopt};
        const QByteArray bytes = developer::keyFileBytes(key, kAddresses);
        QVERIFY(bytes.contains("\n  \"expires_at\": null,\n"));
        QVERIFY(bytes.endsWith("}\n") && !bytes.endsWith("\n\n"));
        QVERIFY(QJsonDocument::fromJson(bytes).object().value("expires_at").isNull());
    }

    void createdKeyFromAnswer()
    {
        // A null expires_at gives a key without expiry; the second argument is the key's name.
        const auto key = createdKeyFromJson(
            QJsonObject{{"key", "talvo_s"}, {"created_at", 1000.0}, {"expires_at", QJsonValue::Null}}, "n");
        QVERIFY(key);
        QVERIFY(!key->expiresAtMs);
        // An answer without the "key" field yields no key at all.
        QVERIFY(!createdKeyFromJson(QJsonObject{{"created_at", 1000.0}}, "n"));
    }

    // A key made at 00:30 in Budapest on 21 November is still the 20th in UTC.
    void aiKeyNameUsesTheUtcDate()
    {
        const qint64 now = at(2026, 11, 21, 0, 30, QTimeZone("Europe/Budapest"));
        QCOMPARE(aiKeyName(now), QStringLiteral("claude-2026-11-20"));
        // The request carries the fixed 7-day expiry, only the market-read scope, and the code as
        // totp.
        const QJsonObject request = aiKeyRequest(aiKeyName(now), QStringLiteral("123456"));
        QCOMPARE(request.value("expires_in_days").toInt(), 7);
        QCOMPARE(request.value("scopes").toArray(), QJsonArray{"read:market"});
        QCOMPARE(request.value("totp").toString(), QStringLiteral("123456"));
    }

    void skillDocumentFrontMatter()
    {
        const QByteArray document = skillDocument();
        // Front matter between two "---" lines with name and description, then the document's
        // heading.
        QVERIFY(document.startsWith("---\nname: talvo-market-data\ndescription: Reads TALVO market data ("));
        QVERIFY(document.contains("\n---\n\n# TALVO market data\n"));
        QVERIFY(document.endsWith("\n") && !document.endsWith("\n\n"));
        const qsizetype characters = QString::fromUtf8(document).size();
        // Counted in characters after UTF-8 decoding; the window catches a truncated or duplicated
        // document, and QVERIFY2 prints the count on failure.
        QVERIFY2(characters > 24'000 && characters < 30'000, qPrintable(QString::number(characters)));
    }

    void skillPackageIsTheSameEveryTime()
    {
        // Two builds must give identical bytes; each entry's time is fixed, as the reader test
        // checks, so the clock cannot change the output.
        const SkillPackage first = buildSkillPackage();
        const SkillPackage second = buildSkillPackage();
        // A package is either its bytes or a failure message, which is printed if the first build
        // failed.
        const QString* failure = std::get_if<QString>(&first);
        QVERIFY2(!failure, failure ? qPrintable(*failure) : "");
        QCOMPARE(std::get<QByteArray>(first), std::get<QByteArray>(second));
    }

    void skillPackageReadByAnotherReader()
    {
        // The cross-check needs an external reader, so the test is skipped without python3.
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        const SkillPackage package = buildSkillPackage();
        QVERIFY(std::holds_alternative<QByteArray>(package));
        const QByteArray bytes = std::get<QByteArray>(package);
        // No extra field anywhere: every local and central header says length 0.
        for (const char* signature : {"PK\x03\x04", "PK\x01\x02"}) {
            // In the zip format the extra-field length sits at offset 28 of a local header and 30
            // of a central header, as two little-endian bytes.
            const qsizetype lengthAt = QByteArray(signature) == "PK\x03\x04" ? 28 : 30;
            for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4))
                QCOMPARE(bytes.at(at + lengthAt) | bytes.at(at + lengthAt + 1), 0);
        }
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Written under the package's own file name inside a temporary folder.
        QFile file(folder.filePath(QString(kSkillPackageName)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QProcess reader;
        // The script runs through -c and reads the package path as sys.argv[1].
        reader.start(python, {QStringLiteral("-c"), QString::fromLatin1(kZipReader), file.fileName()});
        QVERIFY(reader.waitForFinished(30000));
        QCOMPARE(reader.exitCode(), 0);
        const QJsonObject read = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
        // testzip returns None when every entry's CRC checks out, which prints as JSON null.
        QVERIFY(read.value("test").isNull());
        QCOMPARE(read.value("comment").toString(), QString());
        const QJsonArray entries = read.value("entries").toArray();
        // Exactly two entries, the folder first and the document second.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].toObject().value("name").toString(), QString(kSkillFolder));
        QCOMPARE(entries[1].toObject().value("name").toString(), QString(kSkillDocumentEntry));
        for (const QJsonValue& entry : entries) {
            const QJsonObject each = entry.toObject();
            QCOMPARE(each.value("method").toInt(), 8); // deflate
            // Bits 1 and 2 of the flags: 01 is "maximum compression", level 9.
            QCOMPARE(each.value("flags").toInt() & 6, 2);
            // Every entry carries the same fixed time, which keeps repeated builds identical.
            QCOMPARE(each.value("time").toArray(), (QJsonArray{2026, 1, 1, 0, 0, 0}));
            // No extra field, matching the byte scan above.
            QCOMPARE(each.value("extra").toString(), QString());
        }
        // The document entry must decompress to exactly the bytes skillDocument gives.
        QCOMPARE(read.value("skill").toString().toUtf8(), skillDocument());
    }
};

int runDeveloperFilesTests(int argc, char** argv)
{
    DeveloperFilesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_developer_files.moc"
