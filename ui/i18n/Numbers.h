#pragma once
// Numbers as the client shows them: fixed decimals, signed percentages, money from cents and
// numbers in the current locale's style. A missing or non-finite value reads "—".

#include <QString>

#include <optional>

namespace talvo::i18n {

// English grouping with "," and "." as the decimal mark, always exactly `decimals` decimals (0-20).
QString fixedDecimals(std::optional<double> value, int decimals = 2);

// "+" or "−" (U+2212), the absolute value with two decimals, then "%": "+1.25%", "−0.40%".
QString signedPercent(std::optional<double> value);

// The English currency format of cents / 100: no decimals for whole units, else two
// ("$12", "$1,234.50", "€3", "CHF 9.99"). `currency` is an ISO 4217 code.
QString moneyFromCents(qint64 cents, const QString& currency = QStringLiteral("USD"));

// A number in a locale's style with `decimals` decimals: English as fixedDecimals(); Hungarian with
// groups of three only from five integer digits ("1234", "12 345,50"), "," as the decimal mark and
// no-break blanks (U+00A0) between groups.
QString localNumber(double value, int decimals, const QString& locale);
// localNumber() in the current locale.
QString localNumber(double value, int decimals = 0);

// Decimals without grouping: English plain digits ("12345.50"); Hungarian as localNumber().
QString localDecimals(double value, int decimals, const QString& locale);
QString localDecimals(double value, int decimals = 0);

} // namespace talvo::i18n
