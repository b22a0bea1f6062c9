#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velquor");
    QMainWindow w;
    w.setWindowTitle("Velquor");
    w.setGeometry(86, 103, 1235, 611);
    w.show();
    return app.exec();
}
