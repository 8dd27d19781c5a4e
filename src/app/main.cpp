#include "app/MainFrm.h"
#include "ui/Fonts.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    kavlo::ui::RegisterFonts();

    kavlo::app::TfrmMain frmMain; // centred on the screen by its layout
    frmMain.show();
    return application.exec();
}
