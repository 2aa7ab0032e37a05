/*
 * Builds and starts one external program entry. The entry's command is split into words once at
 * construction. Expanded puts the order file's path into every word holding the placeholder, and
 * Program and Arguments take the first word and the rest from it. SetOrderFile must come before
 * Start for the path to appear.
 */
#include "ExternalProgramRun.h"

#include <QDir>
#include <QTemporaryFile>

#include "ExternalProgramList.h"
#include "FixedText.h"
#include "Process.h"
#include "TraceLog.h"
#include "WinAppBase.h"

CExternalProgramRun::CExternalProgramRun(const ExternalProgram& entry)
    : m_words(CWinAppBase::SplitCommandLine(GetFixedText(entry.Command))), m_workingFolder(GetFixedText(entry.Path))
{
}

bool CExternalProgramRun::NeedsOrderFile() const
{
    for (const QString& word : m_words)
        if (word.contains(kOrderFilePlaceholder))
            return true;
    return false;
}

QStringList CExternalProgramRun::Expanded() const
{
    QStringList words = m_words;
    // The path replaces the placeholder inside its word, so "--file=%1%" stays one argument;
    // before SetOrderFile the placeholder becomes empty.
    for (QString& word : words)
        word.replace(kOrderFilePlaceholder, m_orderFile);
    return words;
}

QString CExternalProgramRun::Program() const
{
    const QStringList words = Expanded();
    return words.isEmpty() ? QString() : words.front();
}

QStringList CExternalProgramRun::Arguments() const
{
    return Expanded().mid(1);
}

bool CExternalProgramRun::Start() const
{
    const QString program = Program();
    // An empty command starts nothing and reports failure.
    if (program.isEmpty())
        return false;
    QString error;
    if (!StartDetachedProcess(program, Arguments(), m_workingFolder, nullptr, &error)) {
        OSR_ERROR("CExternalProgramRun::Start '%s': %s", ToCp1252(program).c_str(), ToCp1252(error).c_str());
        return false;
    }
    return true;
}

QString CExternalProgramRun::CreateTempOrderFile()
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/OSR_XXXXXX.xml"));
    // Kept after the QTemporaryFile object is gone; removing the file is the caller's task.
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    // QTemporaryFile makes the file for its owner only (0600).
    return file.fileName();
}
