#pragma once

#include <QString>
#include <QStringList>

namespace Kvelar {

// The files that today's include forms name, as the engines that read them
// find them: a '*' in an include's file name, and the DLTX mod files beside
// a root file. Shared by the analysis's walk and the game-tree model.

// True when the file name of an include path (after its last '/' or '\')
// holds a '*'.
bool isIncludeMask(const QString &path);

// True when `name` fits `mask` without regard to letter case; '*' stands for
// any run of characters.
bool fitsMask(const QString &name, const QString &mask);

// The files of the mask's folder (found without regard to letter case) that
// fit its file name, in the order of their lower-cased names; subfolders are
// not searched, and `includingFile` is left out. Each path is the mask's
// folder part as written plus the file's name as it stands on disk. Empty
// when nothing fits.
QStringList includeMaskMatches(const QString &maskPath, const QString &includingFile);

// The DLTX mod files of a root file (`mod_<root>_*.ltx` beside
// `<root>.ltx`), in the order of their lower-cased names; a file that fits
// `mod_<root>_<x>_*.ltx` where `<root>_<x>.ltx` stands beside them belongs
// to that root and is left out. Paths are the root's folder as given plus
// the names on disk.
QStringList modFilesOf(const QString &rootFile);

} // namespace Kvelar
