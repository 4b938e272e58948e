/*
 * Helpers of the sign-in screens that need no widget: they take the token out of the address
 * parts, read address members, check the shape of an e-mail address, extract and group the otpauth
 * secret, build the recovery codes file text, and map request errors to texts. Errors are told
 * apart by HTTP status, by the wording of the message and by the `reason` member of the details.
 */
#include "ui/auth/AuthRules.h"

#include "ui/i18n/Localisation.h"
#include "ui/net/ErrorText.h"
#include "ui/net/HttpStatus.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace talvo::auth {

namespace {

const QString kToken = QStringLiteral("token");

// The members of a query string without `token`, in their order and encoding.
QString withoutToken(const QString& queryText, bool& had, QString& token)
{
    // Without a token the input is returned untouched, keeping its original encoding. Otherwise
    // the token is decoded and trimmed, every `token` member is removed, and the rest is
    // re-encoded.
    QUrlQuery query(queryText);
    had = query.hasQueryItem(kToken);
    if (!had)
        return queryText;
    token = query.queryItemValue(kToken, QUrl::FullyDecoded).trimmed();
    query.removeAllQueryItems(kToken);
    return query.toString(QUrl::FullyEncoded);
}

QString reasonOf(const net::RequestError& error)
{
    // A missing details object or reason gives an empty string, which matches no special case
    // below.
    return error.api.details.toObject().value(QStringLiteral("reason")).toString();
}

} // namespace

AddressToken takeAddressToken(const frame::Location& location)
{
    AddressToken result;
    result.cleaned = location;
    bool inFragment = false;
    bool inQuery = false;
    QString fragmentToken;
    QString queryToken;
    // Both parts are always cleaned, even when both carry a token; the fragment's token wins.
    // Example: fragment "token=a" and query "token=b" give token "a" and fromQuery false, and both
    // members are removed.
    result.cleaned.fragment = withoutToken(location.fragment, inFragment, fragmentToken);
    result.cleaned.query = withoutToken(location.query, inQuery, queryToken);
    result.found = inFragment || inQuery;
    result.fromQuery = !inFragment && inQuery;
    result.token = inFragment ? fragmentToken : queryToken;
    return result;
}

QString addressMember(const frame::Location& location, const QString& name)
{
    const QUrlQuery query(location.query);
    // A query member that is present but empty still wins over the fragment.
    if (query.hasQueryItem(name))
        return query.queryItemValue(name, QUrl::FullyDecoded);
    return QUrlQuery(location.fragment).queryItemValue(name, QUrl::FullyDecoded);
}

bool isEmailAddress(const QString& trimmedEmail)
{
    static const QRegularExpression shape(QStringLiteral(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)"));
    return shape.match(trimmedEmail).hasMatch();
}

QString manualKeyOf(const QString& otpauthUri)
{
    // The query is the text after the first '?', cut at '#'. The first `secret` member, in any
    // letter case, wins. A URI without '?' gives an empty key.
    const qsizetype question = otpauthUri.indexOf(u'?');
    if (question < 0)
        return {};
    QString query = otpauthUri.mid(question + 1);
    query.truncate(query.indexOf(u'#') >= 0 ? query.indexOf(u'#') : query.size());
    const QList<QPair<QString, QString>> items = QUrlQuery(query).queryItems(QUrl::FullyDecoded);
    for (const auto& [name, value] : items) {
        if (name.compare(QStringLiteral("secret"), Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString groupedKey(const QString& key)
{
    QStringList groups;
    // The last group may be shorter. Example: "ABCDEFGHIJ" becomes "ABCD EFGH IJ". An empty key
    // gives an empty string.
    for (qsizetype at = 0; at < key.size(); at += 4)
        groups << key.mid(at, 4);
    return groups.join(u' ');
}

QString recoveryCodesFileText(const QStringList& codes)
{
    return i18n::text(QStringLiteral("auth.codesFile"), {{QStringLiteral("codes"), codes.join(u'\n')}});
}

QString codeErrorText(const net::RequestError& error)
{
    // A 422 whose message contains "wrong" means a wrong code, and a 401 means the sign-in timed
    // out. Every other error gets the general text.
    if (error.isApi() && error.api.status == net::http::kUnprocessable &&
        error.api.message.contains(u"wrong", Qt::CaseInsensitive))
        return i18n::text(QStringLiteral("auth.incorrectCode"));
    if (error.isApi() && error.api.status == net::http::kUnauthorized)
        return i18n::text(QStringLiteral("auth.signInTimedOut"));
    return net::errorText(error);
}

LinkErrorTexts linkErrorTexts(const net::RequestError& error)
{
    if (error.isApi()) {
        const QString reason = reasonOf(error);
        // The heading stays a key so its widget can translate it, while the text is resolved now,
        // in the current locale.
        if (reason == u"expired")
            return {QStringLiteral("auth.linkExpired"), i18n::text(QStringLiteral("auth.linkExpiredText"))};
        if (reason == u"used")
            return {QStringLiteral("auth.linkUsed"), i18n::text(QStringLiteral("auth.linkUsedText"))};
        // A pause says nothing about the link: it reads like any other failure, with its wait.
        if (!net::http::isServerError(error.api.status) && !net::isRateLimited(error))
            return {QStringLiteral("auth.linkInvalid"), i18n::text(QStringLiteral("auth.linkInvalidText"))};
    }
    // Server errors, rate limits and errors that are not API errors reach the generic heading with
    // the general error text.
    return {QStringLiteral("error.generic"), net::errorText(error)};
}

net::RequestError missingTokenError()
{
    // Built as a 400 with reason "unknown", so linkErrorTexts gives it the invalid-link texts.
    net::ApiError api;
    api.status = net::http::kBadRequest;
    api.code = QStringLiteral("invalid_request");
    api.message = QStringLiteral("missing token");
    api.details = QJsonObject{{QStringLiteral("reason"), QStringLiteral("unknown")}};
    return net::RequestError::fromApi(api);
}

} // namespace talvo::auth
