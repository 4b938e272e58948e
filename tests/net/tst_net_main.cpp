// Runs the request pipeline's suites in one executable.

#include <QCoreApplication>
#include <QTest>

// Each runner below is called once from main with the same argc and argv.
int runPipelineTests(int argc, char** argv);
int runTokenRenewalTests(int argc, char** argv);
int runErrorTextTests(int argc, char** argv);
int runSessionTests(int argc, char** argv);
int runPauseWaitTests(int argc, char** argv);
int runRequestLogTests(int argc, char** argv);
int runCredentialsTests(int argc, char** argv);

int main(int argc, char** argv)
{
    // The single QCoreApplication stays alive for the whole run and is shared by every suite's
    // qExec call.
    QCoreApplication app(argc, argv);
    int failures = runPipelineTests(argc, argv);
    failures += runTokenRenewalTests(argc, argv);
    failures += runErrorTextTests(argc, argv);
    failures += runSessionTests(argc, argv);
    failures += runPauseWaitTests(argc, argv);
    failures += runRequestLogTests(argc, argv);
    failures += runCredentialsTests(argc, argv);
    // The exit code is the sum of every runner's result, so it is non-zero whenever any suite
    // reports failures.
    return failures;
}
