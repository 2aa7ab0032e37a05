#pragma once
// Keeps update-list file names and the stored FTP password out of plain sight. A
// reversible, length-keeping substitution that depends on the position; no encryption.

#include <QString>

QString ScrambleText(const QString& text);
QString UnscrambleText(const QString& text);

class CTextScrambler
{
public:
    QString Scramble(const QString& text) const { return ScrambleText(text); }
    QString Unscramble(const QString& text) const { return UnscrambleText(text); }
};
