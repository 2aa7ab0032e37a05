#pragma once
// RFC 1321 message digests; the update list stores them as 32 lower-case hex digits.

#include <QString>
#include <cstdint>
#include <cstdio>
#include <string>

#include "WinTypes.h"

class MD5
{
public:
    MD5();
    // Reads the open file to its end (and closes it), then finalises.
    explicit MD5(std::FILE* file);

    void update(const unsigned char* bytes, std::size_t count);
    // Reads the open file in 1024-byte blocks to its end, then closes it.
    void update(std::FILE* file);
    // FALSE, with nothing added, when the file cannot be opened.
    BOOL update_file(const QString& path);
    void finalize();

    // The 16 digest bytes; empty (and a complaint on stderr) before finalize.
    std::string raw_digest() const;
    // 32 lower-case hexadecimal digits; empty (and a complaint on stderr) before finalize.
    std::string hex_digest() const;

private:
    void transform(const unsigned char block[64]);

    std::uint32_t m_state[4];
    std::uint32_t m_count[2]; // bits, low half first
    unsigned char m_buffer[64];
    unsigned char m_digest[16];
    bool m_finalized = false;
};

// The digest of a whole file; the digest of no bytes when it cannot be read.
std::string FileMD5(const QString& path);
