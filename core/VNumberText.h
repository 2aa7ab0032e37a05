#pragma once
// A V-number held in place, up to kVNumberWidth characters. Devices and result rows keep
// theirs this way: copying it is a plain copy of characters, whereas copying a shared
// string takes a locked reference count on memory of its own, which over hundreds of
// thousands of rows costs more than the calculation of the rows itself.

#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <string>

constexpr int kVNumberWidth = 20;

class VNumberText
{
public:
    VNumberText() = default;
    // Longer texts are cut to kVNumberWidth characters, as the database columns are.
    VNumberText(const QString& text) { *this = text; }
    VNumberText(const char* text) : VNumberText(QString::fromUtf8(text)) {}
    VNumberText& operator=(const QString& text)
    {
        m_size = static_cast<std::uint8_t>(std::min<qsizetype>(text.size(), kVNumberWidth));
        std::copy_n(text.utf16(), m_size, m_text.begin());
        return *this;
    }

    QString ToString() const { return QString(reinterpret_cast<const QChar*>(m_text.data()), m_size); }
    operator QString() const { return ToString(); }
    std::string toStdString() const { return ToString().toStdString(); }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    bool contains(QChar c) const { return std::find(begin(), end(), c.unicode()) != end(); }

    friend bool operator==(const VNumberText& a, const VNumberText& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const VNumberText& a, const QString& b) { return a.ToString() == b; }
    friend bool operator==(const VNumberText& a, const char* b) { return a.ToString() == QString::fromUtf8(b); }
    friend std::ostream& operator<<(std::ostream& out, const VNumberText& text) { return out << text.toStdString(); }

private:
    const char16_t* begin() const { return m_text.data(); }
    const char16_t* end() const { return m_text.data() + m_size; }

    std::array<char16_t, kVNumberWidth> m_text{};
    std::uint8_t m_size = 0;
};
