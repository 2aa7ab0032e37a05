#pragma once
// Four-part file versions. Every built program and string module carries a version block
// ("OSR_FILE_VERSION", 0x1F, "a.b.c.d", 0x1F): a program in an ELF note (named "OSR"), a
// string module in its header. Only a bounded part of a file is read to find it: the program
// headers and the notes they point to, or the first kilobytes of any other file. Each file's
// answer is kept for the process as long as the file keeps its size and time.

#include <QString>
#include <array>
#include <optional>

using FileVersionNumbers = std::array<int, 4>;

// The version of a file; nullopt when it carries none (or cannot be read).
std::optional<FileVersionNumbers> ReadFileVersion(const QString& path);
// "%d.%d.%d.%d"; "0.0.0.0" for a file without a version.
QString FileVersionText(const QString& path);
// The version block a data file (a string module) writes into its header.
QByteArray FileVersionBlock(const QString& versionText);

// The running program's own version, from its memory: its file is not read. While a test
// stands in for another executable, that file's version.
std::optional<FileVersionNumbers> ProgramFileVersion();
QString ProgramFileVersionText();
