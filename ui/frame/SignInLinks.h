#pragma once
// The program's sign-in links ("talvo://auth/link#token=…", the older "?token=" form still
// accepted): validation, the app address of a token, and the one console warning.

#include <QString>

#include <optional>

namespace talvo::frame {

inline const QString kLinkScheme = QStringLiteral("talvo");
inline constexpr int kLinkTokenMinChars = 16;
inline constexpr int kLinkTokenMaxChars = 256;

struct SignInLink final {
    QString token;
    bool queryForm = false; // the token came from "?token="
};

// 16 to 256 of A-Z, a-z, 0-9, "_" and "-".
bool isLinkToken(const QString& token);
// The link's token when `text` is a valid sign-in link.
std::optional<SignInLink> parseSignInLink(const QString& text);
// "talvo://auth/link#token=" and the percent-encoded token.
QString appLinkFor(const QString& token);

// Writes the warning about links with the token in the query to the console, once per run.
void warnAboutQueryToken();

} // namespace talvo::frame
