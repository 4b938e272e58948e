// Runs the frame's suites in one executable.

#include <QApplication>
#include <QTest>

// Runs the route, build stamp and app frame suites under one QApplication and returns the sum of
// their qExec results, so any failing suite gives a nonzero exit.
int runRouteTests(int argc, char** argv);
int runBuildStampTests(int argc, char** argv);
int runAppFrameTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failures = runRouteTests(argc, argv);
    failures += runBuildStampTests(argc, argv);
    failures += runAppFrameTests(argc, argv);
    return failures;
}
