/*
 * Scans an INI file line by line for one key, decoding each line from code page 1252 and trimming
 * it; ReadIniInt is built on ReadIniString.
 */
#include "IniFile.h"

#include <QFile>

#include "NumberText.h"
#include "TextCodec.h"

QString ReadIniString(const QString& path, const QString& section, const QString& key, const QString& fallback)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fallback;
    bool inSection = false;
    while (!file.atEnd()) {
        const QString line = FromCp1252(file.readLine().toStdString()).trimmed();
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            // Each header switches the section on or off, so only keys under the latest matching
            // header count, and lines before any header are never read as keys.
            inSection = close > 0 && line.mid(1, close - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection || line.startsWith(';'))
            continue;
        const qsizetype equals = line.indexOf('=');
        // The first matching key wins, later duplicates are ignored, and a line like "=x" has no
        // key and is skipped.
        if (equals > 0 && line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1).trimmed();
    }
    return fallback;
}

long long ReadIniInt(const QString& path, const QString& section, const QString& key, long long fallback)
{
    const QString value = ReadIniString(path, section, key, QString());
    // A null result marks a missing key; "12abc" gives 12 and "abc" gives 0.
    if (value.isNull())
        return fallback;
    return LeadingInteger(ToCp1252(value));
}
