#include "app/CommandLine.h"
#include "app/MainFrm.h"
#include "ui/Fonts.h"
#include "ui/WindowStyle.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    // Read before the application object exists, so --help needs no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const kavlo::app::CommandLine command =
        kavlo::app::ParseCommandLine(arguments, qEnvironmentVariable("KAVLO_DB"));
    if (!command.error.isEmpty() || command.help) {
        const QByteArray usage = kavlo::app::CommandLineUsage().toLocal8Bit();
        if (command.help) {
            std::fputs(usage.constData(), stdout);
            return 0;
        }
        std::fprintf(stderr, "kavlo: %s\n%s", command.error.toLocal8Bit().constData(), usage.constData());
        return 2;
    }

    QApplication application(argc, argv);
    QApplication::setStyle(new kavlo::ui::WindowStyle); // owned by the application
    kavlo::ui::RegisterFonts();

    kavlo::app::TfrmMain::Options options;
    options.databasePath = command.databasePath;
    kavlo::app::TfrmMain frmMain(options); // centred on the screen by its layout
    frmMain.show();
    return application.exec();
}
