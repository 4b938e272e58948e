#pragma once
// Time-based one-time codes (RFC 6238 over HMAC-SHA1, 30 s steps, six digits) and the base-32
// text of their secrets, as authenticator apps read them.

#include <QByteArray>
#include <QString>

#include <optional>

namespace talvo::devservice {

inline constexpr qint64 kTotpStepS = 30;
inline constexpr int kTotpDigits = 6;

// RFC 4648 base 32 without padding.
QString base32Encode(const QByteArray& bytes);
// Letters in either case, blanks and "=" ignored; none on any other character.
std::optional<QByteArray> base32Decode(const QString& text);

// The time step of an instant.
qint64 totpStepAt(qint64 atMs);
// The six-digit code of `key` for time step `step`.
QString totpCode(const QByteArray& key, qint64 step);

// The step whose code `code` is, from the step of `atMs` and its neighbours on either side,
// skipping steps up to `lastUsedStep` so that a code works once.
std::optional<qint64> matchTotp(const QByteArray& key, const QString& code, qint64 atMs, qint64 lastUsedStep);

} // namespace talvo::devservice
