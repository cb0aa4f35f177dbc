#pragma once

#include <QCoreApplication>
#include <QString>
#include <array>

namespace Kvelar {

// The three games, in the order of the edition choice.
struct Edition
{
    QString key;          // the settings file's section; its traders are in "Traders_" + key
    const char *titleSource; // shown to the user, translated: title()
    QString configFolder; // below the game folder, joined as written
    QString shortName;    // on the command line
    QString title() const { return QCoreApplication::translate("Editions", titleSource); }
};

inline const std::array<Edition, 3> &editions()
{
    static const std::array<Edition, 3> table = {{
        {QStringLiteral("SoC"), QT_TRANSLATE_NOOP("Editions", "Тень Чернобыля"), QStringLiteral("\\gamedata\\config\\"), QStringLiteral("soc")},
        {QStringLiteral("CS"), QT_TRANSLATE_NOOP("Editions", "Чистое Небо"), QStringLiteral("\\gamedata\\configs\\"), QStringLiteral("cs")},
        {QStringLiteral("CoP"), QT_TRANSLATE_NOOP("Editions", "Зов Припяти"), QStringLiteral("\\gamedata\\configs\\"), QStringLiteral("cop")},
    }};
    return table;
}

// The edition at a place of the choice; out of range, the nearest one.
inline const Edition &editionAt(int index)
{
    return editions()[size_t(qBound(0, index, int(editions().size()) - 1))];
}

// The place of the edition of that command-line name (any letter case), or -1.
inline int editionIndex(const QString &shortName)
{
    for (size_t i = 0; i < editions().size(); ++i) {
        if (editions()[i].shortName.compare(shortName, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

} // namespace Kvelar
