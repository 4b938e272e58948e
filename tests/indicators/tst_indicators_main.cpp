// Runs the indicator model's test classes in one executable.

#include "tst_catalog.h"
#include "tst_coderules.h"
#include "tst_forward.h"
#include "tst_forwardlines.h"
#include "tst_panes.h"
#include "tst_servicecatalog.h"

#include <QCoreApplication>
#include <QTest>

// Each test object lives in its own block and is destroyed before the next one is built. qExec
// returns that class's failed-test count, and the exit code is 1 if any class failed.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int failures = 0;
    {
        CodeRulesTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        PanesTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        ForwardTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        ForwardLinesTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        CatalogTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        ServiceCatalogTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
