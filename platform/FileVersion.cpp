#include "FileVersion.h"

#include <QFile>
#include <QRegularExpression>

namespace {
// Assembled at run time, so the reader's own code holds no complete marker.
QByteArray Marker()
{
    return QByteArray("OSR_FILE_") + QByteArray("VERSION\x1f");
}
} // namespace

QByteArray FileVersionBlock(const QString& versionText)
{
    return Marker() + versionText.toLatin1() + '\x1f';
}

std::optional<FileVersionNumbers> ReadFileVersion(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray content = file.readAll();
    const QByteArray marker = Marker();
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})\\x1f"));
    for (qsizetype at = content.indexOf(marker); at >= 0; at = content.indexOf(marker, at + 1)) {
        const QString tail = QString::fromLatin1(content.mid(at + marker.size(), 24));
        const auto match = pattern.match(tail);
        if (match.hasMatch())
            return FileVersionNumbers{match.captured(1).toInt(), match.captured(2).toInt(),
                                      match.captured(3).toInt(), match.captured(4).toInt()};
    }
    return std::nullopt;
}

QString FileVersionText(const QString& path)
{
    const auto version = ReadFileVersion(path).value_or(FileVersionNumbers{0, 0, 0, 0});
    return QStringLiteral("%1.%2.%3.%4").arg(version[0]).arg(version[1]).arg(version[2]).arg(version[3]);
}
