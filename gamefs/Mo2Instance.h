#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Kvelar {

// A Mod Organizer 2 instance as MO2 lays the game out for the engine: the
// game folder, then the profile's enabled mods from the lowest priority to
// the highest, then overwrite/. Each layer mirrors the game folder.
struct Mo2Layer
{
    QString origin; // "mods/Weapon Pack", "overwrite"; empty for the game folder
    QString folder; // its real folder
    QString mod;    // the mod's name as modlist.txt spells it (empty for the others)
};

struct Mo2Instance
{
    QString folder;              // holding ModOrganizer.ini
    QString gameFolder;          // the game it lays out (gamePath)
    QString profile;             // the profile read
    QString overwrite;           // the overwrite folder
    QList<Mo2Layer> layers;      // lowest first: the game folder, the mods, overwrite
    QStringList warnings;        // a listed mod missing on disk, and the like
    QString error;               // set: the instance cannot be read, and why
};

// True when `folder` holds ModOrganizer.ini (any letter case).
bool isMo2Instance(const QString &folder);

// Reads the instance of `folder`: its ModOrganizer.ini, the profile named
// (empty: its selected_profile, else "Default") and that profile's
// modlist.txt. `error` is set when the ini, the game or the profile cannot
// be found; a listed mod without a folder is only a warning.
Mo2Instance readMo2Instance(const QString &folder, const QString &profile = {});

// A value of an INI file Qt wrote: `@ByteArray(...)` with its escapes, or a
// plain or quoted text.
QString qtIniValue(const QString &written);

// A Windows path of an instance (drive letter, backslashes) on this system:
// on Linux through the `dosdevices/<drive>:` link of the Wine prefix that
// holds `instanceFolder`; as written elsewhere. Empty, with what was tried
// in `error`, when it cannot be resolved.
QString hostPathOf(const QString &windowsPath, const QString &instanceFolder, QString *error);

} // namespace Kvelar
