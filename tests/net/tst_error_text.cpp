// User-facing error sentences in both languages, and the resource loader with its pause resume.

#include "PipelineFixture.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ErrorText.h"
#include "ui/net/RateLimitCountdown.h"
#include "ui/net/ResourceLoader.h"

#include <QSignalSpy>
#include <QTest>

using namespace talvo;
using namespace talvo::net;
using testing::PipelineFixture;

namespace {

// Wraps a service error with an optional wait in seconds, so that rows can vary status, code,
// message and retry independently.
RequestError api(int status, const QString& code, const QString& message, std::optional<double> retry = {})
{
    ApiError error;
    error.status = status;
    error.code = code;
    error.message = message;
    error.retryAfterS = retry;
    return RequestError::fromApi(error);
}

// What the loader shows after each `changed`: "loading", "error 429", "data 2", joined by ", ".
struct LoaderStates {
    // Holds one entry per changed signal, in emit order, so the whole sequence of states can be
    // compared at once.
    QStringList seen;
    explicit LoaderStates(ResourceLoader& loader)
    {
        // With the loader as context, the connection ends when the loader is destroyed. The lambda
        // also captures this, so the struct must outlive every emit.
        QObject::connect(&loader, &ResourceLoader::changed, &loader, [this, &loader] {
            QStringList parts;
            if (loader.loading())
                parts << QStringLiteral("loading");
            if (loader.error())
                parts << QStringLiteral("error %1").arg(loader.error()->status());
            if (loader.hasData())
                parts << QStringLiteral("data %1").arg(loader.data().toObject().value("n").toInt());
            seen << parts.join(QStringLiteral(", "));
        });
    }
};

} // namespace

// Registers RequestError with the meta-type system so that addColumn and QFETCH can carry it in a
// data table.
Q_DECLARE_METATYPE(talvo::net::RequestError)

