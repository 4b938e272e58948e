// Runs the market integration test classes in one executable.

#include "tst_market_end_to_end.h"
#include "tst_market_generator.h"

#include <QCoreApplication>
#include <QTest>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int failures = 0;
    MarketGeneratorTest generator;
    failures += QTest::qExec(&generator, argc, argv);
    MarketEndToEndTest endToEnd;
    failures += QTest::qExec(&endToEnd, argc, argv);
    return failures == 0 ? 0 : 1;
}
