#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Kvelar {

class GameFileSystem;
class GameTree;

// Which mod wins: in a Mod Organizer 2 instance, the files more than one
// source gives (MO2's own view) and, what MO2 cannot see, the keys more
// than one mod sets, each in its own file (DLTX files all have names of
// their own), with the one the game ends with.

struct KeySetting
{
    QString origin; // the mod ("mods/Economy"), "overwrite", or the game's ("db/configs.db", "gamedata")
    QString mod;    // the layer: "mods/Economy", "overwrite"; empty for the game
    QString file;   // the tree's path of the file
    int line = 0;
    QString value;  // as written; a DLTX removal "!key" reads "(removed)"
};

struct KeyConflict
{
    QString section, key;
    KeySetting winner;        // the line the game's value comes from
    QList<KeySetting> losers; // the other lines that set it, in load order
};

struct FileConflict
{
    QString path;        // relative to the game folder
    QStringList origins; // the winner first
};

struct ModSummary
{
    QString mod;         // "mods/Economy", "overwrite"
    QString name;        // as modlist.txt names it
    int files = 0;       // configuration files it gives
    int keys = 0;        // key lines in them
    int overridden = 0;  // of its keys that two mods set, those a higher one wins
    int overrides = 0;   // of those, the ones it wins over another mod
};

struct ConflictReport
{
    QList<FileConflict> files;
    QList<KeyConflict> keys;  // by section, then key
    QList<ModSummary> mods;   // the highest priority first
};

// The conflicts of the mounted game `fs` whose system tree is `system`.
ConflictReport findConflicts(const GameFileSystem &fs, const GameTree &system);

} // namespace Kvelar
