/*
 * Turns a failed request into one localised sentence. A rate limit gets its own text with the
 * wait. Other messages go through the server error table, then the code's catalog text outside
 * English, then the message itself sentence-cased. A generic sentence is used when there is no
 * message at all.
 */
#include "ui/net/ErrorText.h"

#include "ui/i18n/Localisation.h"
#include "ui/net/HttpStatus.h"
#include "ui/net/ServerErrorTable.h"

#include <QHash>

namespace talvo::net {

QString codeKeyOf(const QString& code)
{
    static const QHash<QString, QString> keys{
        {"internal", "api.code.internal"},
        {"unauthenticated", "api.code.unauthenticated"},
        {"session_expired", "api.code.sessionExpired"},
        {"forbidden", "api.code.forbidden"},
        {"not_found", "api.code.notFound"},
        {"archive_range_too_large", "api.code.archiveRangeTooLarge"},
        {"archive_loading", "api.code.archiveLoading"},
    };
    // Unknown codes give an empty key, which translateServerMessage treats as having no catalog
    // text.
    return keys.value(code);
}

std::optional<QString> translateServerMessage(const QString& message, const QString& codeKey)
{
    if (const std::optional<ServerErrorMatch> match = matchServerError(message))
        return i18n::text(match->key, match->values);
    // In English the code key is skipped, so the service's own message is shown sentence-cased.
    if (!codeKey.isEmpty() && i18n::locale() != QStringLiteral("en"))
        return i18n::text(codeKey);
    return std::nullopt;
}

QString sentence(const QString& text)
{
    QString result = text.trimmed();
    if (result.isEmpty())
        return result;
    // For example, "  not found" becomes "Not found.".
    result[0] = result[0].toUpper();
    static const QString endings = QStringLiteral(".!?…");
    if (!endings.contains(result.back()))
        result += u'.';
    return result;
}

QString messageText(const QString& text)
{
    return translateServerMessage(text).value_or(sentence(text));
}

QString errorText(const RequestError& error)
{
    if (error.isApi()) {
        if (error.api.status == http::kTooManyRequests) {
            if (!error.api.retryAfterS)
                return i18n::text(QStringLiteral("error.tooManySentence"));
            // The wait in seconds fills the catalog text's "s" placeholder.
            return i18n::text(QStringLiteral("error.tooManyRetryIn"), {{"s", *error.api.retryAfterS}});
        }
        return translateServerMessage(error.api.message, codeKeyOf(error.api.code))
            .value_or(sentence(error.api.message));
    }
    if (!error.message.trimmed().isEmpty()) {
        // Only network failures carry a fallback key; a bad body with no table match shows its own
        // message sentence-cased.
        const QString codeKey = error.isNetwork() ? QStringLiteral("api.network") : QString();
        return translateServerMessage(error.message, codeKey).value_or(sentence(error.message));
    }
    return i18n::text(QStringLiteral("error.genericSentence"));
}

} // namespace talvo::net
