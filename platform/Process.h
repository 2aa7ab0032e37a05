#pragma once
// Processes are started with an argument list, never through a shell.

#include <QString>
#include <QStringList>
#include <functional>

class QObject;

// Starts a program that runs on by itself; false when it could not be started.
bool StartDetachedProcess(const QString& program, const QStringList& arguments, const QString& workingFolder = {},
                          qint64* processId = nullptr, QString* error = nullptr);

struct ProcessOutcome
{
    bool started = false;
    bool finished = false; // false: it did not end within the time given and was killed
    int exitCode = -1;
    QByteArray output; // standard output and standard error together
};

// Runs a program and waits at most timeoutMs for it to end.
ProcessOutcome RunProcess(const QString& program, const QStringList& arguments, int timeoutMs,
                          const QString& workingFolder = {});

// Hands something to a program that may stay running (a mail program whose window is open,
// or a desktop opener that waits for it): waits until the program ends or waitMs have passed,
// with the event loop running meanwhile. The windows keep painting; what the user clicks or
// types meanwhile is dropped, never carried out afterwards. A program that ended gives its
// exit status (finished, exitCode -1 when it ended by a signal); one still running is left to
// run on by itself (finished false) and is not ended with this program; when it later ends
// with a failure, onLateFailure gets its exitCode (as long as this program's event loop runs).
// Its output goes where this program's goes (output stays empty).
ProcessOutcome HandOverToProgram(const QString& program, const QStringList& arguments, int waitMs,
                                 std::function<void(int exitCode)> onLateFailure = {});

// Opens a document or address with the desktop's handler (xdg-open).
bool OpenWithDesktop(const QString& target);
// The same without waiting; onFailure runs later on the event loop when the desktop has
// no handler for it (the opener cannot be started or ends with an error), and only while
// context still lives (none: always).
void OpenWithDesktop(const QString& target, const QObject* context, std::function<void()> onFailure);
// Tests: another program in place of xdg-open (empty: xdg-open again).
void OverrideDesktopOpenerForTesting(const QString& program);
