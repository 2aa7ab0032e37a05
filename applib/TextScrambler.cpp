/*
 * Scrambles text by moving each alphabet character forward by a shift that depends on its
 * position; unscrambling moves it back by the same shift.
 */
#include "TextScrambler.h"

namespace {

// 64 distinct printable characters in an order of our own.
constexpr char kAlphabet[] = "q7Xk2LmZ-aN9pRc4TbW_eH0yUf6JsV1iOgD8lQnE3rYtKoB5hCxFzAuGwIjMvSdP";
static_assert(sizeof(kAlphabet) == 65, "the alphabet has 64 characters");

int IndexOf(QChar ch)
{
    // Non-ASCII characters and characters outside the alphabet stay unchanged in place.
    if (ch.unicode() > 0x7F)
        return -1;
    for (int i = 0; i < 64; ++i)
        if (kAlphabet[i] == ch.toLatin1())
            return i;
    return -1;
}

int Shift(qsizetype position)
{
    // Position 0 shifts by 29, position 1 by 40.
    return static_cast<int>((position * 11 + 29) % 64);
}

QString Substitute(const QString& text, int direction)
{
    QString result = text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int index = IndexOf(text.at(i));
        if (index < 0)
            continue;
        // Adding 64 keeps the result non-negative when unscrambling: index 26 at position 1 gives
        // -14, then 50.
        const int moved = ((index + direction * Shift(i)) % 64 + 64) % 64;
        result[i] = QChar::fromLatin1(kAlphabet[moved]);
    }
    return result;
}

} // namespace

QString ScrambleText(const QString& text)
{
    return Substitute(text, 1);
}

QString UnscrambleText(const QString& text)
{
    return Substitute(text, -1);
}
