#include "UpliftInstaller.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include "AtomicFile.h"
#include "FileVersion.h"
#include "MD5.h"
#include "Process.h"
#include "ProgramFolder.h"
#include "StringTokenizer.h"
#include "TextCodec.h"
#include "UpliftLog.h"
#include "UpliftTransfer.h"

namespace {

constexpr qint64 kMaxSharedFilesBytes = qint64(1) << 20;

bool IsSafeMemberName(const QString& name)
{
    const QString normalised = NormalisedEntryName(name);
    if (normalised.startsWith('/') || (normalised.size() >= 2 && normalised[1] == ':'))
        return false;
    return !normalised.split('/').contains(QStringLiteral(".."));
}

QString Trimmed(const QString& text)
{
    return text.trimmed();
}

bool PackagesMatch(const QString& entryPackages, const QString& settingsPackages)
{
    if (entryPackages == QLatin1String("all") || settingsPackages == QLatin1String("all"))
        return true;
    for (CStringTokenizer wanted(settingsPackages, ','); wanted.HasMoreTokens();) {
        const QString token = Trimmed(wanted.NextToken());
        for (CStringTokenizer offered(entryPackages, ','); offered.HasMoreTokens();)
            if (Trimmed(offered.NextToken()) == token)
                return true;
    }
    return false;
}

bool IsProgramContent(const QByteArray& head)
{
    return head.startsWith("\x7f"
                           "ELF") ||
           head.startsWith("#!");
}

QFileDevice::Permissions NewFilePermissions(const QByteArray& content)
{
    const QFileDevice::Permissions readable =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (IsProgramContent(content))
        return readable | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    return readable;
}

QByteArray FileHead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4) : QByteArray();
}

// Whether a file is a program or a shared library: what it holds, its name, or the file it
// would replace.
bool IsExecutable(const QString& fetched, const QString& localPath)
{
    const QByteArray head = FileHead(fetched);
    const QString name = QFileInfo(localPath).fileName();
    const QFileInfo local(localPath);
    return IsProgramContent(head) || name.endsWith(QLatin1String(".so")) || name.contains(QLatin1String(".so.")) ||
           (local.isFile() && local.isExecutable());
}

// The path of a place inside the folder relative to the folder's real path, with the links
// of its deepest existing part resolved.
QString RealRelativePath(const QString& folder, const QString& path)
{
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    QString existing = QDir::cleanPath(path);
    QString rest;
    while (!QFileInfo::exists(existing) && existing.size() > 1) {
        rest.prepend('/' + QFileInfo(existing).fileName());
        existing = QFileInfo(existing).path();
    }
    const QString real = QFileInfo(existing).canonicalFilePath();
    if (realFolder.isEmpty() || real.isEmpty())
        return QString();
    return QDir(realFolder).relativeFilePath(real + rest);
}

bool IsSupportedProtocol(int protocol)
{
    return protocol == UPDATE_PROTOCOL_HTTP || protocol == UPDATE_PROTOCOL_FTP || protocol == UPDATE_PROTOCOL_FILE;
}

} // namespace

QString CUpliftInstaller::FileHash(const QString& path)
{
    return QString::fromStdString(FileMD5(path));
}

bool CUpliftInstaller::Start(const UpdateSettings& settings)
{
    m_settings = settings;
    m_publicKey.reset();
    if (m_settings.publicKey.isEmpty())
        return true;
    const QString keyPath = QDir(GetProgramFolder()).absoluteFilePath(m_settings.publicKey);
    QString error;
    m_publicKey = CMinisignKey::Load(keyPath, &error);
    if (!m_publicKey) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::Init Schlüssel nicht lesbar %s: %s", ToCp1252(keyPath).c_str(),
                   ToCp1252(error).c_str());
        return false;
    }
    return true;
}

