#pragma once
// Puts German texts into the built-in string table; the string registrations of the
// module list their ids and texts and call this once.

#include <initializer_list>

#include "ResourceStrings.h"

struct BuiltinString
{
    unsigned id;
    const char* text; // UTF-8
};

inline void SetBuiltinStrings(std::initializer_list<BuiltinString> strings)
{
    for (const BuiltinString& string : strings)
        BuiltinStringTable().Set(string.id, QString::fromUtf8(string.text));
}
