#include "Process.h"

#include <QProcess>

bool StartDetachedProcess(const QString& program, const QStringList& arguments,
                          const QString& workingFolder, qint64* processId, QString* error)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    const bool started = process.startDetached(processId);
    if (!started && error)
        *error = process.errorString();
    return started;
}

ProcessOutcome RunProcess(const QString& program, const QStringList& arguments, int timeoutMs,
                          const QString& workingFolder)
{
    ProcessOutcome outcome;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    outcome.started = process.waitForStarted(timeoutMs);
    if (!outcome.started)
        return outcome;
    outcome.finished = process.waitForFinished(timeoutMs);
    if (!outcome.finished) {
        process.kill();
        process.waitForFinished(1000);
    }
    outcome.output = process.readAll();
    if (outcome.finished)
        outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return outcome;
}

bool OpenWithDesktop(const QString& target)
{
    return StartDetachedProcess(QStringLiteral("xdg-open"), {target});
}
