#pragma once
// Small helpers the tests of every module share.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary folder whose path ends in "/".
class CTestFolder
{
public:
    CTestFolder();
    QString Path() const;
    QString File(const QString& name) const { return Path() + name; }
    void Write(const QString& name, const QByteArray& content) const;
    QByteArray Read(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

// A file under the module's tests/data folder.
QString TestDataPath(const char* dataDir, const QString& name);
