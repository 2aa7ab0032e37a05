/*
 * Reads and writes CFlowTable's byte form: a 4-byte little-endian count, then 32 bytes per point,
 * with the four columns' doubles at offsets 0, 8, 16 and 24. FromBytes checks the whole length
 * before it resizes anything, so a rejected array leaves the columns untouched.
 */
#include "FlowTable.h"

#include <QtEndian>
#include <cstdint>
#include <cstring>

namespace {

constexpr qsizetype kHeaderSize = 4;
constexpr qsizetype kPointSize = 32;

double ReadDouble(const char* at)
{
    // qFromLittleEndian reads through a plain char pointer with no alignment need; memcpy then
    // reinterprets the 64 bits as a double.
    const std::uint64_t bits = qFromLittleEndian<std::uint64_t>(at);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void WriteDouble(char* at, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian<std::uint64_t>(bits, at);
}

} // namespace

void CFlowTable::Resize(int count)
{
    // All four columns are kept the same length, because Count reads only A.
    A.resize(count);
    B.resize(count);
    C.resize(count);
    D.resize(count);
}

bool CFlowTable::FromBytes(const QByteArray& bytes)
{
    if (bytes.size() < kHeaderSize)
        return false;
    const std::int32_t count = qFromLittleEndian<std::int32_t>(bytes.constData());
    if (count < 0)
        return false;
    // In 64 bits, so that no count can wrap around to a length that happens to match.
    const std::int64_t expected = kHeaderSize + kPointSize * static_cast<std::int64_t>(count);
    // For example, a count of 2 needs 4 + 32 × 2 = 68 bytes; 67 or 69 bytes is refused.
    if (expected != static_cast<std::int64_t>(bytes.size()))
        return false;

    Resize(count);
    const char* point = bytes.constData() + kHeaderSize;
    for (int i = 0; i < count; ++i, point += kPointSize) {
        A[i] = ReadDouble(point);
        B[i] = ReadDouble(point + 8);
        C[i] = ReadDouble(point + 16);
        D[i] = ReadDouble(point + 24);
    }
    return true;
}

QByteArray CFlowTable::ToBytes() const
{
    const int count = Count();
    // The array is zero-filled at its final size once, and then written in place.
    QByteArray bytes(kHeaderSize + kPointSize * count, '\0');
    char* data = bytes.data();
    qToLittleEndian<std::int32_t>(count, data);
    char* point = data + kHeaderSize;
    for (int i = 0; i < count; ++i, point += kPointSize) {
        WriteDouble(point, A[i]);
        WriteDouble(point + 8, B[i]);
        WriteDouble(point + 16, C[i]);
        WriteDouble(point + 24, D[i]);
    }
    return bytes;
}
