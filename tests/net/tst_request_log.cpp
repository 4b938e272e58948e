// The request log: one "talvo.net" line per request with method, path, outcome and duration,
// and never a token, a code, a body or a query value, even for the sign-in requests.

#include "PipelineFixture.h"
#include "ui/net/NetLog.h"
#include "ui/net/RequestLog.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QTest>

#include <algorithm>

using namespace talvo;
using namespace talvo::net;

// Registers RequestEnd so QTest can use it as a data column type.
Q_DECLARE_METATYPE(talvo::net::RequestEnd)

namespace {

// One captured message: its category name, severity and text.
struct LoggedLine {
    QString category;
    QtMsgType type = QtDebugMsg;
    QString text;
};

// Keeps every message written while it lives, and puts the previous handler back afterwards.
class CapturedLog final {
public:
    // Clears the shared list first, so lines from earlier tests never count in this one.
    CapturedLog()
    {
        lines().clear();
        // Keeps the previously installed handler so the destructor can put it back.
        m_previous = qInstallMessageHandler(&keep);
    }
    ~CapturedLog() { qInstallMessageHandler(m_previous); }
    // Not copyable, since each instance pairs one install with one restore.
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    // The texts of the "talvo.net" debug lines.
    QStringList netLines() const
    {
        QStringList texts;
        for (const LoggedLine& line : lines()) {
            // Only debug lines of talvo.net count here. Other categories and severities are
            // ignored by netLines but still searched by anyContains.
            if (line.category == u"talvo.net" && line.type == QtDebugMsg)
                texts << line.text;
        }
        return texts;
    }
    // Whether any message, of any category, contains `text`.
    bool anyContains(const QString& text) const
    {
        // Searches every category and severity, so a secret written anywhere fails the check, not
        // only one in the request line.
        return std::any_of(lines().begin(), lines().end(),
                           [&](const LoggedLine& line) { return line.text.contains(text); });
    }

private:
    // A function-local static, because the handler is a plain function pointer with no object to
    // keep the list in. Every CapturedLog shares it.
    static QList<LoggedLine>& lines()
    {
        static QList<LoggedLine> kept;
        return kept;
    }
    static void keep(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        lines().append({QString::fromLatin1(context.category), type, text});
    }

    QtMessageHandler m_previous = nullptr;
};

} // namespace

class RequestLogTest final : public QObject {
    Q_OBJECT

private slots:
    // Turns on the category's debug output for each test; cleanup drops the rules so later tests
    // and suites see the default.
    void init() { QLoggingCategory::setFilterRules(QStringLiteral("talvo.net.debug=true")); }
    void cleanup() { QLoggingCategory::setFilterRules(QString()); }

