// Runs the loading scheduler suites in one executable.

#include <QCoreApplication>
#include <QTest>

int runRetryQueueTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int failures = runRetryQueueTests(argc, argv);
    return failures;
}
