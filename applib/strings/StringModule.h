#pragma once
// String tables as text, and the language string modules built from them.
//
// Table text (UTF-8): one string per line, the decimal id, a tab, the text. In the text
// "\n" stands for a line break, "\t" for a tab and "\\" for a backslash. Empty lines and
// lines beginning with "#" are skipped.
//
// A string module file ("ostrel_en.lng") is data, never code: the line
// "OSR-STRING-MODULE 1", a line with the file version block (FileVersion.h), then the
// table text.

#include <QByteArray>
#include <QString>

#include "ResourceStrings.h"

class CStringModule
{
public:
    static constexpr const char* kFileSuffix = ".lng";

    // Adds the strings of a table text; false (and the line in error) on a malformed line.
    static bool ParseTable(const QByteArray& text, CStringTable& table, QString* error = nullptr);
    // The module file for a table text and a version "a.b.c.d"; empty when the text is bad.
    static QByteArray Build(const QByteArray& tableText, const QString& versionText, QString* error = nullptr);
    // Reads a module file: 0, ERROR_FILE_NOT_FOUND when it cannot be read, ERROR_BAD_FORMAT
    // when it is no string module. The table is filled only on success.
    static int Load(const QString& path, CStringTable& table);
};
