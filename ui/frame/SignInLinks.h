#pragma once
// The program's own links: sign-in links ("talvo://auth/link#token=…", the older "?token=" form
// still accepted), e-mail change confirmations ("talvo://auth/email#token=…") and the return from
// a finished checkout ("talvo://account/subscription?checkout=success&plan=PRO"): validation, the
// app address of a token, and the one console warning.

#include "ui/frame/Location.h"

#include <QString>

#include <optional>

namespace talvo::frame {

inline const QString kLinkScheme = QStringLiteral("talvo");
inline constexpr int kLinkTokenMinChars = 16;
inline constexpr int kLinkTokenMaxChars = 256;
inline constexpr int kPlanCodeMaxChars = 64;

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
// 1 to 64 of A-Z, a-z, 0-9, "_" and "-".
bool isPlanCode(const QString& code);
// The subscription tab's return address when `text` is a checkout return link with
// `checkout=success` and a plan code; other members of the link are dropped.
std::optional<Location> parseCheckoutReturnLink(const QString& text);
// "/account/subscription?checkout=success&plan=" and the code.
Location checkoutReturnLocation(const QString& planCode);
// "talvo://auth/link#token=" and the percent-encoded token.
QString appLinkFor(const QString& token);

// Writes the warning about links with the token in the query to the console, once per run.
void warnAboutQueryToken();

} // namespace talvo::frame
