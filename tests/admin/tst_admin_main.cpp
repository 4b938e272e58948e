// Runs the administration console suites in one executable.

#include <QApplication>

// Runs every admin console test suite in one process under a single QApplication. It returns the
// sum of their qExec results, so one failing suite makes the exit status non-zero.
int runAdminRulesTests(int argc, char** argv);
int runAdminPageTests(int argc, char** argv);
int runAdminIndicatorRulesTests(int argc, char** argv);
int runAdminIndicatorPageTests(int argc, char** argv);
int runUsersRulesTests(int argc, char** argv);
int runUsersPageTests(int argc, char** argv);
int runAdminMarketRulesTests(int argc, char** argv);
int runAdminMarketPageTests(int argc, char** argv);

int main(int argc, char** argv)
{
    // The widget suites need a QApplication, and it must be created once, before any of them run.
    QApplication app(argc, argv);
    int failures = runAdminRulesTests(argc, argv);
    failures += runAdminPageTests(argc, argv);
    failures += runAdminIndicatorRulesTests(argc, argv);
    failures += runAdminIndicatorPageTests(argc, argv);
    failures += runUsersRulesTests(argc, argv);
    failures += runUsersPageTests(argc, argv);
    failures += runAdminMarketRulesTests(argc, argv);
    failures += runAdminMarketPageTests(argc, argv);
    return failures;
}
