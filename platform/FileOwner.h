#pragma once
// Whose a file is. A setting or log in a folder others may write is used only when the user
// the program runs as owns it: another user's file there is left alone.

#include <sys/stat.h>
#include <unistd.h>

inline bool IsOwnFile(const struct stat& info)
{
    return info.st_uid == ::geteuid();
}
