#pragma once
// INI-style settings files ("[Section]", "Key=Value"), read the way the Windows profile
// functions read them: section and key names compare without case; a missing file,
// section or key gives the default.

#include <QString>

QString ReadIniString(const QString& path, const QString& section, const QString& key, const QString& fallback);
// The leading integer of the value, like GetPrivateProfileInt.
long long ReadIniInt(const QString& path, const QString& section, const QString& key, long long fallback);
