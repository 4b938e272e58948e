/*
 * Keeps every mail sent, with a rising id and its send time, prints it to standard output, and
 * lists the kept mails as JSON, optionally only those for one recipient.
 */
#include "devservice/DevMailbox.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>

#include <cstdio>

namespace talvo::devservice {

void DevMailbox::send(const QString& to, const QString& subject, const QString& link, const QString& token)
{
    // Ids start at 1 and rise by one per mail.
    m_mails.push_back({m_nextId++, to, subject, link, token, QDateTime::currentMSecsSinceEpoch()});
    // The console is the developer's inbox: the link can be pasted as the program's argument.
    std::printf("talvo-devservice mail to %s: %s\n  %s\n", qPrintable(to), qPrintable(subject), qPrintable(link));
    // Flushing makes the link appear at once even when output is piped.
    std::fflush(stdout);
}

void DevMailbox::addRoutes(DevRouter& router)
{
    router.add("GET", QStringLiteral("/dev/mailbox"), [this](const DevRequest& request) {
        const QString to = QUrlQuery(request.http.url()).queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded);
        QJsonArray list;
        for (const DevMail& mail : m_mails) {
            // An empty or absent "to" lists every mail. Otherwise the query is trimmed and
            // compared without case against the stored address.
            if (!to.isEmpty() && mail.to.compare(to.trimmed(), Qt::CaseInsensitive) != 0)
                continue;
            list.append(QJsonObject{{"id", mail.id},
                                    {"to", mail.to},
                                    {"subject", mail.subject},
                                    {"link", mail.link},
                                    {"token", mail.token},
                                    {"sent_at_ms", static_cast<double>(mail.sentAtMs)}});
        }
        return DevReply::json(QJsonObject{{"mails", list}});
    });
}

} // namespace talvo::devservice