class ErrorTextTest final : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test function and restores English, so a Hungarian row cannot leak into
    // later tests.
    void cleanup() { i18n::setLocale(QStringLiteral("en")); }

    // Known messages, matched exactly or by pattern, are translated, and a pattern's captures move
    // into the new wording, even in a different order ("3 of 10" becomes "10 napból még 3").
    // Unknown messages are sentence-cased. In Hungarian, a known code's text is used instead, and
    // an unknown code falls back to the sentence. A 429 gets a fixed sentence, with the wait added
    // when one is given.
    void errorSentences_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<RequestError>("error");
        QTest::addColumn<QString>("expected");

        const RequestError unknownMessage = api(404, "not_found", "no such thing here");
        const RequestError network = RequestError::network("connection refused");
        QTest::newRow("en 429 without wait") << "en" << api(429, "rate_limited", "x") << "Too many requests.";
        QTest::newRow("en 429 with wait")
            << "en" << api(429, "rate_limited", "x", 8) << "Too many requests. Try again in 8s.";
        QTest::newRow("hu 429 with wait")
            << "hu" << api(429, "rate_limited", "x", 8) << "Túl sok kérés. Próbáld újra 8 mp múlva.";
        QTest::newRow("en exact") << "en" << api(400, "bad", " wrong code ") << "Wrong code.";
        QTest::newRow("hu exact") << "hu" << api(400, "bad", "wrong code") << "Hibás kód.";
        QTest::newRow("en pattern") << "en" << api(404, "not_found", "instrument BINANCE:XYZ not found")
                                    << "Instrument BINANCE:XYZ not found.";
        QTest::newRow("hu pattern with two captures")
            << "hu"
            << api(409, "archive_loading", "loading days from the archive: 3 of 10 left, send the request again")
            << "Napok betöltése az archívumból: 10 napból még 3 van hátra, küldd el újra a kérést.";
        QTest::newRow("word capture refuses blanks")
            << "en" << api(404, "x", "instrument A B not found") << "Instrument A B not found.";
        QTest::newRow("en unknown message sentence-cased") << "en" << unknownMessage << "No such thing here.";
        QTest::newRow("hu unknown message: code text") << "hu" << unknownMessage << "Nem található.";
        QTest::newRow("hu unknown code: sentence")
            << "hu" << api(418, "teapot", "short and stout") << "Short and stout.";
        QTest::newRow("exclamation kept") << "en" << api(400, "x", "stop!") << "Stop!";
        QTest::newRow("en network") << "en" << network << "Connection refused.";
        QTest::newRow("hu network") << "hu" << network << "A szerver nem érhető el.";
        QTest::newRow("nothing to say") << "en" << RequestError::network(" ") << "Something went wrong.";
    }

    void errorSentences()
    {
        QFETCH(QString, locale);
        QFETCH(RequestError, error);
        QFETCH(QString, expected);
        i18n::setLocale(locale);
        QCOMPARE(errorText(error), expected);
    }

    // The rows expect trimming, a capital first letter, and a full stop unless the text already
    // ends in a stop, question mark or ellipsis. Blank text gives an empty string rather than a
    // lone stop.
    void sentenceRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "  "
                               << "";
        QTest::newRow("plain") << "hello there"
                               << "Hello there.";
        QTest::newRow("question") << "why?"
                                  << "Why?";
        QTest::newRow("ellipsis") << "wait…"
                                  << "Wait…";
        QTest::newRow("already") << "Done."
                                 << "Done.";
    }

    void sentenceRule()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(sentence(text), expected);
    }

    // The first answer gives data 1. The reload's 429 with Retry-After 3 sets the error but keeps
    // that data. After 3000 ms of manual time, the loader sends a third request by itself, and its
    // answer clears the error and brings data 2.
    void loaderKeepsDataAndResumesAfterPause()
    {
        PipelineFixture f;
        ResourceLoader loader(f.client);
        loader.setRequest(QStringLiteral("/usage"), {{"days", 7}});
        QCOMPARE(f.transport.sentCount(), 0); // nothing before start
        loader.start();
        QVERIFY(loader.loading());
        f.transport.answerJson(QJsonObject{{"n", 1}});
        QCOMPARE(loader.data().toObject().value("n").toInt(), 1);

        loader.reload();
        f.transport.answer(429, {}, {{"Retry-After", "3"}});
        QVERIFY(loader.error().has_value());
        QCOMPARE(loader.data().toObject().value("n").toInt(), 1); // last data kept
        QCOMPARE(f.transport.sentCount(), 2);
        f.timers.advance(3000);
        QCOMPARE(f.transport.sentCount(), 3); // loaded again by itself
        f.transport.answerJson(QJsonObject{{"n", 2}});
        QVERIFY(!loader.error());
        QCOMPARE(loader.data().toObject().value("n").toInt(), 2);
    }

    void loaderShowsThePauseThenLoadsAgain_data()
    {
        QTest::addColumn<bool>("closedBefore");
        QTest::newRow("answered 429") << false;
        QTest::newRow("pause already on") << true;
    }

    // Both rows must end in the same states, whether the 429 comes from the service's answer or
    // from a gate already closed for 3 s. The resend happens exactly at 3000 ms, not at 2999, and
    // happens only once.
    void loaderShowsThePauseThenLoadsAgain()
    {
        QFETCH(bool, closedBefore);
        PipelineFixture f;
        ResourceLoader loader(f.client);
        loader.setRequest(QStringLiteral("/usage"));
        loader.start();
        f.transport.answerJson(QJsonObject{{"n", 1}});
        LoaderStates states(loader);
        if (closedBefore)
            f.gate.close(3);
        loader.reload();
        if (!closedBefore)
            f.transport.answer(429, {}, {{"Retry-After", "3"}});
        // Runs work queued for the current turn, so a refusal delivered on a later turn has
        // already arrived before the checks.
        f.timers.advance(0);
        QVERIFY(!loader.loading());
        QCOMPARE(loader.error()->status(), 429);
        const int sent = f.transport.sentCount();
        // After 2999 ms, 1 ms of the pause is left and nothing is resent. The next millisecond
        // opens the gate and the loader sends exactly one request.
        f.timers.advance(2999);
        QCOMPARE(f.transport.sentCount(), sent);
        f.timers.advance(1);
        QCOMPARE(f.transport.sentCount(), sent + 1);
        f.transport.answerJson(QJsonObject{{"n", 2}});
        // The page shows the pause's error box until the load goes again, then the new data.
        QCOMPARE(states.seen,
                 (QStringList{"loading, data 1", "error 429, data 1", "loading, error 429, data 1", "data 2"}));
        // The long wait shows that no further reload was scheduled once the new data arrived.
        f.timers.advance(10000);
        QCOMPARE(f.transport.sentCount(), sent + 1);
    }

    void loaderLeftDuringThePauseAsksNothingMore_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("path cleared") << false;
        QTest::newRow("loader destroyed") << true;
    }

    // After the 429, the loader waits for the gate. Clearing its path or destroying it must drop
    // that wait, so 5000 ms later, past the 3 s pause, only the first request has ever been sent.
    void loaderLeftDuringThePauseAsksNothingMore()
    {
        QFETCH(bool, destroyed);
        PipelineFixture f;
        auto loader = std::make_unique<ResourceLoader>(f.client);
        loader->setRequest(QStringLiteral("/usage"));
        loader->start();
        f.transport.answer(429, {}, {{"Retry-After", "3"}});
        if (destroyed)
            loader.reset();
        else
            loader->setRequest(QString());
        f.timers.advance(5000);
        QCOMPARE(f.transport.sentCount(), 1);
        if (loader)
            QVERIFY(!loader->loading());
    }

    // A new path while a load is in flight aborts the older one: two requests were sent, but only
    // one is still pending. An empty path aborts the rest and leaves the loader idle.
    void loaderAbortsTheOlderLoad()
    {
        PipelineFixture f;
        ResourceLoader loader(f.client);
        loader.setRequest(QStringLiteral("/a"));
        loader.start();
        loader.setRequest(QStringLiteral("/b"));
        QCOMPARE(f.transport.sentCount(), 2);
        QCOMPARE(f.transport.pendingCount(), 1);
        loader.setRequest(QString());
        QVERIFY(!loader.loading());
        QCOMPARE(f.transport.pendingCount(), 0);
    }

    // The countdown shows the remaining pause rounded up to whole seconds. At 2.5 s it shows 3,
    // and still 3 after 499 ms with 2001 ms left; after 500 ms it shows 2. It emits once per shown
    // value, including the final 0.
    void countdownTicksAtSecondBoundaries()
    {
        PipelineFixture f;
        RateLimitCountdown countdown(f.gate, f.timers);
        QSignalSpy changed(&countdown, &RateLimitCountdown::changed);
        f.gate.close(2.5);
        QCOMPARE(countdown.seconds(), 3);
        f.timers.advance(499);
        QCOMPARE(countdown.seconds(), 3);
        f.timers.advance(1);
        QCOMPARE(countdown.seconds(), 2);
        f.timers.advance(2000);
        QCOMPARE(countdown.seconds(), 0);
        QCOMPARE(changed.size(), 4); // 3, 2, 1, 0
    }
};

// Returns what qExec returns, the number of failed test functions, so that a caller can add up
// results across classes.
int runErrorTextTests(int argc, char** argv)
{
    ErrorTextTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_error_text.moc"
