// Runs the administration console suites in one executable.

#include <QApplication>

int runAdminRulesTests(int argc, char** argv);
int runAdminPageTests(int argc, char** argv);
int runAdminMarketRulesTests(int argc, char** argv);
int runAdminMarketPageTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failures = runAdminRulesTests(argc, argv);
    failures += runAdminPageTests(argc, argv);
    failures += runAdminMarketRulesTests(argc, argv);
    failures += runAdminMarketPageTests(argc, argv);
    return failures;
}
