// Runs the heatmap test classes in one executable.

#include "HeatScene.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    int failures = 0;
    failures += runMergingTest(argc, argv);
    failures += runRampTest(argc, argv);
    failures += runPainterTest(argc, argv);
    return failures == 0 ? 0 : 1;
}
