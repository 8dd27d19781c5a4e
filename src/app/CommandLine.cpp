#include "app/CommandLine.h"

#include <QFileInfo>

namespace kavlo::app {

namespace {

QString absolute(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments, const QString& envDb)
{
    CommandLine result;
    QString fromOption;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            result.help = true;
        } else if (arg == QLatin1String("--db")) {
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                result.error = QStringLiteral("--db needs the path of the database file");
                return result;
            }
            fromOption = arguments[++i];
        } else if (arg.startsWith(QLatin1String("--db="))) {
            fromOption = arg.mid(5);
            if (fromOption.isEmpty()) {
                result.error = QStringLiteral("--db needs the path of the database file");
                return result;
            }
        }
    }
    if (!fromOption.isEmpty())
        result.databasePath = absolute(fromOption);
    else if (!envDb.isEmpty())
        result.databasePath = absolute(envDb);
    return result;
}

QString CommandLineUsage()
{
    return QStringLiteral(
        "usage: kavlo [--db PATH]\n"
        "\n"
        "Kavlo, the counter program for prepaid laundry cards.\n"
        "\n"
        "  --db PATH   the database file to open (it is never created);\n"
        "              without it, the file named by KAVLO_DB, and without\n"
        "              that, loader.db beside the kavlo executable\n"
        "  --help      show this text\n"
        "\n"
        "Daily backups go to the folder backups beside the database file.\n");
}

} // namespace kavlo::app
