#pragma once
// A program folder laid out as an installation, for the benchmarks that time what a user
// waits for: the calibration program and the core program themselves (copies, so that each
// runs from here, finds its databases here and reads its own file), the small files copied,
// and links to everything else of the build's bin/ (shared libraries, string modules,
// report templates). The device database may be another than the sample one.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Process.h"
#include "TestSupport.h"

class CInstallationFolder
{
public:
    explicit CInstallationFolder(const QString& deviceDatabase = QString())
    {
        const QDir bin(QStringLiteral(OSR_BIN_DIR));
        m_ready = true;
        for (const QFileInfo& entry : bin.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            const QString target = m_folder.File(entry.fileName());
            bool made = false;
            if (entry.fileName() == QLatin1String("OSR32DB.mdb") && !deviceDatabase.isEmpty())
                made = QFile::link(deviceDatabase, target);
            else if (entry.isFile() && (IsProgram(entry.fileName()) || entry.size() < kCopiedSize))
                made = QFile::copy(entry.filePath(), target);
            else
                made = QFile::link(entry.filePath(), target);
            m_ready = m_ready && made;
        }
    }

    bool IsReady() const { return m_ready; }
    // Registers the folder's core program, as the installation does once.
    bool RegisterCore() const
    {
        const ProcessOutcome outcome =
            RunProcess(File(QStringLiteral("Ostrel32_Core")), {QStringLiteral("-RegServer")}, 30000);
        return outcome.finished && outcome.exitCode == 0;
    }
    QString Path() const { return m_folder.Path(); }
    QString File(const QString& name) const { return m_folder.File(name); }

private:
    static constexpr qint64 kCopiedSize = 1024 * 1024;
    static bool IsProgram(const QString& name)
    {
        return name == QLatin1String("ostrel") || name == QLatin1String("Ostrel32_Core");
    }

    CTestFolder m_folder;
    bool m_ready = false;
};
