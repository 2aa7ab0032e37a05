#include "ProgramFolder.h"

#include <QFileInfo>

namespace {
QString& Override()
{
    static QString path;
    return path;
}
} // namespace

QString GetExecutablePath()
{
    if (!Override().isEmpty())
        return Override();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

QString GetExecutableFolder()
{
    const QString path = GetExecutablePath();
    return path.left(path.lastIndexOf('/') + 1);
}

QString WithTrailingSeparator(const QString& folder)
{
    return folder.endsWith('/') ? folder : folder + '/';
}

QString StripBuildFolderSuffixes(const QString& folder, const QStringList& suffixes)
{
    QString result = WithTrailingSeparator(folder);
    for (const QString& suffix : suffixes) {
        const QString tail = WithTrailingSeparator(suffix);
        // Only a whole folder name counts.
        if (result.size() > tail.size() && result.endsWith(tail, Qt::CaseInsensitive)
            && result.at(result.size() - tail.size() - 1) == '/')
            result.chop(tail.size());
    }
    return result;
}

void OverrideExecutablePathForTesting(const QString& path)
{
    Override() = path;
}
