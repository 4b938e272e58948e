// Runs the developer page suites in one executable.

#include <QApplication>

int runDeveloperRulesTests(int argc, char** argv);
int runDeveloperFilesTests(int argc, char** argv);
int runDeveloperPageTests(int argc, char** argv);

int main(int argc, char** argv)
{
    // QApplication rather than QCoreApplication because the page suite builds widgets; failures
    // from all three suites are summed.
    QApplication app(argc, argv);
    int failures = runDeveloperRulesTests(argc, argv);
    failures += runDeveloperFilesTests(argc, argv);
    failures += runDeveloperPageTests(argc, argv);
    return failures;
}
