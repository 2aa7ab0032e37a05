#pragma once
// The databases of these tests are the sample files in bin/: the program is made to lie
// there, so both databases open the way a program opens them.

#include "DeviceDatabase.h"
#include "ProgramFolder.h"
#include "SubstanceDb.h"

inline void LiveInBinFolder()
{
    OverrideExecutablePathForTesting(QStringLiteral(OSR_BIN_DIR "/ostrel"));
}
