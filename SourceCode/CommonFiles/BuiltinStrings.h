#pragma once
// Puts German texts into the built-in string table; the string registrations of the
// module list their ids and texts and call this once. A text the program's own table
// already has for an id stays: a program may give a shared id its own meaning.

#include <initializer_list>
#include <span>

#include "ResourceStrings.h"

struct BuiltinString
{
    unsigned id;
    const char* text; // UTF-8
};

inline void SetBuiltinStrings(std::span<const BuiltinString> strings)
{
    CStringTable& table = BuiltinStringTable();
    for (const BuiltinString& string : strings) {
        if (!table.Contains(string.id))
            table.Set(string.id, QString::fromUtf8(string.text));
    }
}

inline void SetBuiltinStrings(std::initializer_list<BuiltinString> strings)
{
    SetBuiltinStrings(std::span<const BuiltinString>(strings.begin(), strings.size()));
}
