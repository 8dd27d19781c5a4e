// The yardstick of the start-up benchmark: a bare Qt Widgets window (a main
// window with a plain child widget), built like the kavlo executable. With
// --text the child is a label with one line of text, so the program also
// sets up the fonts, as any window that shows text must.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const bool withText = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    QMainWindow window;
    if (withText)
        window.setCentralWidget(new QLabel(QStringLiteral("Kavlo"), &window));
    else
        window.setCentralWidget(new QWidget(&window));
    window.resize(800, 600);
    window.show();
    return application.exec();
}
