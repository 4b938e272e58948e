#pragma once
// The development mailbox: the e-mails the substitute service would send, printed on its console
// and kept for tests, readable from GET /dev/mailbox?to=<address> (development only).

#include "devservice/DevRouter.h"

#include <QString>

#include <vector>

namespace talvo::devservice {

struct DevMail final {
    int id = 0;
    QString to;
    QString subject;
    QString link;  // the link the e-mail carries
    QString token; // the link's token, for tests
    qint64 sentAtMs = 0;
};

class DevMailbox final {
public:
    void send(const QString& to, const QString& subject, const QString& link, const QString& token);
    const std::vector<DevMail>& mails() const { return m_mails; }

    void addRoutes(DevRouter& router);

private:
    std::vector<DevMail> m_mails;
    int m_nextId = 1;
};

} // namespace talvo::devservice
