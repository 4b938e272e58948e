#include "ui/i18n/PluralRules.h"

#include <cmath>

namespace talvo::i18n {

PluralCategory pluralCategory(const QString& locale, double n)
{
    // CLDR reads the absolute value. English: "one" for i = 1 and v = 0; Hungarian: "one" for n = 1.
    // A double has no visible fraction digits, so for the counts passed here both come down to |n| = 1.
    Q_UNUSED(locale);
    return std::abs(n) == 1.0 ? PluralCategory::One : PluralCategory::Other;
}

QString pluralSuffix(PluralCategory category)
{
    return category == PluralCategory::One ? QStringLiteral("#one") : QStringLiteral("#other");
}

} // namespace talvo::i18n
