// One executable for the Smith chart area: the chart itself, on a widget, its view, then sweeps of any length.
#include <QApplication>

int RunSmithChartTests(int argc, char** argv);
int RunSmithWidgetTests(int argc, char** argv);
int RunSmithViewTests(int argc, char** argv);
int RunSmithPointsTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int chart = RunSmithChartTests(argc, argv);
    const int widget = RunSmithWidgetTests(argc, argv);
    const int view = RunSmithViewTests(argc, argv);
    const int points = RunSmithPointsTests(argc, argv);
    return chart != 0 || widget != 0 || view != 0 || points != 0 ? 1 : 0;
}
