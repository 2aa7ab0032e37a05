#pragma once
// The start of the core program: the switches, the checks before serving, and the texts of
// a failed start.

#include <QString>

#include "HResult.h"

// A process exit code for a result: 0 for success, else a non-zero code (the low byte of
// the result where that is not 0).
int ExitCodeOf(HRESULT hr);

// The core program; commandLine is everything behind the program's path. Returns the exit
// code.
int WinMain(const QString& commandLine);
