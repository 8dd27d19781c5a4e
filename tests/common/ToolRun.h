#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace kavlo::test {

// One run of a command-line tool of the project: its exit status (-1 when
// it did not end normally in time) and what it wrote.
struct ToolRun {
    int exitCode;
    QString out;
    QString err;
};

inline ToolRun RunTool(const QString& program, const QStringList& args, int timeoutMs = 60000)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit)
        return {-1, {}, QStringLiteral("did not finish")};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace kavlo::test