bool CUpliftInstaller::LoadUpdateList()
{
    m_entries.clear();
    m_listDigest.clear();
    m_listRefusal = ListRefusal::None;
    if (!IsSupportedProtocol(m_settings.protocol)) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::LoadUpdateList falsches Protokoll=%d", m_settings.protocol);
        return false;
    }
    const QString listFileName = m_transfer.ListFileName();
    const QString local = m_transfer.Fetch(listFileName, 0);
    m_listExposure = m_transfer.LastFolderFileExposure();
    if (local.isEmpty()) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::LoadUpdateList failed downloading %s", ToCp1252(listFileName).c_str());
        return false;
    }
    const std::optional<QByteArray> content = ReadWholeFile(local, CUpliftTransfer::kMaxListBytes);
    m_transfer.RemoveTempFile(local);
    if (!content) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::LoadUpdateList failed opening %s ErrorMessage=%s", ToCp1252(local).c_str(),
                   "nicht lesbar");
        return false;
    }
    m_listSigned = false;
    m_listTimestamp = 0;
    qint64 timestamp = 0;
    if (m_publicKey) {
        // A source that cannot be read is no fault of the signature.
        QByteArray signature;
        if (!FetchListSignature(&signature))
            return false;
        m_listRefusal = CheckSignature(*content, signature, &timestamp);
        if (m_listRefusal != ListRefusal::None)
            return false;
    }
    m_listSigned = m_publicKey.has_value();
    m_listTimestamp = timestamp;
    QString error;
    bool rootMissing = false;
    const auto entries = ParseUpdateList(*content, &error, &rootMissing);
    if (!entries) {
        if (rootMissing)
            UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::LoadUpdateList no <uplift> tag");
        else
            UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::LoadUpdateList failed opening %s ErrorMessage=%s",
                       ToCp1252(local).c_str(), ToCp1252(error).c_str());
        return false;
    }
    m_entries = *entries;
    MD5 digest;
    digest.update(reinterpret_cast<const unsigned char*>(content->constData()),
                  static_cast<std::size_t>(content->size()));
    digest.finalize();
    m_listDigest = QString::fromStdString(digest.hex_digest());
    return true;
}

// The list's signature as the source holds it, empty when the source has none; false (and a
// log line) when the source could not be read.
bool CUpliftInstaller::FetchListSignature(QByteArray* signature)
{
    const QString signatureName = m_transfer.ListFileName() + QStringLiteral(".minisig");
    const QString local = m_transfer.Fetch(signatureName, 0);
    if (local.isEmpty() && !m_transfer.LastFetchMissing()) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::LoadUpdateList failed downloading %s", ToCp1252(signatureName).c_str());
        return false;
    }
    *signature = local.isEmpty() ? QByteArray() : ReadWholeFile(local, 4096).value_or(QByteArray());
    m_transfer.RemoveTempFile(local);
    return true;
}

ListRefusal CUpliftInstaller::CheckSignature(const QByteArray& list, const QByteArray& signature, qint64* timestamp)
{
    QString error = QStringLiteral("no signature");
    QByteArray comment;
    if (signature.isEmpty() || !m_publicKey->Verify(list, signature, &error, &comment)) {
        UPLIFT_LOG(LOGLEVEL_ERROR,
                   "CUplift::LoadUpdateList Signatur der Update-Liste ungültig (%s), nichts wird installiert",
                   ToCp1252(error).c_str());
        return ListRefusal::Signature;
    }
    // The recorded time is never set aside: a clock set back would otherwise let the
    // publisher's older lists in again. While it lies ahead of the clock no list is taken
    // (a later one would lie ahead of the clock too) until the clock is right again or an
    // administrator removes the record.
    *timestamp = CMinisignKey::Timestamp(comment).value_or(0);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 latest = now + kMaxSignatureAheadSeconds;
    const std::optional<qint64> record = InstalledListTimestamp();
    if (!record)
        return ListRefusal::RecordUnreadable;
    const qint64 installed = *record;
    if (installed > latest) {
        UPLIFT_LOG(LOGLEVEL_ERROR,
                   "CUplift::LoadUpdateList Zeitstempel der zuletzt installierten Update-Liste liegt mehr als einen "
                   "Tag nach der Uhr dieses Rechners (%lld > %lld), nichts wird installiert: bitte die Uhr prüfen; "
                   "geht sie richtig, entfernt ein Administrator die Datei %s im Programmordner",
                   static_cast<long long>(installed), static_cast<long long>(now), kListTimestampName);
        return ListRefusal::RecordAhead;
    }
    // A time far ahead, once installed, would refuse every later list of the publisher.
    if (*timestamp > latest) {
        UPLIFT_LOG(LOGLEVEL_ERROR,
                   "CUplift::LoadUpdateList Signatur der Update-Liste liegt mehr als einen Tag in der Zukunft "
                   "(%lld > %lld), nichts wird installiert",
                   static_cast<long long>(*timestamp), static_cast<long long>(latest));
        return ListRefusal::SignedAhead;
    }
    // A list the publisher signed earlier is genuine too: served again it would roll the
    // files back. A signature without a time counts as the oldest.
    if (*timestamp < installed) {
        UPLIFT_LOG(
            LOGLEVEL_ERROR,
            "CUplift::LoadUpdateList Signatur der Update-Liste älter als die der zuletzt installierten (%lld < %lld), "
            "nichts wird installiert",
            static_cast<long long>(*timestamp), static_cast<long long>(installed));
        return ListRefusal::SignedEarlier;
    }
    return ListRefusal::None;
}

