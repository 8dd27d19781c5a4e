#include "app/MainFrm.h"
#include "ui/Fonts.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    kavlo::ui::RegisterFonts();

    kavlo::app::TfrmMain frmMain;
    if (const QScreen* screen = frmMain.screen()) {
        QRect frame = frmMain.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        frmMain.move(frame.topLeft());
    }
    frmMain.show();
    return application.exec();
}
