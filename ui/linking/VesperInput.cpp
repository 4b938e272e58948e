/*
 * Parses what the user types into the wallet-token card with anchored patterns, trimming the input
 * first and returning std::nullopt on any mismatch. The signature number is tried first as an
 * Etherscan page address and then as a bare number.
 */
#include "ui/linking/VesperInput.h"

#include "ui/linking/SafeLinks.h"

#include <QRegularExpression>

namespace talvo::linking {

namespace {

// 12 is more than 6 + 1 + 4 = 11, so the short form is always shorter than the text it replaces.
constexpr int kShortLimit = 12;
constexpr int kShortHead = 6;
constexpr int kShortTail = 4;

// Etherscan's signature page: optional http(s) scheme, optional "www.", the host, "/verifySig/",
// the digits, an optional "/", then optionally a query or a fragment.
const QRegularExpression& pageForm()
{
    static const QRegularExpression form(
        QStringLiteral(R"(^(?:https?://)?(?:www\.)?%1/verifySig/([0-9]{1,%2})/?(?:[?#].*)?$)")
            .arg(QRegularExpression::escape(QString(kEtherscanHost)))
            .arg(kMaxSignatureNumberDigits),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return form;
}

// The number alone, after "#", or after Etherscan's heading "Verified Message Signature".
const QRegularExpression& numberForm()
{
    // "42", "#42" and "Verified Message Signature #42" all capture 42.
    static const QRegularExpression form(
        QStringLiteral(R"(^(?:verified\s+message\s+signature\s*)?#?\s*([0-9]{1,%1})$)").arg(kMaxSignatureNumberDigits),
        QRegularExpression::CaseInsensitiveOption);
    return form;
}

} // namespace

std::optional<QString> parseWalletAddress(const QString& input)
{
    static const QRegularExpression form(QStringLiteral("^0x[0-9a-fA-F]{40}$"));
    const QString trimmed = input.trimmed();
    return form.match(trimmed).hasMatch() ? std::optional<QString>(trimmed) : std::nullopt;
}

std::optional<qint64> parseSignatureNumber(const QString& input)
{
    const QString trimmed = input.trimmed();
    QRegularExpressionMatch match = pageForm().match(trimmed);
    if (!match.hasMatch())
        match = numberForm().match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    // At most 12 digits: always within the exactly representable range.
    bool ok = false;
    const qint64 number = match.captured(1).toLongLong(&ok);
    // Zero, even typed as "000", is refused by number > 0.
    return ok && number > 0 ? std::optional<qint64>(number) : std::nullopt;
}

std::optional<QString> parseSignatureHash(const QString& input)
{
    static const QRegularExpression form(QStringLiteral("^(?:0[xX])?([0-9a-fA-F]{%1})$").arg(kSignatureHashDigits));
    const QRegularExpressionMatch match = form.match(input.trimmed());
    // Example: "0X" followed by 130 digits comes back with "0x" and the digits unchanged.
    return match.hasMatch() ? std::optional<QString>(QStringLiteral("0x") + match.captured(1)) : std::nullopt;
}

QString shortAddress(const QString& address)
{
    if (address.size() <= kShortLimit)
        return address;
    // For a 42-character address the first 6 characters include "0x", as in "0xAbCd…9876".
    return address.left(kShortHead) + QStringLiteral("…") + address.right(kShortTail);
}

} // namespace talvo::linking
