// Runs the chart top bar's test classes in one executable.

#include <QApplication>

int runMatchPriceTests(int argc, char** argv);
int runPickerTests(int argc, char** argv);
int runTabsTests(int argc, char** argv);
int runLookTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    failures += runMatchPriceTests(argc, argv);
    failures += runPickerTests(argc, argv);
    failures += runTabsTests(argc, argv);
    failures += runLookTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