std::optional<qint64> CUpliftInstaller::InstalledListTimestamp()
{
    // Opened as itself: a link could lead to any file, a FIFO or a device would hold the
    // update in the open.
    const QString path = GetProgramFolder() + kListTimestampName;
    const auto unreadable = [this, &path](const char* why) -> std::optional<qint64> {
        UPLIFT_LOG(LOGLEVEL_ERROR,
                   "CUplift::LoadUpdateList Zeitstempel der zuletzt installierten Update-Liste nicht lesbar (%s), "
                   "nichts wird installiert: ein Administrator entfernt die Datei %s im Programmordner",
                   why, ToCp1252(path).c_str());
        return std::nullopt;
    };
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? std::optional<qint64>(0) : unreadable(std::strerror(errno));
    constexpr qsizetype kMaxRecordBytes = 64;
    struct stat info
    {
    };
    QByteArray text(kMaxRecordBytes + 1, '\0');
    ssize_t read = -1;
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (regular && info.st_size <= kMaxRecordBytes)
        read = ::read(fd, text.data(), static_cast<std::size_t>(text.size()));
    ::close(fd);
    if (!regular)
        return unreadable("keine gewöhnliche Datei");
    if (read < 0 || read > kMaxRecordBytes)
        return unreadable("länger als 64 Bytes");
    text.truncate(read);
    // Digits and the line break the writer ends them with, nothing else.
    if (text.endsWith('\n'))
        text.chop(1);
    bool ok = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const qint64 seconds = ok ? text.toLongLong(&ok) : 0;
    if (!ok)
        return unreadable("keine Zahl");
    return seconds;
}

bool CUpliftInstaller::RecordListTimestamp()
{
    if (!m_listSigned)
        return true;
    const std::optional<qint64> installed = InstalledListTimestamp();
    if (installed && m_listTimestamp <= *installed)
        return true;
    QString error = QStringLiteral("nicht lesbar");
    if (installed && WriteFileAtomically(GetProgramFolder() + kListTimestampName,
                                         QByteArray::number(m_listTimestamp) + '\n', &error))
        return true;
    UPLIFT_LOG(LOGLEVEL_ERROR,
               "CUplift::UpdateFiles Zeitstempel der Update-Liste nicht gespeichert, nichts wird installiert: %s",
               ToCp1252(error).c_str());
    return false;
}

