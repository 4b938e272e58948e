#pragma once
// The signed-in user as the service describes it in GET /me, with the plan's access flags.

#include "ui/net/Features.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace talvo::net {

struct CurrentUser final {
    QJsonValue id;
    QString email;
    QString role;
    std::optional<QString> plan;     // the plan's name
    std::optional<QString> planCode; // the plan's code, when the service sends it
    QString locale;
    bool productUpdates = false;
    QJsonObject notify;                  // the whole `notify` object, members this client does not know included
    QMap<QString, QStringList> features; // feature -> granted scopes
    std::optional<int> viewDays;
    // Days back from now that replay may reach; none when the plan sets no limit.
    std::optional<int> historyDays;
    QJsonValue telegram = QJsonValue::Null;
    std::optional<double> tokenExpiresInS;
    std::optional<double> tokenAgeS;

    bool isAdmin() const { return role == QStringLiteral("admin"); }
    // A feature (a name of Features.h) is granted when its list of scopes is not empty.
    bool hasFeature(const QString& feature) const { return !features.value(feature).isEmpty(); }
    QStringList scopes(const QString& feature) const { return features.value(feature); }
    // The id as text, for keys and comparisons.
    QString idText() const;
};

// The user of a /me answer; none when the answer is not an object with an e-mail address.
std::optional<CurrentUser> currentUserFromJson(const QJsonValue& value);

} // namespace talvo::net
