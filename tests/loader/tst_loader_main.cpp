// Runs the loading scheduler suites in one executable.

#include <QCoreApplication>
#include <QTest>

// Entry points of the suites in the other test files. Each one returns its count of failed tests.
int runRetryQueueTests(int argc, char** argv);
int runIndicatorFetchTests(int argc, char** argv);
int runChartLoaderTests(int argc, char** argv);
int runHeatmapLoaderTests(int argc, char** argv);
int runArchiveLoadingTests(int argc, char** argv);
int runCoverageWatcherTests(int argc, char** argv);
int runStoreMergeTests(int argc, char** argv);
int runForwardMergeTests(int argc, char** argv);
int runLoaderServiceTests(int argc, char** argv);

int main(int argc, char** argv)
{
    // One application object is created before any suite runs and is shared by all of them.
    QCoreApplication app(argc, argv);
    // Every suite runs even if an earlier one failed. The exit code is the total number of
    // failures.
    int failures = runRetryQueueTests(argc, argv);
    failures += runIndicatorFetchTests(argc, argv);
    failures += runChartLoaderTests(argc, argv);
    failures += runHeatmapLoaderTests(argc, argv);
    failures += runArchiveLoadingTests(argc, argv);
    failures += runCoverageWatcherTests(argc, argv);
    failures += runStoreMergeTests(argc, argv);
    failures += runForwardMergeTests(argc, argv);
    failures += runLoaderServiceTests(argc, argv);
    return failures;
}
