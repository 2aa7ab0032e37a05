/*
 * Computes RFC 1321 digests a piece at a time: update gathers bytes in a 64-byte buffer and gives
 * each full block to transform, which mixes it into four state words, while a 64-bit count of bits
 * is kept in two halves. finalize pads the message, appends the bit count, writes the state out as
 * the 16 digest bytes and marks the object finished. After that, update and finalize only complain
 * on stderr, and the digest getters answer only from then on.
 */
#include "MD5.h"

#include <QFile>
#include <cstring>

namespace {

constexpr std::uint32_t RotateLeft(std::uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

constexpr std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return (x & y) | (~x & z);
}
constexpr std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return (x & z) | (y & ~z);
}
constexpr std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return x ^ y ^ z;
}
constexpr std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return y ^ (x | ~z);
}

// Per-step shift amounts and sine-derived constants of RFC 1321 (a row a round).
// clang-format off
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
// clang-format on
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Writes each word low byte first, the byte order MD5 uses for both the length and the digest.
void Encode(unsigned char* out, const std::uint32_t* in, std::size_t words)
{
    for (std::size_t i = 0; i < words; ++i)
        for (int b = 0; b < 4; ++b)
            out[i * 4 + b] = static_cast<unsigned char>(in[i] >> (8 * b));
}

} // namespace

// Starts from the standard initial state words, a bit count of zero and an empty buffer.
MD5::MD5() : m_state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}, m_count{0, 0}, m_buffer{}, m_digest{}
{
}

MD5::MD5(std::FILE* file) : MD5()
{
    update(file);
    finalize();
}

void MD5::transform(const unsigned char block[64])
{
    std::uint32_t x[16];
    // Reads the block as 16 little-endian words.
    for (int i = 0; i < 16; ++i)
        x[i] = static_cast<std::uint32_t>(block[i * 4]) | (static_cast<std::uint32_t>(block[i * 4 + 1]) << 8) |
               (static_cast<std::uint32_t>(block[i * 4 + 2]) << 16) |
               (static_cast<std::uint32_t>(block[i * 4 + 3]) << 24);
    std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (int step = 0; step < 64; ++step) {
        std::uint32_t f;
        int index;
        // Each of the four rounds of 16 steps has its own mixing function and its own order of
        // message words; in round two, step 17 uses word (5*17+1)%16 = 6.
        switch (step / 16) {
        case 0:
            f = F(b, c, d);
            index = step;
            break;
        case 1:
            f = G(b, c, d);
            index = (5 * step + 1) % 16;
            break;
        case 2:
            f = H(b, c, d);
            index = (3 * step + 5) % 16;
            break;
        default:
            f = I(b, c, d);
            index = (7 * step) % 16;
            break;
        }
        const std::uint32_t next = b + RotateLeft(a + f + kSine[step] + x[index], kShift[step]);
        // The registers rotate: the new value becomes b and the other three each move one place.
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The block's result is added onto the running state, not put in its place.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void MD5::update(const unsigned char* bytes, std::size_t count)
{
    if (m_finalized) {
        std::fputs("MD5::update:  Can't update a finalized digest!\n", stderr);
        return;
    }
    if (count == 0)
        return;
    // The number of bytes already waiting in the buffer: the bit count divided by 8, modulo 64.
    std::size_t index = (m_count[0] >> 3) & 0x3F;
    // The sum is taken in 64 bits, so a carry out of the low half reaches the high half.
    const std::uint64_t bits =
        (static_cast<std::uint64_t>(m_count[1]) << 32 | m_count[0]) + (static_cast<std::uint64_t>(count) << 3);
    m_count[0] = static_cast<std::uint32_t>(bits);
    m_count[1] = static_cast<std::uint32_t>(bits >> 32);

    const std::size_t space = 64 - index;
    std::size_t i = 0;
    // Example: with 36 bytes buffered and 30 added, 28 fill the buffer and one block is
    // transformed; no further whole block fits, so the last 2 bytes start a new buffer.
    if (count >= space) {
        std::memcpy(m_buffer + index, bytes, space);
        transform(m_buffer);
        for (i = space; i + 63 < count; i += 64)
            transform(bytes + i);
        index = 0;
    }
    std::memcpy(m_buffer + index, bytes + i, count - i);
}

void MD5::update(std::FILE* file)
{
    if (!file)
        return;
    unsigned char block[1024];
    std::size_t read;
    while ((read = std::fread(block, 1, sizeof block, file)) > 0)
        update(block, read);
    std::fclose(file);
}

BOOL MD5::update_file(const QString& path)
{
    // encodeName gives the path in the local file-name encoding that fopen expects.
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return FALSE;
    update(file);
    return TRUE;
}

void MD5::finalize()
{
    if (m_finalized) {
        std::fputs("MD5::finalize:  Already finalized this digest!\n", stderr);
        return;
    }
    unsigned char bits[8];
    // The length is taken before padding, because the padding calls to update change the count.
    Encode(bits, m_count, 2);
    const std::size_t index = (m_count[0] >> 3) & 0x3F;
    // Pads to 56 bytes modulo 64 so that the 8 length bytes end a block; an index of 60 gives 60
    // bytes of padding, 120 in all.
    const std::size_t padding = index < 56 ? 56 - index : 120 - index;
    static const unsigned char kPadding[64] = {0x80};
    update(kPadding, padding);
    update(bits, 8);
    Encode(m_digest, m_state, 4);
    std::memset(m_buffer, 0, sizeof m_buffer);
    m_finalized = true;
}

std::string MD5::raw_digest() const
{
    if (!m_finalized) {
        std::fputs("MD5::raw_digest:  Can't get digest if you haven't finalized the digest!\n", stderr);
        return {};
    }
    // The length is given explicitly because digest bytes may be zero.
    return std::string(reinterpret_cast<const char*>(m_digest), 16);
}

std::string MD5::hex_digest() const
{
    if (!m_finalized) {
        std::fputs("MD5::hex_digest:  Can't get digest if you haven't finalized the digest!", stderr);
        return {};
    }
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : m_digest) {
        // High nibble first, two digits per byte.
        text.push_back(kHex[byte >> 4]);
        text.push_back(kHex[byte & 0xF]);
    }
    return text;
}

std::string FileMD5(const QString& path)
{
    MD5 digest;
    // A file that cannot be opened adds nothing, so the result is then the digest of no bytes.
    digest.update_file(path);
    digest.finalize();
    return digest.hex_digest();
}
