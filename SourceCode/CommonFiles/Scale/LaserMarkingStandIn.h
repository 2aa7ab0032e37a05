#pragma once
// The stand-in for the laser marking system's automation object: it appends every command
// text and every output trigger to a file that a registry setting names, so tests and
// people can see what would have been marked. Without that setting there is no marking
// system, and creating the object fails.

#include <functional>

#include <QString>

// HKEY_CURRENT_USER key and value that name the file.
inline constexpr const char* kLaserStandInKey = "Software\\OSTREL\\LaserMarkingStandIn";
inline constexpr const char* kLaserStandInFileValue = "CommandFile";

// Registers the stand-in under "Foba.Document" (once per process).
void RegisterLaserMarkingStandIn();
// Sets or (empty path) removes the setting.
bool SetLaserStandInFile(const QString& path);
// Tests: runs before each command the stand-in takes, on the thread that gives it (empty: none).
void SetLaserStandInBeforeCommand(std::function<void()> hook);
