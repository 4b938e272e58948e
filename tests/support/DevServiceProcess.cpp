#include "tests/support/DevServiceProcess.h"

#include <QRegularExpression>

namespace talvo::testing {

namespace {
constexpr int kStartTimeoutMs = 20000;
}

DevServiceProcess::DevServiceProcess()
{
    m_process.setProgram(QStringLiteral(TALVO_DEVSERVICE_BINARY));
    m_process.setArguments({QStringLiteral("--port"), QStringLiteral("0")});
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

DevServiceProcess::~DevServiceProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool DevServiceProcess::start()
{
    m_process.start();
    if (!m_process.waitForStarted(kStartTimeoutMs))
        return false;
    static const QRegularExpression listening(QStringLiteral(R"(listening on http://127\.0\.0\.1:(\d+))"));
    QByteArray seen;
    while (m_process.waitForReadyRead(kStartTimeoutMs)) {
        seen += m_process.readAllStandardOutput();
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(seen));
        if (match.hasMatch()) {
            m_port = match.captured(1).toUShort();
            return m_port != 0;
        }
    }
    return false;
}

QString DevServiceProcess::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString DevServiceProcess::baseUrl() const
{
    return origin() + QStringLiteral("/api/v1");
}

} // namespace talvo::testing