bool CUpliftInstaller::Unpack(QString archive, const UpdateEntry& entry, QString* target)
{
    *target = m_transfer.TempPathFor(entry.name);
    unzFile zip = unzOpen64(QFile::encodeName(archive).constData());
    bool ok = zip && unzGoToFirstFile(zip) == UNZ_OK;
    unz_file_info64 info{};
    char memberName[1024] = {};
    if (ok)
        ok = unzGetCurrentFileInfo64(zip, &info, memberName, sizeof memberName, nullptr, 0, nullptr, 0) == UNZ_OK &&
             IsSafeMemberName(FromCp1252(memberName)) && unzOpenCurrentFile(zip) == UNZ_OK;
    if (ok) {
        QFile out(*target);
        ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        qint64 total = 0;
        char buffer[16384];
        for (int read = 0; ok && (read = unzReadCurrentFile(zip, buffer, sizeof buffer)) != 0;) {
            total += read;
            ok = read > 0 && total <= CUpliftTransfer::kMaxFileBytes && out.write(buffer, read) == read;
        }
        // The archive's own check of the member's CRC.
        ok = unzCloseCurrentFile(zip) == UNZ_OK && ok && out.flush();
        out.close();
        if (!ok)
            QFile::remove(*target);
    }
    if (zip)
        unzClose(zip);
    m_transfer.RemoveTempFile(archive);
    if (!ok)
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::UpdateFiles Datei konnte nicht entpackt werden %s",
                   ToCp1252(entry.name).c_str());
    return ok;
}

bool CUpliftInstaller::DigestMatches(const UpdateEntry& entry, const QString& path)
{
    if (entry.flags & UPDATE_FLAG_IGNORE_HASH)
        return true;
    if (entry.hash.isEmpty()) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::UpdateFiles kein Hash in der Liste %s", ToCp1252(entry.name).c_str());
        return false;
    }
    const QString actual = FileHash(path);
    if (actual.compare(entry.hash, Qt::CaseInsensitive) != 0) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::UpdateFiles Hash falsch %s Liste=%s Datei=%s",
                   ToCp1252(entry.name).c_str(), ToCp1252(entry.hash).c_str(), ToCp1252(actual).c_str());
        return false;
    }
    return true;
}

bool CUpliftInstaller::IsCodeFile(const QString& relativePath, const QByteArray& head, bool replacesProgram,
                                  const QStringList& trustFiles)
{
    const QString path = QDir::cleanPath(NormalisedEntryName(relativePath));
    const QString name = QFileInfo(path).fileName();
    // Libraries, string modules and data links; the descriptions of the HART layer and the
    // plug-in, which set each device write's access level and byte layout; and keys and
    // certificate authorities, also before the settings name one.
    static const QList<QRegularExpression> kPatterns = [] {
        QList<QRegularExpression> patterns;
        for (const char* pattern :
             {"*.so", "*.so.*", "*.lng", "*.udl", "Hart*.xml", "N6_*.xml", "*.pub", "*.pem", "*.crt", "*.cer"})
            patterns << QRegularExpression(
                QRegularExpression::wildcardToRegularExpression(QString::fromLatin1(pattern)),
                QRegularExpression::CaseInsensitiveOption);
        return patterns;
    }();
    static const QStringList kNamed{QStringLiteral("ExternalPrograms.xml"),
                                    QStringLiteral("qt.conf"),
                                    QStringLiteral("Dunmere.cfg"),
                                    QStringLiteral("Ostrel32.cfg"),
                                    QStringLiteral("Hart.cfg"),
                                    QStringLiteral("Uplift.xml"),
                                    QString::fromLatin1(kUpdateLoginFileName),
                                    QString::fromLatin1(kListTimestampName)};
    const auto sameName = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    if (IsProgramContent(head) || replacesProgram)
        return true;
    if (sameName(path.section('/', 0, 0), QStringLiteral("Extensions")))
        return true;
    for (const QRegularExpression& pattern : kPatterns)
        if (pattern.match(name).hasMatch())
            return true;
    for (const QString& named : kNamed)
        if (sameName(name, named))
            return true;
    for (const QString& trusted : trustFiles)
        if (!trusted.isEmpty() && sameName(path, QDir::cleanPath(NormalisedEntryName(trusted))))
            return true;
    return false;
}

