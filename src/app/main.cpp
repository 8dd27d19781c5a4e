#include "app/CommandLine.h"
#include "app/MainFrm.h"
#include "core/ProgramOptions.h"
#include "ui/Fonts.h"
#include "ui/WindowStyle.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    // Read before the application object exists, so --help and --version
    // need no display and bad usage never opens a window.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const kavlo::app::CommandLine command =
        kavlo::app::ParseCommandLine(arguments, qEnvironmentVariable("KAVLO_DB"));
    const QByteArray usage = kavlo::app::CommandLineUsage().toLocal8Bit();
    if (!command.error.isEmpty())
        return kavlo::UsageError("kavlo", command.error.toStdString(), usage.constData());
    if (command.help || command.version) {
        return kavlo::AnswerStandardOption(
            command.help ? kavlo::StandardOption::Help : kavlo::StandardOption::Version, "kavlo", usage.constData());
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
