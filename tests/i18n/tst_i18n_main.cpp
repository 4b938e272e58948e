// Runs the localisation test classes in one executable.

#include "tst_catalog.h"
#include "tst_formatting.h"
#include "tst_locale.h"

#include <QCoreApplication>
#include <QTest>

int main(int argc, char** argv)
{
    // The application object has to exist before qExec runs, and every test class gets the same
    // command-line arguments.
    QCoreApplication app(argc, argv);
    int failures = 0;
    CatalogTest catalog;
    failures += QTest::qExec(&catalog, argc, argv);
    LocaleTest locale;
    failures += QTest::qExec(&locale, argc, argv);
    FormattingTest formatting;
    failures += QTest::qExec(&formatting, argc, argv);
    // Each qExec returns its own class's failure count. The sum only chooses between exit code 0
    // and 1, so 2 + 0 + 1 failures exit with 1.
    return failures == 0 ? 0 : 1;
}
