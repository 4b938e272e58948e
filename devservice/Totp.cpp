/*
 * Provides the TOTP pieces that the sign-in uses: base32 for keys, the step from a time, the code
 * of a step, and a match over nearby steps. totpCode computes an HMAC-SHA1 over the big-endian
 * step counter and cuts it down to a fixed-width decimal code. matchTotp checks the previous,
 * current and next step, skipping any step at or before the last one used. The caller stores the
 * returned step so that a code works only once.
 */
#include "devservice/Totp.h"

#include <QMessageAuthenticationCode>
#include <QtEndian>

#include <cstring>

namespace talvo::devservice {

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
} // namespace

// Emits one character per 5 bits and pads the last group with zero bits, without '=' padding. A
// 20-byte key is 160 bits, which gives exactly 32 characters. Only the low `bits` bits of the
// buffer are read, so bits shifted out of the 32-bit buffer are never needed.
QString base32Encode(const QByteArray& bytes)
{
    QString out;
    quint32 buffer = 0;
    int bits = 0;
    for (const char byte : bytes) {
        buffer = (buffer << 8) | static_cast<quint8>(byte);
        bits += 8;
        while (bits >= 5) {
            out += QLatin1Char(kAlphabet[(buffer >> (bits - 5)) & 0x1f]);
            bits -= 5;
        }
    }
    if (bits > 0)
        out += QLatin1Char(kAlphabet[(buffer << (5 - bits)) & 0x1f]);
    return out;
}

// Skips blanks and '=' and ignores case. Leftover bits fewer than 8 are dropped.
std::optional<QByteArray> base32Decode(const QString& text)
{
    QByteArray out;
    quint32 buffer = 0;
    int bits = 0;
    for (const QChar ch : text) {
        if (ch.isSpace() || ch == u'=')
            continue;
        const char* at = std::strchr(kAlphabet, ch.toUpper().toLatin1());
        // strchr also finds the terminating zero, which is what a character outside Latin-1
        // becomes after toLatin1, so that case is refused too.
        if (!at || *at == '\0')
            return std::nullopt;
        buffer = (buffer << 5) | static_cast<quint32>(at - kAlphabet);
        bits += 5;
        if (bits >= 8) {
            out.append(static_cast<char>((buffer >> (bits - 8)) & 0xff));
            bits -= 8;
        }
    }
    return out;
}

qint64 totpStepAt(qint64 atMs)
{
    return atMs / 1000 / kTotpStepS;
}

QString totpCode(const QByteArray& key, qint64 step)
{
    QByteArray counter(8, Qt::Uninitialized);
    qToBigEndian(static_cast<quint64>(step), counter.data());
    const QByteArray mac = QMessageAuthenticationCode::hash(counter, key, QCryptographicHash::Sha1);
    // The low 4 bits of the last MAC byte choose where 4 bytes are read. The top bit is masked
    // off, giving a 31-bit number whose remainder by 1,000,000 is padded with zeros to
    // kTotpDigits.
    const int offset = mac.at(mac.size() - 1) & 0x0f;
    const quint32 binary = (static_cast<quint32>(mac.at(offset) & 0x7f) << 24) |
                           (static_cast<quint32>(static_cast<quint8>(mac.at(offset + 1))) << 16) |
                           (static_cast<quint32>(static_cast<quint8>(mac.at(offset + 2))) << 8) |
                           static_cast<quint32>(static_cast<quint8>(mac.at(offset + 3)));
    return QStringLiteral("%1").arg(binary % 1000000, kTotpDigits, 10, QLatin1Char('0'));
}

std::optional<qint64> matchTotp(const QByteArray& key, const QString& code, qint64 atMs, qint64 lastUsedStep)
{
    const QString wanted = code.trimmed();
    if (wanted.size() != kTotpDigits)
        return std::nullopt;
    const qint64 now = totpStepAt(atMs);
    // Accepts one step either side of the current step, returning the earliest that matches and is
    // newer than lastUsedStep. With lastUsedStep equal to the current step, only the next step's
    // code can pass.
    for (qint64 step = now - 1; step <= now + 1; ++step) {
        if (step > lastUsedStep && totpCode(key, step) == wanted)
            return step;
    }
    return std::nullopt;
}

} // namespace talvo::devservice