bool CUpliftInstaller::MayInstall(const UpdateEntry& entry, const QString& fetched, const QString& localPath)
{
    const bool executable = IsExecutable(fetched, localPath);
    const bool withoutDigest = entry.flags & UPDATE_FLAG_IGNORE_HASH;
    if (executable && withoutDigest) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::UpdateFiles IGNORE_HASH für Programm abgelehnt %s",
                   ToCp1252(entry.name).c_str());
        return false;
    }
    // Only the connection proves where a file came from: HTTPS, or a folder that no user but
    // root and the one running the update may change, with an unsigned list that none may
    // change either. Over plain HTTP or FTP, and from a folder others may change, a signed
    // list vouches for a file through its digest alone.
    const bool folderSource = m_settings.protocol == UPDATE_PROTOCOL_FILE;
    QString exposure;
    if (folderSource) {
        exposure = m_transfer.LastFolderFileExposure();
        if (exposure.isEmpty() && !m_listSigned)
            exposure = m_listExposure;
    }
    const bool trustedSource = (folderSource && exposure.isEmpty()) ||
                               (m_settings.protocol == UPDATE_PROTOCOL_HTTP &&
                                m_settings.baseDir.startsWith(QLatin1String("https://"), Qt::CaseInsensitive));
    if (trustedSource || (m_listSigned && !withoutDigest))
        return true;
    const QString folder = GetProgramFolder();
    QStringList trustFiles;
    for (const QString& named : {m_settings.caFile, m_settings.publicKey})
        if (!named.isEmpty())
            trustFiles << QDir(folder).relativeFilePath(QDir(folder).absoluteFilePath(named));
    const QByteArray head = FileHead(fetched);
    const QFileInfo local(localPath);
    const bool replacesProgram = local.isFile() && local.isExecutable();
    // The name the entry gives and, through links inside the folder, the place it lands.
    bool code = false;
    for (const QString& place : {QDir(folder).relativeFilePath(localPath), RealRelativePath(folder, localPath)})
        code = code || IsCodeFile(place, head, replacesProgram, trustFiles);
    if (!code)
        return true;
    if (folderSource && m_listSigned)
        UPLIFT_LOG(LOGLEVEL_ERROR,
                   "CUplift::UpdateFiles Programm oder Konfiguration ohne Hash (IGNORE_HASH) aus einem Ordner, den "
                   "andere Benutzer ändern können, abgelehnt %s: %s",
                   ToCp1252(entry.name).c_str(), ToCp1252(exposure).c_str());
    else if (folderSource)
        UPLIFT_LOG(LOGLEVEL_ERROR,
                   "CUplift::UpdateFiles Programm oder Konfiguration aus unsignierter Liste aus einem Ordner, den "
                   "andere Benutzer ändern können, abgelehnt %s: %s",
                   ToCp1252(entry.name).c_str(), ToCp1252(exposure).c_str());
    else if (m_listSigned)
        UPLIFT_LOG(LOGLEVEL_ERROR,
                   "CUplift::UpdateFiles Programm oder Konfiguration ohne Hash (IGNORE_HASH) über ungesicherte "
                   "Verbindung abgelehnt %s",
                   ToCp1252(entry.name).c_str());
    else
        UPLIFT_LOG(
            LOGLEVEL_ERROR,
            "CUplift::UpdateFiles Programm oder Konfiguration aus unsignierter Liste über ungesicherte Verbindung "
            "abgelehnt %s",
            ToCp1252(entry.name).c_str());
    return false;
}

namespace {

// The processes holding a lock (flock or fcntl) on the file, as the kernel lists them. Matched
// by inode number alone: on some file systems the device the list names differs from the one
// stat reports.
std::vector<pid_t> LockHolders(const QString& path)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return {};
    // "1: FLOCK  ADVISORY  READ  1234 fd:01:5678 0 EOF"; "1: -> FLOCK ..." is a waiter.
    std::vector<pid_t> holders;
    const QByteArray inode = ':' + QByteArray::number(static_cast<qulonglong>(status.st_ino));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields[1] == "->" || (fields[1] != "FLOCK" && fields[1] != "POSIX"))
            continue;
        if (!fields[5].endsWith(inode))
            continue;
        bool ok = false;
        const int pid = fields[4].toInt(&ok);
        if (ok && pid > 0)
            holders.push_back(static_cast<pid_t>(pid));
    }
    return holders;
}

