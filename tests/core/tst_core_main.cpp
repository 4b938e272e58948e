// Runs the core services' suites in one executable.

#include <QCoreApplication>

// Each is defined in its suite's own file and returns that suite's failure count.
int runCoreTests(int argc, char** argv);
int runAsyncStepsTests(int argc, char** argv);
int runAtomicFileTests(int argc, char** argv);
int runPrivateSecretsTests(int argc, char** argv);

int main(int argc, char** argv)
{
    // One application object serves every suite; the exit code is the sum of failed tests, 0 when
    // all pass.
    QCoreApplication app(argc, argv);
    int failures = runCoreTests(argc, argv);
    failures += runAsyncStepsTests(argc, argv);
    failures += runAtomicFileTests(argc, argv);
    failures += runPrivateSecretsTests(argc, argv);
    return failures;
}
