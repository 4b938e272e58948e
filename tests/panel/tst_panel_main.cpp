// Runs the indicator panel's test classes in one executable.

#include <QApplication>

int runPanelTest(int argc, char** argv);
int runKeyboardTest(int argc, char** argv);
int runLinkTest(int argc, char** argv);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    failures += runPanelTest(argc, argv);
    failures += runKeyboardTest(argc, argv);
    failures += runLinkTest(argc, argv);
    return failures == 0 ? 0 : 1;
}
