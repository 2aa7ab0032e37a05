#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

CTestFolder::CTestFolder() = default;

QString CTestFolder::Path() const
{
    return m_dir.path() + "/";
}

void CTestFolder::Write(const QString& name, const QByteArray& content) const
{
    QDir().mkpath(QFileInfo(File(name)).absolutePath());
    QFile file(File(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

QByteArray CTestFolder::Read(const QString& name) const
{
    QFile file(File(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString TestDataPath(const char* dataDir, const QString& name)
{
    return QString::fromUtf8(dataDir) + "/" + name;
}
