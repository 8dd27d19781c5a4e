#pragma once

#include "ui/MainForm.h"

#include <QMainWindow>
#include <QTest>

namespace kavlo::test {

// The main window as setupUi builds it, without any start-up wiring: the
// layout state.
struct FormWindow {
    QMainWindow window;
    ui::MainForm form;

    FormWindow() { form.setupUi(&window); }

    // Shows the window and waits until it is on the screen, with the keyboard.
    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window, 2000);
    }
};

} // namespace kavlo::test
