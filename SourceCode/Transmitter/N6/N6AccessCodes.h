#pragma once
// The access codes of the device login, kept in "N6.cfg" beside the plug-in (the program
// folder's "Extensions/"), never in the code. The file is text, one "Key=Value" per line:
//
//   Level0=ABCD        four printable ASCII characters (access level 0 and the logout)
//   Level1=305419896   a 32-bit number, decimal or "0x" hexadecimal (access level 1)
//   Level2=0x9ABCDEF0  the same for access level 2
//
// Keys compare without case; blank lines and lines starting with "#" or ";" are skipped.
// Only a regular file of the running user that nobody else may read or write is used.
// Codes are never logged or shown.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

class CN6AccessCodes
{
public:
    static constexpr const char* kFileName = "N6.cfg";
    static constexpr qint64 kMaxFileSize = 4096;

    enum class LoadResult {
        Ok,
        Missing,    // no such file, or it cannot be read
        NotPrivate, // not a regular file of the running user with mode 0600 or stricter
        TooLarge,
        Malformed, // a line that is no "Key=Value" of a known key with a valid value
    };

    LoadResult Load(const QString& path);
    // The keys of a file's text; the codes of valid lines are kept even when others fail.
    LoadResult Parse(const QByteArray& text);

    // The 32-bit code sent for an access level (0, 1 or 2): level 0 is its four characters
    // taken as a little-endian number. Empty when the file gave none.
    std::optional<std::uint32_t> Code(int level) const;

    // The file beside the plug-in: in the program folder's "Extensions/", the only folder
    // the program loads plug-ins from.
    static QString PathIn(const QString& programFolder);
    // A reason for the log, without any code.
    static QString ResultText(LoadResult result);

private:
    std::optional<std::uint32_t> m_codes[3];
};
