#pragma once
// Where the running program lies. Paths keep their case; folders end in "/".

#include <QString>
#include <QStringList>

// Full path of the running executable.
QString GetExecutablePath();
// Folder of the running executable, ending in "/".
QString GetExecutableFolder();
// The program folder: the executable's folder without a trailing "debug/" or "release/"
// build folder, ending in "/".
QString GetProgramFolder();
// Removes a trailing build folder (for example "debug/" or "release/") from a folder,
// comparing without case; each suffix is tried once, in the order given.
QString StripBuildFolderSuffixes(const QString& folder, const QStringList& suffixes);
// Appends "/" when the folder does not end in one.
QString WithTrailingSeparator(const QString& folder);

// The path of a file that a file names, when it lies inside that folder: a relative name
// ("\\" read as "/") that stays inside after "." and ".." are resolved and after the links of
// its deepest existing part are followed (so a new file behind a linked folder counts where
// the link leads). Empty for an absolute name, one that leads out or one longer than a path
// may be.
QString ResolveInsideFolder(const QString& folder, const QString& fileName);

// Tests stand in for another executable (the folder layout of an installation).
void OverrideExecutablePathForTesting(const QString& path);
