// Runs the sign-in suites in one executable.

#include <QApplication>

int runLinkRulesTests(int argc, char** argv);
int runNativeServicesTests(int argc, char** argv);
int runLinkFlowTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Each suite runs in turn under this one QApplication, and every suite's result is added up,
    // so the run returns zero only when all three pass.
    int failures = runLinkRulesTests(argc, argv);
    failures += runNativeServicesTests(argc, argv);
    failures += runLinkFlowTests(argc, argv);
    return failures;
}
