#pragma once
// The Unicode CLDR plural categories of the client's languages. English: "one" for the integer 1
// (no visible fraction); Hungarian: "one" for n = 1. Everything else is "other".

#include <QString>

namespace talvo::i18n {

enum class PluralCategory { One, Other };

PluralCategory pluralCategory(const QString& locale, double n);

// The key ending of a category: "#one" or "#other".
QString pluralSuffix(PluralCategory category);

} // namespace talvo::i18n
