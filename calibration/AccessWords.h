#pragma once
// The two access words that give the expert (1) and administrator (2) levels. They are
// settings of the machine, kept only as salted yescrypt digests in the machine-wide
// registry, which only an administrator can write, and read only from a file that root owns
// and that neither group nor others may write; the words themselves are never stored or
// logged. A word that is not set matches no password.

#include <QString>

class CAccessWords
{
public:
    // HKEY_LOCAL_MACHINE key and the value names of the digests.
    static QString Key();
    static QString ValueName(int level);

    // The access level of a password: 1 when it is the level-1 word, else 2 when it is the
    // level-2 word, else 0. Exact and case-sensitive.
    static int LevelOf(const QString& password);
    // Whether a password is the word of a level (1 or 2).
    static bool Matches(int level, const QString& password);

    // Stores the digest of a new word; false for an empty word, a level other than 1 or 2,
    // or when the setting cannot be written (no administrator).
    static bool SetWord(int level, const QString& word, QString* error = nullptr);
    // Forgets the word of a level; false when the setting cannot be written.
    static bool ClearWord(int level, QString* error = nullptr);
    static bool IsSet(int level);

    // A new salted digest of a word; empty when the system's digest fails.
    static QByteArray Digest(const QByteArray& word);
    // Whether a word gives the digest; compared in constant time.
    static bool Verify(const QByteArray& word, const QByteArray& digest);
};
