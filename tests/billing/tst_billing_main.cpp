// Runs the billing suites in one executable.

#include "ui/i18n/Localisation.h"

#include <QApplication>

int runPricingRulesTests(int argc, char** argv);
int runCheckoutReturnTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Fixes English so every expected text compares against one locale.
    talvo::i18n::setLocale(QStringLiteral("en"));
    int failures = runPricingRulesTests(argc, argv);
    failures += runCheckoutReturnTests(argc, argv);
    // Sum of both suites' failure counts; zero when all pass.
    return failures;
}
