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

// Runs a program and waits for it to end however long that takes, with the event loop running
// meanwhile: windows keep painting but take no input. Its output goes where this program's
// goes (output stays empty); exitCode is -1 when it ended by a signal.
ProcessOutcome RunProcessWhilePainting(const QString& program, const QStringList& arguments);

// Opens a document or address with the desktop's handler (xdg-open).
bool OpenWithDesktop(const QString& target);
// The same without waiting; onFailure runs later on the event loop when the desktop has
// no handler for it (the opener cannot be started or ends with an error), and only while
// context still lives (none: always).
void OpenWithDesktop(const QString& target, const QObject* context, std::function<void()> onFailure);
// Tests: another program in place of xdg-open (empty: xdg-open again).
void OverrideDesktopOpenerForTesting(const QString& program);
