/*
 * Reads four-part version numbers from files and from the running program. ReadFromFile reads the
 * first 4096 bytes of a file once. For a 64-bit little-endian ELF file it looks for a note named
 * kNoteName through the program headers. For any other file, or when no such note is found, it
 * scans those same bytes for the marker. ReadFileVersion keeps each path's answer in a
 * process-wide cache, guarded by one mutex and checked against the file's size and modification
 * time, so a changed file is read again. ProgramFileVersion takes the running program's block from
 * a linked note in memory when one is present.
 */
#include "FileVersion.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <cstring>
#include <elf.h>
#include <sys/stat.h>

#include "ProgramFolder.h"

// The note of the running program (cmake/fileversion.cpp.in); absent in a program built
// without one.
extern "C" __attribute__((weak)) const char osr_file_version_note[];

namespace {

// Where a data file carries its block, and how much of a program's notes is read at most.
constexpr qint64 kHeaderBytes = 4096;
// This caps both a whole note segment read through ReadAt and each note's name and description
// size.
constexpr qint64 kMaxNoteBytes = 64 * 1024;
// With at most 256 headers of 56 bytes each, the header table is at most 14336 bytes, which stays
// under the ReadAt cap.
constexpr int kMaxProgramHeaders = 256;
// sizeof counts the terminating NUL, so this matches a note whose n_namesz is 4.
constexpr char kNoteName[] = "OSR";

// Assembled at run time, so the reader's own code holds no complete marker.
QByteArray Marker()
{
    return QByteArray("OSR_FILE_") + QByteArray("VERSION\x1f");
}

// Each occurrence of the marker is tried in turn. The first one followed by four numbers of 1 to 5
// digits and a 0x1F wins, and any other occurrence is passed over.
std::optional<FileVersionNumbers> FindBlock(const QByteArray& content)
{
    const QByteArray marker = Marker();
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})\\.(\\d{1,5})\\x1f"));
    for (qsizetype at = content.indexOf(marker); at >= 0; at = content.indexOf(marker, at + 1)) {
        // 24 bytes is the longest block tail: four 5-digit parts, three dots and the closing 0x1F.
        const QString tail = QString::fromLatin1(content.mid(at + marker.size(), 24));
        const auto match = pattern.match(tail);
        if (match.hasMatch())
            return FileVersionNumbers{match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                                      match.captured(4).toInt()};
    }
    return std::nullopt;
}

// This gives empty bytes when the size is over the cap, the offset lies past the end, or the seek
// fails. A read cut short by the end of the file gives fewer bytes, so callers check the length.
QByteArray ReadAt(QFile& file, quint64 offset, quint64 size)
{
    if (size > static_cast<quint64>(kMaxNoteBytes) || offset > static_cast<quint64>(file.size()) ||
        !file.seek(static_cast<qint64>(offset)))
        return {};
    return file.read(static_cast<qint64>(size));
}

