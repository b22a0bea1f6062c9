// One executable for the Smith chart area: the chart itself, then its view.
#include <QApplication>

int RunSmithChartTests(int argc, char** argv);
int RunSmithViewTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int chart = RunSmithChartTests(argc, argv);
    const int view = RunSmithViewTests(argc, argv);
    return chart != 0 || view != 0 ? 1 : 0;
}
