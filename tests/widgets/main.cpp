// Runs the widget suites in one executable.

#include <QApplication>

int runThemeTests(int argc, char** argv);
int runCodeInputTests(int argc, char** argv);
int runControlTests(int argc, char** argv);
int runStateBoxTests(int argc, char** argv);
int runPageStateTests(int argc, char** argv);
int runStyleEngineTests(int argc, char** argv);

int main(int argc, char** argv)
{
    // One QApplication serves every suite, and each runner gets the same arguments in turn.
    QApplication app(argc, argv);
    int failures = runThemeTests(argc, argv);
    failures += runCodeInputTests(argc, argv);
    failures += runControlTests(argc, argv);
    failures += runStateBoxTests(argc, argv);
    failures += runPageStateTests(argc, argv);
    failures += runStyleEngineTests(argc, argv);
    // The exit code is the sum of the runners' results, whereas the view tests map any failure to
    // 1.
    return failures;
}
