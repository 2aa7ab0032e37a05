#include "Process.h"

#include "UserInputDrop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <algorithm>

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

namespace {

// A program this one does not end: its process object deletes itself once the program has
// ended or could not start, and ending this program leaves the program running (a QProcess
// that is destroyed kills its program).
QProcess* NewUnownedProcess()
{
    auto* process = new QProcess;
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return process;
}

} // namespace

ProcessOutcome HandOverToProgram(const QString& program, const QStringList& arguments, int waitMs,
                                 std::function<void(int exitCode)> onLateFailure)
{
    ProcessOutcome outcome;
    QProcess* process = NewUnownedProcess();
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop loop;
    QObject::connect(process, &QProcess::finished, &loop, [&](int exitCode, QProcess::ExitStatus status) {
        outcome.finished = true;
        outcome.exitCode = status == QProcess::NormalExit ? exitCode : -1;
        loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    const CUserInputDrop drop;
    deadline.start(std::max(waitMs, 0));
    process->start();
    // Only the start itself (fork and exec) is waited for without the event loop.
    outcome.started = process->waitForStarted(-1);
    if (!outcome.started)
        return outcome; // the process object goes with the start failure it reported
    if (!outcome.finished)
        loop.exec();
    if (!outcome.finished && onLateFailure)
        QObject::connect(process, &QProcess::finished, process,
                         [onLateFailure](int exitCode, QProcess::ExitStatus status) {
                             if (status != QProcess::NormalExit || exitCode != 0)
                                 onLateFailure(status == QProcess::NormalExit ? exitCode : -1);
                         });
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
    // Ending the program must not kill an opener that still runs (some wait for the browser
    // they started).
    QProcess* opener = NewUnownedProcess();
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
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
