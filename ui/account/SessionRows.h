#pragma once
// The account's sign-in sessions as GET /me/sessions lists them, and the words a row is shown
// with: the device ("Firefox on Linux", "TALVO app on Windows") and the number of renewals.

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace talvo::account {

struct SessionRow final {
    QString sid;
    bool current = false;
    std::optional<QString> userAgent;
    QString client; // "desktop" or "web"
    std::optional<QString> ip;
    qint64 createdAtMs = 0;
    qint64 lastSeenAtMs = 0;
    std::optional<int> refreshCount;
    std::optional<qint64> tokenExpiresAtMs;
    std::optional<qint64> tokenIssuedAtMs;
    std::optional<qint64> renewUntilMs;
};

// The rows of the answer (a list, or an object with `items`); elements without a `sid` are dropped.
QList<SessionRow> sessionRowsFromJson(const QJsonValue& answer);

// The system a user agent names (tests ignore case), or none.
std::optional<QString> deviceSystem(const QString& userAgent);
// The browser a user agent names (tests in exact case, Edge before Opera, Firefox, Chrome,
// Safari), or none.
std::optional<QString> deviceBrowser(const QString& userAgent);
// "{app} on {os}", the program alone, the system alone, or "Unknown device".
QString deviceText(const std::optional<QString>& userAgent, const QString& client);
// "Not yet", "Once" or "{n} times".
QString renewalsText(int refreshCount);

} // namespace talvo::account
