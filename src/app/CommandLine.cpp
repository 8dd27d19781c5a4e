/*
 * Reads kavlo's arguments into a CommandLine in one pass: the help and version flags, the database
 * path from --db or --db=, and the toolkit's own options, which are skipped together with their
 * values. Anything else stops the pass with an error message. After the pass, the path from the
 * option, or else from envDb, is made absolute against the working directory.
 */
#include "app/CommandLine.h"

#include <QFileInfo>

#include <array>

namespace kavlo::app {

namespace {

QString absolute(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

struct ToolkitOption {
    const char* name; // with one dash; Qt also takes it with two
    bool takesValue;
};

// The options QApplication reads itself (on X11), which it takes out of the
// arguments before the program sees them.
constexpr std::array ToolkitOptions{
    ToolkitOption{"-platform", true},   ToolkitOption{"-platformpluginpath", true},
    ToolkitOption{"-platformtheme", true}, ToolkitOption{"-plugin", true},
    ToolkitOption{"-qwindowgeometry", true}, ToolkitOption{"-qwindowicon", true},
    ToolkitOption{"-qwindowtitle", true}, ToolkitOption{"-session", true},
    ToolkitOption{"-display", true},    ToolkitOption{"-geometry", true},
    ToolkitOption{"-name", true},       ToolkitOption{"-visual", true},
    ToolkitOption{"-style", true},      ToolkitOption{"-stylesheet", true},
    ToolkitOption{"-reverse", false},   ToolkitOption{"-widgetcount", false},
    ToolkitOption{"-sync", false},      ToolkitOption{"-nograb", false},
    ToolkitOption{"-dograb", false},
};

// The toolkit's option that arg is, with "=VALUE" or without; null for any
// other argument.
const ToolkitOption* toolkitOption(const QString& arg, bool& valueAttached)
{
    // A two-dash form is reduced to one dash, so --style=x is matched as -style=x.
    QString name = arg.startsWith(QLatin1String("--")) ? arg.mid(1) : arg;
    valueAttached = false;
    // equals > 0 keeps a leading '=' from giving an empty name; -style=fusion becomes -style with
    // valueAttached set.
    if (const qsizetype equals = name.indexOf(u'='); equals > 0) {
        name.truncate(equals);
        valueAttached = true;
    }
    // A flag given a value, such as -sync=1, is not taken as the toolkit's and ends as an unknown
    // option.
    for (const ToolkitOption& option : ToolkitOptions) {
        if (name == QLatin1String(option.name))
            return valueAttached && !option.takesValue ? nullptr : &option;
    }
    // The -platform entry is returned only so the caller counts this as a toolkit option;
    // valueAttached is true here, so no further argument is skipped.
    if (arg.startsWith(QLatin1String("-qmljsdebugger=")))
        return &ToolkitOptions[0]; // takes its value attached only
    return nullptr;
}

const QString NeedsPath = QStringLiteral("--db needs the path of the database file");

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments, const QString& envDb)
{
    CommandLine result;
    QString fromOption;
    // Index 0 is the program name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        bool valueAttached = false;
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            result.help = true;
        } else if (arg == QLatin1String("--version")) {
            result.version = true;
        } else if (arg == QLatin1String("--db")) {
            // --db as the last argument, or followed by an empty one, ends parsing at once with
            // this error.
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                result.error = NeedsPath;
                return result;
            }
            // A later --db replaces an earlier one; only the last path is kept.
            fromOption = arguments[++i];
        } else if (arg.startsWith(QLatin1String("--db="))) {
            fromOption = arg.mid(5);
            if (fromOption.isEmpty()) {
                result.error = NeedsPath;
                return result;
            }
        } else if (const ToolkitOption* option = toolkitOption(arg, valueAttached)) {
            // If a value-taking option is the last argument, i passes the end and the loop simply
            // stops.
            if (option->takesValue && !valueAttached)
                ++i; // its value, whatever it looks like
        } else {
            // The first bad argument ends parsing; help or version flags set before it stay set
            // alongside the error.
            result.error = arg.startsWith(u'-') ? QStringLiteral("unknown option '%1'").arg(arg)
                                                : QStringLiteral("unexpected argument '%1'").arg(arg);
            return result;
        }
    }
    // With neither source set, databasePath stays empty.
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
        "  --version   show the version\n"
        "\n"
        "KAVLO_EXTRA_PORTS adds colon-separated device paths (such as the\n"
        "simulated reader's) to the port list. Daily backups go to the\n"
        "folder backups beside the database file.\n");
}

} // namespace kavlo::app
