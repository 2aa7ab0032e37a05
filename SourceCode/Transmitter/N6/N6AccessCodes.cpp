/*
 * Reads the login access codes from a small text file and keeps at most one code for each of the
 * three levels. Load opens the file itself and turns away links, files that are not regular, files
 * that IsOwnFile rejects and files with any group or other permission bit. It then checks the size
 * and hands the bytes to Parse, which sets the codes line by line; Code gives them out afterwards.
 * Load and Parse both drop every code first, so a failed load leaves none.
 */
#include "N6AccessCodes.h"

#include <QFile>
#include <QList>
#include <cctype>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileOwner.h"

namespace {

// Takes decimal, or hexadecimal after "0x" or "0X". An empty value, a lone "0x", a sign, blanks or
// a number above 0xFFFFFFFF give no code.
std::optional<std::uint32_t> ParseNumber(const QByteArray& value)
{
    bool ok = false;
    const qulonglong number = value.startsWith("0x") || value.startsWith("0X") ? value.mid(2).toULongLong(&ok, 16)
                                                                               : value.toULongLong(&ok, 10);
    // Digits only: no sign, no blanks inside.
    for (char c : value.startsWith("0x") || value.startsWith("0X") ? value.mid(2) : value) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            ok = false;
    }
    if (!ok || number > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<std::uint32_t>(number);
}

std::optional<std::uint32_t> ParseCharacters(const QByteArray& value)
{
    if (value.size() != 4)
        return std::nullopt;
    std::uint32_t number = 0;
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c < 0x21 || c > 0x7E)
            return std::nullopt;
        // Character i goes into byte i, lowest byte first, so the first character ends up as the
        // low byte of the code.
        number |= static_cast<std::uint32_t>(c) << (8 * i);
    }
    return number;
}

} // namespace

QString CN6AccessCodes::PathIn(const QString& programFolder)
{
    return programFolder + QStringLiteral("Extensions/") + QLatin1String(kFileName);
}

CN6AccessCodes::LoadResult CN6AccessCodes::Load(const QString& path)
{
    for (auto& code : m_codes)
        code.reset();
    // O_NOFOLLOW makes a symbolic link fail with ELOOP, which is reported as NotPrivate.
    // O_NONBLOCK stops a FIFO from stalling the open, and the S_ISREG check below then refuses it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ELOOP ? LoadResult::NotPrivate : LoadResult::Missing;
    struct stat info
    {
    };
    if (fstat(fd, &info) != 0) {
        ::close(fd);
        return LoadResult::Missing;
    }
    if (!S_ISREG(info.st_mode) || !IsOwnFile(info) || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::close(fd);
        return LoadResult::NotPrivate;
    }
    if (info.st_size > kMaxFileSize) {
        ::close(fd);
        return LoadResult::TooLarge;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return LoadResult::Missing;
    // Reading one byte past the limit catches a file that grew after fstat.
    const QByteArray text = file.read(kMaxFileSize + 1);
    if (text.size() > kMaxFileSize)
        return LoadResult::TooLarge;
    return Parse(text);
}

CN6AccessCodes::LoadResult CN6AccessCodes::Parse(const QByteArray& text)
{
    for (auto& code : m_codes)
        code.reset();
    if (text.size() > kMaxFileSize)
        return LoadResult::TooLarge;
    bool malformed = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';'))
            continue;
        const qsizetype equals = line.indexOf('=');
        // A line with no "=", or one that starts with it, gets an empty key. That key matches no
        // level and counts as malformed.
        const QByteArray key = equals > 0 ? line.left(equals).trimmed().toLower() : QByteArray();
        const QByteArray value = equals > 0 ? line.mid(equals + 1).trimmed() : QByteArray();
        std::optional<std::uint32_t> code;
        int level = -1;
        if (key == "level0") {
            level = 0;
            code = ParseCharacters(value);
        } else if (key == "level1" || key == "level2") {
            level = key == "level1" ? 1 : 2;
            code = ParseNumber(value);
        }
        if (level < 0 || !code) {
            malformed = true;
            continue;
        }
        // A later line with the same key replaces the earlier code.
        m_codes[level] = code;
    }
    return malformed ? LoadResult::Malformed : LoadResult::Ok;
}

std::optional<std::uint32_t> CN6AccessCodes::Code(int level) const
{
    if (level < 0 || level > 2)
        return std::nullopt;
    return m_codes[level];
}

QString CN6AccessCodes::ResultText(LoadResult result)
{
    switch (result) {
    case LoadResult::Ok:
        return QStringLiteral("gelesen");
    case LoadResult::Missing:
        return QStringLiteral("Datei fehlt oder ist nicht lesbar");
    case LoadResult::NotPrivate:
        return QStringLiteral("Datei darf nur für ihren Besitzer lesbar sein (0600)");
    case LoadResult::TooLarge:
        return QStringLiteral("Datei ist zu groß");
    case LoadResult::Malformed:
        return QStringLiteral("ungültige Zeile");
    }
    return {};
}
