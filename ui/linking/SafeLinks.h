#pragma once
// The outside addresses of linking, and the checks an address from the service passes before it
// is opened: Telegram links only over https on Telegram's own host, Etherscan pages only over
// https on Etherscan's host (with or without "www.").

#include <QLatin1StringView>
#include <QString>

namespace talvo::linking {

inline constexpr QLatin1StringView kTelegramHost{"t.me"};
inline constexpr QLatin1StringView kEtherscanHost{"etherscan.io"};

// An https address on Telegram's host (no user part, the standard port).
bool isTelegramLink(const QString& url);
// An https address on Etherscan's host, with or without "www.".
bool isEtherscanLink(const QString& url);

// Telegram's public address of a username, the name percent-encoded.
QString botAddress(const QString& username);
// Etherscan's "Verified Signatures" page.
QString verifiedSignaturesPage();
// The published signature with this number.
QString signaturePage(qint64 verifySigId);
// The page of an address.
QString addressPage(const QString& address);
// Where to sign: the service's page when it is on Etherscan over https, else "Verified Signatures".
QString signPage(const QString& signUrl);

} // namespace talvo::linking
