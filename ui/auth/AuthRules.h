#pragma once
// The rules of the sign-in screens that need no screen: the token in a page address, the e-mail
// check, the manual authenticator key, the recovery codes file and the error texts.

#include "ui/frame/Location.h"
#include "ui/net/ApiError.h"

#include <QString>
#include <QStringList>

namespace talvo::auth {

// A link token found in a page address, and the address without it.
struct AddressToken final {
    QString token;      // trimmed; empty when the address has none
    bool found = false; // the address carried `token` in the fragment or the query
    bool fromQuery = false;
    frame::Location cleaned; // the same path, every other member kept, `token` removed
};
// The fragment's `token` is preferred; the query's is the older form, still accepted.
AddressToken takeAddressToken(const frame::Location& location);
// The member `name` of the query, else of the fragment (read as a query string).
QString addressMember(const frame::Location& location, const QString& name);

bool isEmailAddress(const QString& trimmedEmail);

// The `secret` of an otpauth URI (member name in any case), percent-decoded; empty without one.
QString manualKeyOf(const QString& otpauthUri);
// Groups of four characters separated by single blanks.
QString groupedKey(const QString& key);

inline const QString kRecoveryCodesFileName = QStringLiteral("talvo-recovery-codes.txt");
// The text of the recovery codes file in the current locale.
QString recoveryCodesFileText(const QStringList& codes);

// The sentence under a rejected authenticator code.
QString codeErrorText(const net::RequestError& error);

// Heading and text of the link error view.
struct LinkErrorTexts final {
    QString headingKey;
    QString text;
};
LinkErrorTexts linkErrorTexts(const net::RequestError& error);
// The error of a link page opened without a token.
net::RequestError missingTokenError();

} // namespace talvo::auth
