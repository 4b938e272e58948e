// Runs the chart page's test classes in one executable.

#include <QApplication>

int runChartDriverTests(int argc, char** argv);
int runClosuresTests(int argc, char** argv);
int runFocusTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    failures += runChartDriverTests(argc, argv);
    failures += runClosuresTests(argc, argv);
    failures += runFocusTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
