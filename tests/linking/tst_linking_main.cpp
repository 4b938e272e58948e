// Runs the Telegram and wallet-token linking suites in one executable.

#include <QApplication>

int runLinkingRulesTests(int argc, char** argv);
int runTelegramTabTests(int argc, char** argv);
int runVesperCardTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failures = runLinkingRulesTests(argc, argv);
    failures += runTelegramTabTests(argc, argv);
    failures += runVesperCardTests(argc, argv);
    return failures;
}
