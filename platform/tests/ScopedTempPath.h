#pragma once
// Runs a test with a temporary folder of its own (the TMPDIR variable, which QDir::tempPath
// reads on every call), so that what the code leaves there stays with the test.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

class CScopedTempPath
{
public:
    explicit CScopedTempPath(const QString& folder)
        : m_hadFolder(qEnvironmentVariableIsSet("TMPDIR")), m_previous(qgetenv("TMPDIR"))
    {
        QDir().mkpath(folder);
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~CScopedTempPath()
    {
        if (m_hadFolder)
            qputenv("TMPDIR", m_previous);
        else
            qunsetenv("TMPDIR");
    }
    CScopedTempPath(const CScopedTempPath&) = delete;
    CScopedTempPath& operator=(const CScopedTempPath&) = delete;

private:
    bool m_hadFolder;
    QByteArray m_previous;
};
