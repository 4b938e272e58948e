#pragma once
// The program's own links: sign-in links ("talvo://auth/link#token=…", the older "?token=" form
// still accepted) and e-mail change confirmations ("talvo://auth/email#token=…"): validation, the
// app address of a token, and the one console warning.

#include <QString>

#include <optional>

namespace talvo::frame {

inline const QString kLinkScheme = QStringLiteral("talvo");
inline constexpr int kLinkTokenMinChars = 16;
inline constexpr int kLinkTokenMaxChars = 256;

struct SignInLink final {
    QString token;
    bool queryForm = false; // the token came from "?token="
    QString route;          // the interface route the link opens: /auth/link or /auth/email
};

// 16 to 256 of A-Z, a-z, 0-9, "_" and "-".
bool isLinkToken(const QString& token);
// The link's token when `text` is a valid sign-in link.
std::optional<SignInLink> parseSignInLink(const QString& text);
// The link's route and token when `text` is a valid sign-in or e-mail confirmation link; both
// take tokens of the same shape.
std::optional<SignInLink> parseAppLink(const QString& text);
// "talvo://auth/link#token=" and the percent-encoded token.
QString appLinkFor(const QString& token);

// Writes the warning about links with the token in the query to the console, once per run.
void warnAboutQueryToken();

} // namespace talvo::frame
