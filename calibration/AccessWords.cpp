/*
 * Checks and stores the access words of levels 1 and 2 as yescrypt digests in the machine-wide
 * settings root. A password is turned into UTF-8, checked with crypt_rn against the stored digest,
 * and then its buffer is overwritten. Storing a word makes a fresh salted digest and writes only
 * that. Digests are read only after the machine file passes an ownership and permission check, so
 * a file that fails the check yields no digest and no password matches. When a write fails, the
 * error text tells a folder the user may not write from a full disk.
 */
#include "AccessWords.h"

#include <QDir>
#include <QFileInfo>
#include <crypt.h>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "Registry.h"

namespace {

bool ValidLevel(int level)
{
    return level == 1 || level == 2;
}

// Overwrites a buffer that held a password before it is freed.
void Wipe(QByteArray& bytes)
{
    // Written through a volatile pointer so the zeroing stores are kept even though the array is
    // cleared right after.
    volatile char* data = bytes.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        data[i] = 0;
    bytes.clear();
}

// The words count only from a file that no one but root can have written (in a test's own
// store, moved inside the test process, no one but the user running the test).
bool MachineFileIsTrusted()
{
    struct stat info
    {
    };
    const QByteArray file = QFile::encodeName(CRegistry::RootFile(RegistryRoot::LocalMachine));
    // lstat does not follow a symbolic link, so a link fails S_ISREG and is refused. A file that
    // group or others may write is refused as well.
    if (lstat(file.constData(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return false;
    // Owner root is always accepted. The effective user is accepted only while a moved machine
    // store is set.
    return info.st_uid == 0 || (!CRegistry::MovedMachineStore().isEmpty() && info.st_uid == geteuid());
}

std::optional<QString> StoredDigest(int level)
{
    if (!MachineFileIsTrusted())
        return std::nullopt;
    return CRegistry::ReadString(RegistryRoot::LocalMachine, CAccessWords::Key(), CAccessWords::ValueName(level));
}

// Why the machine-wide settings could not be written: a folder the user may not write, or
// a disk without room.
QString WriteFailure()
{
    QString folder = CRegistry::RootFolder(RegistryRoot::LocalMachine);
    // Climbs to the nearest folder that exists, since the settings folder may not exist yet. It
    // stops at the filesystem root, whose parent path is itself.
    while (!QFileInfo::exists(folder) && QFileInfo(folder).dir().path() != folder)
        folder = QFileInfo(folder).dir().path();
    const QByteArray path = QFile::encodeName(folder);
    if (access(path.constData(), W_OK) != 0)
        return QStringLiteral("the machine-wide settings in %1 cannot be written (administrators only)")
            .arg(CRegistry::RootFolder(RegistryRoot::LocalMachine));
    struct statvfs disk
    {
    };
    // The room asked for is the machine file's current size plus 64 KiB: a 10000-byte file needs
    // 75536 free bytes. If statvfs fails, the disk check is skipped and the general message
    // follows.
    const qint64 needed = QFileInfo(CRegistry::RootFile(RegistryRoot::LocalMachine)).size() + 64 * 1024;
    if (statvfs(path.constData(), &disk) == 0 &&
        static_cast<qint64>(disk.f_bavail) * static_cast<qint64>(disk.f_frsize) < needed)
        return QStringLiteral("the disk that holds %1 is full; nothing changed").arg(folder);
    return QStringLiteral("the machine-wide settings in %1 could not be written; nothing changed")
        .arg(CRegistry::RootFolder(RegistryRoot::LocalMachine));
}

} // namespace

QString CAccessWords::Key()
{
    return QStringLiteral("SOFTWARE\\DORWIG\\OSTREL\\Access");
}

QString CAccessWords::ValueName(int level)
{
    return QStringLiteral("Level%1Digest").arg(level);
}

QByteArray CAccessWords::Digest(const QByteArray& word)
{
    // Default cost of yescrypt, salt from the system's random source.
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn("$y$", 0, nullptr, 0, setting, sizeof setting))
        return {};
    auto data = std::make_unique<crypt_data>();
    const char* digest = crypt_rn(word.constData(), setting, data.get(), sizeof(crypt_data));
    // A result starting with '*' is crypt_rn's failure string and is treated like null, giving an
    // empty digest.
    QByteArray result = digest && digest[0] != '*' ? QByteArray(digest) : QByteArray();
    // The crypt_data block held the word's hashing state and is zeroed before it is freed.
    std::memset(data.get(), 0, sizeof(crypt_data));
    return result;
}

bool CAccessWords::Verify(const QByteArray& word, const QByteArray& digest)
{
    // Only a digest in the '$'-prefixed form is handed to crypt_rn, which takes the salt and cost
    // from it.
    if (word.isEmpty() || digest.isEmpty() || !digest.startsWith('$'))
        return false;
    auto data = std::make_unique<crypt_data>();
    // The stored digest serves as the setting, so the recomputed string equals it exactly when the
    // word is the one that made it.
    const char* computed = crypt_rn(word.constData(), digest.constData(), data.get(), sizeof(crypt_data));
    bool same = false;
    if (computed && computed[0] != '*') {
        const std::size_t length = std::strlen(computed);
        // A length mismatch gives false at once. Equal lengths go through the OR of XORs, which
        // visits every byte wherever the first difference lies.
        if (length == static_cast<std::size_t>(digest.size())) {
            unsigned char difference = 0;
            for (std::size_t i = 0; i < length; ++i)
                difference |= static_cast<unsigned char>(computed[i] ^ digest[static_cast<qsizetype>(i)]);
            same = difference == 0;
        }
    }
    std::memset(data.get(), 0, sizeof(crypt_data));
    return same;
}

bool CAccessWords::Matches(int level, const QString& password)
{
    if (!ValidLevel(level) || password.isEmpty())
        return false;
    const std::optional<QString> digest = StoredDigest(level);
    if (!digest || digest->isEmpty())
        return false;
    QByteArray word = password.toUtf8();
    // Digests are stored with fromLatin1, so toLatin1 gives back the same bytes.
    const bool same = Verify(word, digest->toLatin1());
    Wipe(word);
    return same;
}

int CAccessWords::LevelOf(const QString& password)
{
    // Level 1 is tried first, so a password that is the word of both levels gives 1.
    if (Matches(1, password))
        return 1;
    if (Matches(2, password))
        return 2;
    return 0;
}

bool CAccessWords::SetWord(int level, const QString& word, QString* error)
{
    if (!ValidLevel(level) || word.isEmpty()) {
        if (error)
            *error = QStringLiteral("the level must be 1 or 2 and the word must not be empty");
        return false;
    }
    QByteArray bytes = word.toUtf8();
    const QByteArray digest = Digest(bytes);
    Wipe(bytes);
    if (digest.isEmpty()) {
        if (error)
            *error = QStringLiteral("the digest could not be made");
        return false;
    }
    if (!CRegistry::WriteString(RegistryRoot::LocalMachine, Key(), ValueName(level), QString::fromLatin1(digest))) {
        if (error)
            *error = WriteFailure();
        return false;
    }
    return true;
}

bool CAccessWords::ClearWord(int level, QString* error)
{
    if (!ValidLevel(level)) {
        if (error)
            *error = QStringLiteral("the level must be 1 or 2");
        return false;
    }
    // A word that is not set, or that cannot be read because the machine file fails the check,
    // counts as already cleared, and nothing is written.
    if (!IsSet(level))
        return true;
    if (!CRegistry::DeleteValue(RegistryRoot::LocalMachine, Key(), ValueName(level))) {
        if (error)
            *error = WriteFailure();
        return false;
    }
    return true;
}

bool CAccessWords::IsSet(int level)
{
    const std::optional<QString> digest = StoredDigest(level);
    return digest && !digest->isEmpty();
}