// The block in the "OSR" note of a 64-bit little-endian ELF file, found through its program
// headers; nullopt when the file is no such file or has no such note.
std::optional<FileVersionNumbers> FindInElfNotes(QFile& file, const QByteArray& head)
{
    // The head must hold a full 64-byte ELF header with the magic, 64-bit class and little-endian
    // data; anything else counts as a data file.
    if (head.size() < static_cast<qsizetype>(sizeof(Elf64_Ehdr)) ||
        std::memcmp(head.constData(), ELFMAG, SELFMAG) != 0 || head[EI_CLASS] != ELFCLASS64 ||
        head[EI_DATA] != ELFDATA2LSB)
        return std::nullopt;
    Elf64_Ehdr header;
    std::memcpy(&header, head.constData(), sizeof header);
    // The memcpy stride below assumes each entry is exactly one Elf64_Phdr.
    if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum > kMaxProgramHeaders)
        return std::nullopt;
    const QByteArray programHeaders = ReadAt(file, header.e_phoff, quint64{header.e_phnum} * sizeof(Elf64_Phdr));
    if (programHeaders.size() != static_cast<qsizetype>(header.e_phnum * sizeof(Elf64_Phdr)))
        return std::nullopt;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, programHeaders.constData() + i * sizeof segment, sizeof segment);
        if (segment.p_type != PT_NOTE)
            continue;
        // A segment over the cap reads as empty, so its note walk does nothing and the next
        // segment is tried.
        const QByteArray notes = ReadAt(file, segment.p_offset, segment.p_filesz);
        // Each note: name size, description size, type, then name and description, each
        // padded to 4 bytes.
        qsizetype at = 0;
        while (at + static_cast<qsizetype>(sizeof(Elf64_Nhdr)) <= notes.size()) {
            Elf64_Nhdr note;
            std::memcpy(&note, notes.constData() + at, sizeof note);
            const qsizetype name = at + sizeof note;
            // Sizes round up to a multiple of 4: a name size of 4 stays 4, so the description
            // starts 16 bytes past the note; a description size of 25 becomes 28.
            const qsizetype description = name + ((qsizetype{note.n_namesz} + 3) & ~qsizetype{3});
            const qsizetype next = description + ((qsizetype{note.n_descsz} + 3) & ~qsizetype{3});
            // A note that runs past the segment ends the walk of that segment.
            if (note.n_namesz > kMaxNoteBytes || note.n_descsz > kMaxNoteBytes || next > notes.size())
                break;
            // Only the first note with this name is used; if its description holds no block the
            // result is nullopt, and no later note is looked at.
            if (note.n_namesz == sizeof kNoteName &&
                std::memcmp(notes.constData() + name, kNoteName, sizeof kNoteName) == 0)
                return FindBlock(notes.mid(description, note.n_descsz));
            at = next;
        }
    }
    return std::nullopt;
}

std::optional<FileVersionNumbers> ReadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The same head serves the ELF check and, failing it, the data-file scan.
    const QByteArray head = file.read(kHeaderBytes);
    if (const auto version = FindInElfNotes(file, head))
        return version;
    return FindBlock(head);
}

struct CachedVersion
{
    qint64 size = -1;
    qint64 modifiedNs = 0;
    std::optional<FileVersionNumbers> version;
};

QString Text(const std::optional<FileVersionNumbers>& version)
{
    const FileVersionNumbers numbers = version.value_or(FileVersionNumbers{0, 0, 0, 0});
    return QStringLiteral("%1.%2.%3.%4").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]).arg(numbers[3]);
}

} // namespace

QByteArray FileVersionBlock(const QString& versionText)
{
    return Marker() + versionText.toLatin1() + '\x1f';
}

std::optional<FileVersionNumbers> ReadFileVersion(const QString& path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    // For example, 1 s and 5 ns give 1000000005.
    const qint64 modifiedNs = qint64{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec;

    static QMutex mutex;
    static QHash<QString, CachedVersion> cache;
    {
        const QMutexLocker lock(&mutex);
        const auto found = cache.constFind(path);
        // An unreadable file is cached as nullopt too and is not read again until its size or time
        // changes; a failed stat above caches nothing.
        if (found != cache.cend() && found->size == status.st_size && found->modifiedNs == modifiedNs)
            return found->version;
    }
    // The read runs outside the lock, so two threads may read one path at once; the later insert
    // replaces the earlier one.
    const std::optional<FileVersionNumbers> version = ReadFromFile(path);
    const QMutexLocker lock(&mutex);
    cache.insert(path, CachedVersion{status.st_size, modifiedNs, version});
    return version;
}

QString FileVersionText(const QString& path)
{
    return Text(ReadFileVersion(path));
}

std::optional<FileVersionNumbers> ProgramFileVersion()
{
    static const QString running = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    const QString program = GetExecutablePath();
    // When the path differs from the one the process runs from, or no note was linked in, the file
    // is read like any other.
    if (program != running || osr_file_version_note == nullptr)
        return ReadFileVersion(program);
    // The note's header and its name ("OSR" and a NUL) come before the block.
    static const std::optional<FileVersionNumbers> own =
        FindBlock(QByteArray(osr_file_version_note + sizeof(Elf64_Nhdr) + sizeof kNoteName, 48));
    return own;
}

QString ProgramFileVersionText()
{
    return Text(ProgramFileVersion());
}