    // Every row fixes the duration at 84 ms. The expected line is the method, the path without
    // query or fragment, then the status or "failed" or "aborted", then the duration. For example,
    // /candles?instrument=X&key=s3cr3t becomes /candles, while %2B stays encoded.
    void lineShowsMethodPathOutcomeAndDuration_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<RequestEnd>("end");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("line");
        QTest::newRow("answer") << QByteArray("GET") << "/candles" << RequestEnd::Answered << 200
                                << "GET /candles 200 84 ms";
        QTest::newRow("failure status") << QByteArray("PUT") << "/me/colors" << RequestEnd::Answered << 409
                                        << "PUT /me/colors 409 84 ms";
        QTest::newRow("no answer") << QByteArray("POST") << "/auth/login" << RequestEnd::Failed << 0
                                   << "POST /auth/login failed 84 ms";
        QTest::newRow("aborted") << QByteArray("GET") << "/me" << RequestEnd::Aborted << 0 << "GET /me aborted 84 ms";
        QTest::newRow("query cut off") << QByteArray("GET") << "/candles?instrument=X&key=s3cr3t"
                                       << RequestEnd::Answered << 200 << "GET /candles 200 84 ms";
        QTest::newRow("fragment cut off") << QByteArray("GET") << "/auth/link#token=s3cr3t" << RequestEnd::Answered
                                          << 200 << "GET /auth/link 200 84 ms";
        QTest::newRow("percent signs kept") << QByteArray("GET") << "/instruments/A%2B1/x" << RequestEnd::Answered
                                            << 200 << "GET /instruments/A%2B1/x 200 84 ms";
    }

    void lineShowsMethodPathOutcomeAndDuration()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(RequestEnd, end);
        QFETCH(int, status);
        QFETCH(QString, line);
        // requestLogLine only formats an entry, so these rows need neither a client nor a captured
        // log.
        QCOMPARE(requestLogLine(RequestLogEntry{method, path, end, status, 84}), line);
    }

    void answeredRequestIsLoggedOnceWithItsDuration()
    {
        CapturedLog log;
        testing::PipelineFixture f;
        f.client.credentials().setSessionToken(QStringLiteral("session-token-7c1e"));
        const auto result = f.get(QStringLiteral("/me"));
        // The duration comes from the fixture's timers: the 120 ms advanced before the answer
        // shows as "120 ms".
        f.timers.advance(120);
        QVERIFY(log.netLines().isEmpty()); // written at the answer, not before
        f.transport.answerJson(QJsonObject{{"email", "trader@talvo.dev"}});
        QVERIFY(result->has_value());
        QCOMPARE(log.netLines(), QStringList{QStringLiteral("GET /me 200 120 ms")});
        // The session token sent with the request must not appear in any message.
        QVERIFY(!log.anyContains(QStringLiteral("session-token-7c1e")));
    }

    void requestsWithoutAnAnswerAreLogged_data()
    {
        QTest::addColumn<bool>("aborted");
        QTest::addColumn<QString>("line");
        QTest::newRow("network failure") << false << "GET /candles failed 50 ms";
        QTest::newRow("aborted") << true << "GET /candles aborted 50 ms";
    }

    // Either ending comes after 50 ms of fake time and yields exactly one line, with "failed" or
    // "aborted" where the status would go.
    void requestsWithoutAnAnswerAreLogged()
    {
        QFETCH(bool, aborted);
        QFETCH(QString, line);
        CapturedLog log;
        testing::PipelineFixture f;
        AbortController controller;
        f.client.get(QStringLiteral("/candles"), {}, controller.signal(), [](const RequestResult&) {});
        f.timers.advance(50);
        if (aborted)
            controller.abort();
        else
            f.transport.fail(QStringLiteral("Connection refused"));
        QCOMPARE(log.netLines(), QStringList{line});
    }

    void queryValuesStayOutOfTheLog()
    {
        CapturedLog log;
        testing::PipelineFixture f;
        f.get(QStringLiteral("/candles"), {{QStringLiteral("instrument"), QStringLiteral("BINANCE:BTCUSDT")},
                                           {QStringLiteral("key"), QStringLiteral("query-secret-42")}});
        // The query value does reach the transport, so its absence from the log shows the log line
        // drops it.
        QVERIFY(f.transport.pathOf(0).contains(QStringLiteral("query-secret-42")));
        f.transport.answerJson(QJsonObject{});
        // No time passes before the answer, giving "0 ms".
        QCOMPARE(log.netLines(), QStringList{QStringLiteral("GET /candles 200 0 ms")});
        QVERIFY(!log.anyContains(QStringLiteral("query-secret-42")));
    }

    // One secret per sign-in path, placed in the JSON field that path is given.
    void signInRequestsLogNoSecrets_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("secret");
        QTest::newRow("recovery code") << "/auth/recovery"
                                       << "code"
                                       << "RCVR-7Q2M-X9KD";
        QTest::newRow("authenticator code") << "/auth/totp/verify"
                                            << "code"
                                            << "482913";
        QTest::newRow("link token") << "/auth/link/verify"
                                    << "token"
                                    << "link-token-a1b2c3d4e5f6";
        QTest::newRow("sign-in e-mail") << "/auth/login"
                                        << "email"
                                        << "trader@talvo.dev";
    }

    void signInRequestsLogNoSecrets()
    {
        QFETCH(QString, path);
        QFETCH(QString, field);
        QFETCH(QString, secret);
        const QString sessionToken = QStringLiteral("session-token-5f1c9a");
        const QString pendingToken = QStringLiteral("pending-token-31e7");
        const QString newToken = QStringLiteral("new-session-token-88ab");
        CapturedLog log;
        testing::PipelineFixture f;
        f.client.credentials().setSessionToken(sessionToken);
        f.client.credentials().setPendingToken(pendingToken);
        f.client.post(path, QJsonObject{{field, secret}}, [](const RequestResult&) {});
        QVERIFY(f.authorizationOf(0).startsWith("Bearer ")); // a token did go out with the request
        // The secret is in the sent body, so the log must leave it out even though it went over
        // the wire.
        QVERIFY(f.transport.request(0).body.contains(secret.toUtf8()));
        f.timers.advance(30);
        // The answer carries a new token, which must stay out of the log too.
        f.transport.answerJson(QJsonObject{{"token", newToken}});

        QCOMPARE(log.netLines(), QStringList{QStringLiteral("POST %1 200 30 ms").arg(path)});
        // Checks every message for the three tokens, the secret, the header name, the Bearer
        // scheme and the field name. QVERIFY2 names whichever string was found.
        for (const QString& hidden : {sessionToken, pendingToken, newToken, secret, QStringLiteral("Bearer"),
                                      QStringLiteral("Authorization"), field})
            QVERIFY2(!log.anyContains(hidden), qPrintable(hidden));
    }

    // A 401 on /me leads to a renewal and a retry, giving three lines. The first /me shows 0 ms,
    // the refresh shows the 10 ms advanced during it, and the retried /me shows 0 ms; neither
    // token appears.
    void renewalRoundIsLoggedWithoutTokens()
    {
        CapturedLog log;
        testing::PipelineFixture f;
        f.client.credentials().setSessionToken(QStringLiteral("old-token-0d9e"));
        const auto result = f.get(QStringLiteral("/me"));
        f.transport.answer(401);
        f.timers.advance(10);
        f.transport.answerJson(QJsonObject{{"token", "renewed-token-6b2f"}});
        f.transport.answerJson(QJsonObject{{"email", "trader@talvo.dev"}});
        QVERIFY(result->has_value() && (*result)->ok());
        QCOMPARE(log.netLines(),
                 (QStringList{QStringLiteral("GET /me 401 0 ms"), QStringLiteral("POST /auth/refresh 200 10 ms"),
                              QStringLiteral("GET /me 200 0 ms")}));
        QVERIFY(!log.anyContains(QStringLiteral("old-token-0d9e")));
        QVERIFY(!log.anyContains(QStringLiteral("renewed-token-6b2f")));
    }

    void nothingIsLoggedUnlessTurnedOn()
    {
        // An environment logging rule would override the category default, so the test is skipped
        // when one is set.
        if (qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
            QSKIP("QT_LOGGING_RULES overrides the default of the category");
        // Clears the rules that init set, so the checks below see the category default: debug off,
        // warnings on.
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(!lcNet().isDebugEnabled());
        QVERIFY(lcNet().isWarningEnabled());
        CapturedLog log;
        testing::PipelineFixture f;
        f.get(QStringLiteral("/me"));
        f.transport.answerJson(QJsonObject{});
        // With debug off, answering a request writes no talvo.net debug line.
        QVERIFY(log.netLines().isEmpty());
    }
};

int runRequestLogTests(int argc, char** argv)
{
    RequestLogTest test;
    // qExec returns this suite's failure count, which main adds to the others.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_request_log.moc"
