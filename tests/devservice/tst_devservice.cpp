// The substitute service as a client sees it: started as its own process on a free port.

#include "devservice/QrSvg.h"
#include "tests/support/DevServiceProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using talvo::testing::DevServiceProcess;

class DevServiceTest final : public QObject {
    Q_OBJECT

private:
    struct Answer {
        int status = 0;
        QByteArray contentType;
        QJsonObject body;
    };

    Answer get(const QString& path)
    {
        QNetworkRequest request(QUrl(m_service.origin() + path));
        std::unique_ptr<QNetworkReply> reply(m_network.get(request));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!finished.wait(10000))
            return {};
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                QJsonDocument::fromJson(reply->readAll()).object()};
    }

    DevServiceProcess m_service;
    QNetworkAccessManager m_network;

private slots:
    void initTestCase() { QVERIFY(m_service.start()); }

    void buildInformation()
    {
        const Answer answer = get(QStringLiteral("/api/v1/meta/build"));
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.contentType, QByteArray("application/json"));
        const QJsonObject api = answer.body.value("api").toObject();
        QCOMPARE(api.value("commit").toString().size(), 40);
        QVERIFY(api.value("built_at").toDouble() > 0);
        QVERIFY(answer.body.value("markets").isArray());
        QVERIFY(!answer.body.value("markets").toArray().isEmpty());
    }

    // The set-up's QR code: a square symbol of 21 + 4k modules inside a quiet zone of four.
    void qrCodeOfAnAuthenticatorUri()
    {
        const QString svg = talvo::devservice::qrSvg(QStringLiteral(
            "otpauth://totp/TALVO:trader%40talvo.dev?secret=JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP&issuer=TALVO"));
        const QRegularExpressionMatch box = QRegularExpression(QStringLiteral("viewBox=\"0 0 (\\d+) ")).match(svg);
        QVERIFY(box.hasMatch());
        const int modules = box.captured(1).toInt() - 8;
        QVERIFY(modules > 21);
        QCOMPARE((modules - 21) % 4, 0);
        QVERIFY(svg.contains(QStringLiteral("<path fill=\"#000\" d=\"M4 4h1v1h-1z"))); // finder pattern corner
    }

    void unknownPathsGetTheErrorBody_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("unknown under the api") << QStringLiteral("/api/v1/no/such/thing");
        QTest::newRow("outside the api") << QStringLiteral("/index.html");
        QTest::newRow("prefix lookalike") << QStringLiteral("/api/v10/meta/build");
    }

    void unknownPathsGetTheErrorBody()
    {
        QFETCH(QString, path);
        const Answer answer = get(path);
        QCOMPARE(answer.status, 404);
        const QJsonObject error = answer.body.value("error").toObject();
        QCOMPARE(error.value("code").toString(), QStringLiteral("not_found"));
        QVERIFY(!error.value("message").toString().isEmpty());
    }
};

int runMarketAccessTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    DevServiceTest test;
    int failures = QTest::qExec(&test, argc, argv);
    failures += runMarketAccessTests(argc, argv);
    return failures;
}

#include "tst_devservice.moc"
