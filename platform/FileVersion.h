#pragma once
// Four-part file versions. Every built program and string module carries a version block
// ("OSR_FILE_VERSION", 0x1F, "a.b.c.d", 0x1F) that is found again by scanning the file.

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
