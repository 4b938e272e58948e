#pragma once
// What the wallet-token card accepts from the user, as pure functions: the wallet address, the
// number of a published Etherscan signature (the number, "#number", Etherscan's heading or the
// signature page's address) and the signature hash; and the short form of an address.

#include <QString>

#include <optional>

namespace talvo::linking {

inline constexpr int kSignatureHashDigits = 130;
inline constexpr int kMaxSignatureNumberDigits = 12;

// "0x" and exactly 40 hexadecimal digits after trimming; the trimmed text as typed.
std::optional<QString> parseWalletAddress(const QString& input);
// A positive signature number, from any accepted form (case ignored); none otherwise.
std::optional<qint64> parseSignatureNumber(const QString& input);
// An optional "0x"/"0X" and exactly 130 hexadecimal digits; always "0x" and the digits.
std::optional<QString> parseSignatureHash(const QString& input);
// Longer than 12 characters: the first 6, "…", the last 4; else as it is.
QString shortAddress(const QString& address);

} // namespace talvo::linking