// Whether the process runs as the user running the update, really and effectively: the
// process of another user, even one of the suite's programs, holds nothing back.
bool IsOwnProcess(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // "Uid:\treal\teffective\tsaved\tfilesystem"
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("Uid:"))
            continue;
        const QList<QByteArray> fields = line.mid(4).simplified().split(' ');
        const auto self = static_cast<qulonglong>(::geteuid());
        bool realOk = false;
        bool effectiveOk = false;
        return fields.size() >= 2 && fields[0].toULongLong(&realOk) == self && realOk &&
               fields[1].toULongLong(&effectiveOk) == self && effectiveOk;
    }
    return false;
}

// Whether the process is a program of the suite that the user running the update runs: this
// one, or one of that user that runs from the program folder. Whoever can run a program
// elsewhere can lock any file they may read.
bool IsSuiteProgram(pid_t pid, const QString& realFolder)
{
    if (pid == ::getpid())
        return true;
    if (realFolder.isEmpty() || !IsOwnProcess(pid))
        return false;
    QString program = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    // A program file replaced while it runs.
    if (program.endsWith(QLatin1String(" (deleted)")))
        program.chop(int(sizeof " (deleted)") - 1);
    return program.startsWith(realFolder + '/');
}

} // namespace

// A file counts as in use only while a running program of the suite, of the user running the
// update, holds a lock on it. The lock of any other process keeps nothing: the replacement is
// a rename, which leaves that process the file it opened.
bool CUpliftInstaller::IsHeld(const QString& localPath) const
{
    const QString realFolder = QFileInfo(GetProgramFolder()).canonicalFilePath();
    for (int waited = 0;; waited += 100) {
        const std::vector<pid_t> holders = LockHolders(localPath);
        const bool held =
            std::any_of(holders.begin(), holders.end(), [&](pid_t pid) { return IsSuiteProgram(pid, realFolder); });
        if (!held || waited >= m_heldFileWaitMs)
            return held;
        QThread::msleep(100);
    }
}

CUpliftInstaller::Outcome CUpliftInstaller::Replace(const QString& source, const QString& localPath)
{
    // Only a file can be held; anything else standing in its place can never be replaced.
    if (QFileInfo(localPath).isFile() && IsHeld(localPath))
        return Outcome::Held;
    const QByteArray start = FileHead(source);
    QString error;
    bool ok = QDir().mkpath(QFileInfo(localPath).absolutePath());
    if (ok) {
        const bool exists = QFileInfo::exists(localPath);
        ok = CopyFileAtomically(source, localPath, CUpliftTransfer::kMaxFileBytes, &error,
                                exists ? std::nullopt : std::optional(NewFilePermissions(start)));
    }
    if (!ok) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::UpdateFiles Datei kann nicht geschrieben werden %s %s",
                   ToCp1252(localPath).c_str(), ToCp1252(error).c_str());
        return Outcome::Failed;
    }
    return Outcome::Replaced;
}

