#pragma once
// The switches of the core program. Each "-" or "/" on the command line is followed by the
// whole rest of the line, which must equal a switch word (any letter case); the first
// match decides, and a switch word followed by more text matches nothing.

#include <QString>

enum class CoreSwitch { None, UnregServer, RegServer, Service };

CoreSwitch ParseCoreCommandLine(const QString& commandLine);
