// Runs the account page suites in one executable.

#include <QApplication>

// Each runner runs one suite with QTest and returns its count of failed tests.
int runAccountRulesTests(int argc, char** argv);
int runAccountProfileTests(int argc, char** argv);
int runAccountSecurityTests(int argc, char** argv);
int runAccountSettingsTests(int argc, char** argv);
int runAccountSubscriptionTests(int argc, char** argv);
int runPricingPageTests(int argc, char** argv);

int main(int argc, char** argv)
{
    // One application object serves every suite, and it must exist before any widget is made.
    QApplication app(argc, argv);
    int failures = runAccountRulesTests(argc, argv);
    failures += runAccountProfileTests(argc, argv);
    failures += runAccountSecurityTests(argc, argv);
    failures += runAccountSettingsTests(argc, argv);
    failures += runAccountSubscriptionTests(argc, argv);
    failures += runPricingPageTests(argc, argv);
    // The summed failures become the exit code, zero only when every suite passed.
    return failures;
}