// Whether the entry's file is to replace what lies at localPath; nothing when the entry is
// passed over altogether (an existing file the entry may not update).
std::optional<bool> CUpliftInstaller::NeedsReplacement(const UpdateEntry& entry, const QString& localPath)
{
    const bool exists = QFileInfo::exists(localPath);
    QString localHash;
    if (!exists)
        UPLIFT_LOG(LOGLEVEL_INFO, "CUplift::UpdateFiles Update weil Datei nicht existiert");
    else
        localHash = FileHash(localPath);
    const QString localVersion = FileVersionText(localPath);
    if (!exists)
        return true;
    if (!(entry.flags & UPDATE_FLAG_UPDATE_EXISTING)) {
        UPLIFT_LOG(LOGLEVEL_INFO, "CUplift::UpdateFiles überspringe vorhandene Datei");
        return std::nullopt;
    }
    // With both tests switched off an existing file is replaced on every run.
    bool replace = true;
    if (!(entry.flags & UPDATE_FLAG_IGNORE_VERSION)) {
        replace = IsNewerVersion(entry.version, localVersion);
        UpliftLogLine(m_traceLog, LOGLEVEL_INFO,
                      replace ? "%s[%d] CUplift::UpdateFiles Update wegen Version"
                              : "%s[%d] CUplift::UpdateFiles Update Version ist <=",
                      TraceSourceName(__FILE__), __LINE__);
    }
    if (!(entry.flags & UPDATE_FLAG_IGNORE_HASH)) {
        replace = entry.hash != localHash;
        UpliftLogLine(m_traceLog, LOGLEVEL_INFO,
                      replace ? "%s[%d] CUplift::UpdateFiles Update wegen Hash"
                              : "%s[%d] CUplift::UpdateFiles Update Hash ist ==",
                      TraceSourceName(__FILE__), __LINE__);
    }
    return replace;
}

// Puts a fetched and checked file in place; a file held by a running program is
// remembered. False when it failed.
bool CUpliftInstaller::PutInPlace(const UpdateEntry& entry, const QString& source, const QString& localPath)
{
    switch (Replace(source, localPath)) {
    case Outcome::Replaced:
        m_replaced << QFileInfo(localPath).canonicalFilePath();
        return true;
    case Outcome::Held:
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::UpdateFiles Datei in Gebrauch %s", ToCp1252(entry.name).c_str());
        m_filesInUse.append(entry.name);
        return true;
    case Outcome::Failed:
        break;
    }
    return false;
}

// Fetches, unpacks, checks and puts one file in place. False when it failed.
bool CUpliftInstaller::InstallFile(const UpdateEntry& entry, const QString& localPath)
{
    const bool zipped = entry.flags & UPDATE_FLAG_COMPRESSION_ZIP;
    const QString sourceName = zipped ? entry.name + QStringLiteral(".zip") : entry.name;
    if (!IsSupportedProtocol(m_settings.protocol))
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::UpdateFiles falsches Protokoll=%d", m_settings.protocol);
    QString fileToCopy = m_transfer.Fetch(sourceName, entry.sizeKb);
    bool ok = false;
    if (fileToCopy.isEmpty())
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::UpdateFiles Download fehlgeschalgen %s", ToCp1252(entry.name).c_str());
    else if (!QFileInfo(fileToCopy).isFile())
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::UpdateFiles Datei nicht gefunden %s", ToCp1252(entry.name).c_str());
    else if ((!zipped || Unpack(fileToCopy, entry, &fileToCopy)) && MayInstall(entry, fileToCopy, localPath) &&
             DigestMatches(entry, fileToCopy)) {
        if (m_checkedHook)
            m_checkedHook(entry);
        ok = PutInPlace(entry, fileToCopy, localPath);
    }
    m_transfer.RemoveTempFile(fileToCopy);
    return ok;
}

