/*
 * Decides what the window says when the database cannot take sales. After a failed open it asks
 * the store why, falling back to the open's own message. After a successful open it checks first
 * that the file is a kavlo database, then that it is writable; only the unwritable case sets
 * backUp. An empty verdict means no problem was found.
 */
#include "app/DatabaseCheck.h"

#include "core/Prompts.h"
#include "store/Connection.h"
#include "store/DatabaseFile.h"

namespace kavlo::app {

namespace {

QString statusLine(const store::FileProblem& problem)
{
    QString what = QString::fromStdString(problem.what);
    // Lower-cases the first letter so the reason continues the sentence after the colon.
    if (!what.isEmpty())
        what[0] = what[0].toLower();
    return QStringLiteral("No sale can be recorded: %1").arg(what);
}

DatabaseVerdict refused(const QString& firstLine, const store::FileProblem& problem, bool backUp)
{
    return {firstLine + u'\n' + QString::fromStdString(problem.text()), statusLine(problem), backUp};
}

} // namespace

DatabaseVerdict AfterFailedOpen(const QString& path, const QString& message)
{
    const store::FileProblem problem = store::WhyNotOpened(path.toStdString());
    // A problem that tests false means the store found nothing to report, so the open's message
    // stands alone.
    if (!problem)
        return {ErrorBoxText(message), QStringLiteral("No sale can be recorded: %1").arg(message), false};
    return refused(ErrorBoxText(message), problem, false);
}

DatabaseVerdict AfterOpen(store::Connection& connection)
{
    const std::string path = connection.database().toStdString();
    const QString firstLine = QStringLiteral("No sale can be recorded.");
    if (const store::FileProblem problem = store::NotAKavloDatabase(connection.handle(), path))
        return refused(firstLine, problem, false);
    if (const store::FileProblem problem = store::WhyNotWritable(connection.handle(), path))
        return refused(firstLine, problem, true);
    return {};
}

} // namespace kavlo::app
