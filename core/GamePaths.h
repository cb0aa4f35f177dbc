#pragma once

#include <QString>

namespace Kvelar {

// Game trees are written on Windows: names use backslashes and their letter
// case need not match the disk. These helpers give Linux the same lookups.

// The game's own path text as a native path: backslashes become '/'.
QString nativeGamePath(const QString &gamePath);

// Folder + "/" + name, the name's backslashes turned into '/'; plain joining,
// no "." or ".." handling, as the walk expects.
QString joinGamePath(const QString &folder, const QString &name);

// The path of an existing file or folder that `path` names on a
// case-insensitive file system: the exact spelling first, else per component
// the first entry of that folder that matches without regard to case.
// Trailing blanks and dots of the last component are ignored, as on Windows.
// Empty when nothing matches.
QString resolveExistingPath(const QString &path);

// Where a file that may not exist yet should be written: the existing file if
// there is one (any case), else its folder resolved and its name as given.
QString resolveWritablePath(const QString &path);

// True when `path` names an existing regular file (a folder is not a file).
bool gameFileExists(const QString &path);

} // namespace Kvelar
