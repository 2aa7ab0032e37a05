#include "Process.h"

#include <QEventLoop>
#include <QProcess>

bool StartDetachedProcess(const QString& program, const QStringList& arguments, const QString& workingFolder,
                          qint64* processId, QString* error)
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

ProcessOutcome RunProcessWhilePainting(const QString& program, const QStringList& arguments)
{
    ProcessOutcome outcome;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    process.start();
    outcome.started = process.waitForStarted(-1);
    if (!outcome.started)
        return outcome;
    if (process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    outcome.finished = true;
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return outcome;
}

namespace {
QString g_desktopOpener;

QString DesktopOpener()
{
    return g_desktopOpener.isEmpty() ? QStringLiteral("xdg-open") : g_desktopOpener;
}
} // namespace

bool OpenWithDesktop(const QString& target)
{
    return StartDetachedProcess(DesktopOpener(), {target});
}

void OpenWithDesktop(const QString& target, const QObject* context, std::function<void()> onFailure)
{
    // Without a parent: ending the program must not kill an opener that still runs (some
    // wait for the browser they started).
    auto* opener = new QProcess;
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            opener->deleteLater();
    });
    QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
    // The opener may end after the one who asked is gone; then nobody is told.
    const QObject* receiver = context ? context : opener;
    QObject::connect(opener, &QProcess::errorOccurred, receiver, [onFailure](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onFailure();
    });
    QObject::connect(opener, &QProcess::finished, receiver, [onFailure](int exitCode, QProcess::ExitStatus status) {
        if (exitCode != 0 || status != QProcess::NormalExit)
            onFailure();
    });
    opener->start(DesktopOpener(), {target});
}

void OverrideDesktopOpenerForTesting(const QString& program)
{
    g_desktopOpener = program;
}
