#pragma once
// Files the suite writes whole go to a temporary file in the same folder, which is then
// renamed over the old one: a failed write never destroys what was there.

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <optional>

// permissions: when given, the new file gets exactly these (for example owner-only for
// files that hold a password); otherwise an existing file's are kept.
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr,
                         std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// The same for the content of the file source, streamed (never held whole in memory); fails
// when source holds more than maxBytes.
bool CopyFileAtomically(const QString& source, const QString& path, qint64 maxBytes, QString* error = nullptr,
                        std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Reads a whole file; nullopt when it cannot be opened.
std::optional<QByteArray> ReadWholeFile(const QString& path);
// The same for a file that a file names: nullopt also when it holds more than maxBytes (a
// device such as /dev/zero never ends).
std::optional<QByteArray> ReadWholeFile(const QString& path, qint64 maxBytes);
