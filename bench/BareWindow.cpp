// The yardstick of the start-up benchmark: a bare Qt Widgets window (a main
// window with a plain child widget), built like the kavlo executable.
#include <QApplication>
#include <QMainWindow>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QWidget(&window));
    window.resize(800, 600);
    window.show();
    return application.exec();
}
