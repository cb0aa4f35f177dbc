#pragma once

#include <QString>

namespace Kvelar {

// The three editions in the order of the edition choice.
struct Edition
{
    QString name;         // shown to the user
    QString key;          // the settings file's section
    QString configFolder; // below "gamedata" of the game folder
};

const Edition &editionAt(int index);

} // namespace Kvelar
