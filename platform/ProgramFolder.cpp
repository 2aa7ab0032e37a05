#include "ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <climits>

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

QString GetProgramFolder()
{
    return StripBuildFolderSuffixes(GetExecutableFolder(), {QStringLiteral("debug"), QStringLiteral("release")});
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
        if (result.size() > tail.size() && result.endsWith(tail, Qt::CaseInsensitive) &&
            result.at(result.size() - tail.size() - 1) == '/')
            result.chop(tail.size());
    }
    return result;
}

void OverrideExecutablePathForTesting(const QString& path)
{
    Override() = path;
}

namespace {
bool IsBelowFolder(const QString& path, const QString& folder)
{
    return path.startsWith(folder) && path.size() > folder.size();
}
} // namespace

QString ResolveInsideFolder(const QString& folder, const QString& fileName)
{
    const QString base = QDir::cleanPath(folder) + '/';
    const QString name = QString(fileName).replace('\\', '/');
    const bool absolute = name.startsWith('/') || QDir::isAbsolutePath(name) ||
                          (name.size() >= 2 && name[1] == ':'); // a drive letter of a Windows path
    const QString path = QDir::cleanPath(base + name);
    // A path longer than the system takes names no file; walking it up part by part would
    // cost the square of its length.
    if (absolute || !IsBelowFolder(path, base) || path.toLocal8Bit().size() >= PATH_MAX)
        return QString();
    // A link inside the folder must not lead out of it either, also for a file not yet
    // there: the deepest part of the path that exists decides.
    const QString realFolder = QFileInfo(base).canonicalFilePath();
    if (realFolder.isEmpty())
        return path;
    QString existing = path;
    while (!QFileInfo::exists(existing) && !QFileInfo(existing).isSymLink() && existing.size() > base.size())
        existing = QFileInfo(existing).path();
    const QString real = QFileInfo(existing).canonicalFilePath();
    if (real.isEmpty() || (real != realFolder && !IsBelowFolder(real, realFolder + '/')))
        return QString();
    return path;
}
