#pragma once
// The update list "UpliftList.xml": root "uplift", one "updateentry" per file or folder in
// the order in which they are processed.

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

enum UpdateEntryFlags : int {
    UPDATE_FLAG_FILE = 1,
    UPDATE_FLAG_DIR = 2,
    UPDATE_FLAG_UPDATE_EXISTING = 4,
    UPDATE_FLAG_IGNORE_HASH = 8,
    UPDATE_FLAG_IGNORE_VERSION = 16,
    UPDATE_FLAG_COMPRESSION_ZIP = 32,
};

struct UpdateEntry
{
    QString name; // relative to the program folder, unscrambled
    int sizeKb = 0;
    int flags = 0;
    QString hash;
    QString version;
    QString packages;
};

// Each flag is set when the text holds its word anywhere (case-sensitive).
int ParseUpdateFlags(const QString& text);

// nullopt (and the parser's message) when the list is no well-formed XML or has no root
// "uplift"; rootMissing tells the two apart.
std::optional<std::vector<UpdateEntry>> ParseUpdateList(const QByteArray& content, QString* error = nullptr,
                                                        bool* rootMissing = nullptr);

// Newer as numbers part by part when both are four numbers ("1.10" after "1.9"); other texts
// compare byte by byte.
bool IsNewerVersion(const QString& listVersion, const QString& localVersion);

// An entry name with "/" separators.
QString NormalisedEntryName(const QString& name);