UpdateResult CUpliftInstaller::UpdateFiles()
{
    bool failed = false;
    m_filesInUse.clear();
    m_replaced.clear();
    // From here on files of this list are installed: no earlier list may follow. Without that
    // record an earlier list could roll them back, so nothing is installed.
    if (!RecordListTimestamp())
        return UPDATE_RESULT_FAILED;
    const QString folder = GetProgramFolder();
    for (const UpdateEntry& entry : m_entries) {
        if (!PackagesMatch(entry.packages, m_settings.packages)) {
            UPLIFT_LOG(
                LOGLEVEL_INFO, "CUplift::UpdateFiles überspringe %s, Paket passt nicht Datei=%s Einstellungen=%s",
                ToCp1252(entry.name).c_str(), ToCp1252(entry.packages).c_str(), ToCp1252(m_settings.packages).c_str());
            continue;
        }
        // An entry names a place inside the program folder, nothing else.
        const QString localPath = ResolveInsideFolder(folder, entry.name);
        if (localPath.isEmpty()) {
            UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::UpdateFiles Name außerhalb des Programmordners abgelehnt %s",
                       ToCp1252(entry.name).c_str());
            failed = true;
            continue;
        }
        UPLIFT_LOG(LOGLEVEL_INFO, "CUplift::UpdateFiles %s", ToCp1252(localPath).c_str());
        const std::optional<bool> replace = NeedsReplacement(entry, localPath);
        if (!replace)
            continue;
        if ((entry.flags & UPDATE_FLAG_FILE) && *replace && !InstallFile(entry, localPath))
            failed = true;
        if (entry.flags & UPDATE_FLAG_DIR)
            QDir().mkpath(localPath);
    }
    // A failure is never hidden behind files in use: those wait for the next due start.
    if (failed)
        return UPDATE_RESULT_FAILED;
    return m_filesInUse.isEmpty() ? UPDATE_RESULT_OK : UPDATE_RESULT_HAD_SHARED;
}

bool CUpliftInstaller::Replaced(const QString& path) const
{
    const QString real = QFileInfo(path).canonicalFilePath();
    return !real.isEmpty() && m_replaced.contains(real);
}

bool CUpliftInstaller::RestartAndUpdate(const QString& updateProgramPath, const QString& argument, int waitMs)
{
    const QString folder = GetProgramFolder();
    const QString digestPath = folder + kHandOverDigestName;
    m_handOverDeclined = false;
    // One hand-over per update list: when the update program could not finish it, the files
    // wait for the next due start instead of a hand-over at every start.
    if (!m_listDigest.isEmpty() && ReadWholeFile(digestPath, 64).value_or(QByteArray()) == m_listDigest.toLatin1()) {
        UPLIFT_LOG(LOGLEVEL_INFO, "CUplift::RestartAndUpdate diese Update-Liste wurde schon übergeben");
        m_handOverDeclined = true;
        return false;
    }
    QByteArray lines;
    for (const QString& name : m_filesInUse)
        lines += ToCp1252(name) + '\n';
    if (!WriteFileAtomically(folder + kSharedFilesName, lines))
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::RestartAndUpdate Fehler Schreiben der gesperrten Dateien");

    const QString commandLine = '"' + updateProgramPath + QStringLiteral("\" \"") + argument + '"';
    UPLIFT_LOG(LOGLEVEL_TRACE, "CUplift::RestartAndUpdate führe aus:\n\t%s", ToCp1252(commandLine).c_str());
    if (waitMs > 0)
        QThread::msleep(static_cast<unsigned long>(waitMs));
    QString error;
    if (!StartDetachedProcess(updateProgramPath, {argument}, {}, nullptr, &error)) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::RestartAndUpdate Fehler beim ausführen von:\n\t%s\n\t%s",
                   ToCp1252(commandLine).c_str(), ToCp1252(error).c_str());
        return false;
    }
    if (!m_listDigest.isEmpty())
        WriteFileAtomically(digestPath, m_listDigest.toLatin1());
    return true;
}

void CUpliftInstaller::ReadSharedFiles()
{
    m_filesInUse.clear();
    const std::optional<QByteArray> content =
        ReadWholeFile(GetProgramFolder() + kSharedFilesName, kMaxSharedFilesBytes);
    if (!content)
        return;
    for (QByteArray line : content->split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        m_filesInUse.append(FromCp1252(std::string_view(line.constData(), static_cast<std::size_t>(line.size()))));
    }
    if (!m_filesInUse.isEmpty() && m_filesInUse.back().isEmpty() && content->endsWith('\n'))
        m_filesInUse.removeLast();
    std::erase_if(m_entries, [this](const UpdateEntry& entry) { return !m_filesInUse.contains(entry.name); });
}

void CUpliftInstaller::DeleteSharedFiles()
{
    QFile::remove(GetProgramFolder() + kSharedFilesName);
    QFile::remove(GetProgramFolder() + kHandOverDigestName);
}
