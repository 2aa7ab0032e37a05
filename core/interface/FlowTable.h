#pragma once
// A table of support points with four columns (A, B, C, D), and its byte-array form on the
// automation interface: a signed 32-bit point count, then per point the four columns as
// IEEE 754 doubles, all little-endian.

#include <QByteArray>
#include <vector>

class CFlowTable
{
public:
    int Count() const { return static_cast<int>(A.size()); }
    void Resize(int count);

    // False when the bytes are not exactly one whole table (a negative count, or a length
    // other than 4 + 32 x count); the table is then unchanged.
    bool FromBytes(const QByteArray& bytes);
    QByteArray ToBytes() const;

    std::vector<double> A;
    std::vector<double> B;
    std::vector<double> C;
    std::vector<double> D;
};
