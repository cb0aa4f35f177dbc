#pragma once

// A generated tree of the size and shape of today's largest mods (GAMMA on
// Anomaly's engine): ~1,300 files, ~26,000 sections, 550 DLTX mod files
// beside system.ltx with override sections, wildcard includes, comments on
// most lines (CP1251 text, colons), tabs, long lists, some UTF-8 files with
// a byte order mark.
#include "bench/BenchCommon.h"

#include <QByteArray>
#include <QString>

inline QByteArray gammaSection(const QByteArray &name, const QByteArray &parents, int seed, int keys)
{
    QByteArray s = "[" + name + "]" + parents + " ; \xEE\xF0\xF3\xE6\xE8\xE5: " + QByteArray::number(seed) + "\r\n";
    for (int k = 0; k < keys; ++k) {
        const int v = (seed * 31 + k * 17) % 9973;
        switch (k % 6) {
        case 0:
            s += "cost\t\t\t\t= " + QByteArray::number(v) + "\t; \xF6\xE5\xED\xE0: base price, see: trade\r\n";
            break;
        case 1:
            s += "; --- \xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0\xFB: group " + QByteArray::number(k) + " ---\r\n";
            break;
        case 2:
            s += "inv_weight          = " + QByteArray::number(v % 10) + ".5   // kg: weight\r\n";
            break;
        case 3:
            s += "ammo_class          = ammo_9x18_fmj, ammo_9x18_pmm, ammo_9x19_fmj, ammo_9x19_pbp ; list: ammo\r\n";
            break;
        case 4:
            s += "description         = \"st_gen_" + QByteArray::number(v) + " descr\" ; text: \"quoted\"\r\n";
            break;
        default:
            s += "hit_power_" + QByteArray::number(k) + "         = 0.47, 0.47, 0.47, 0.47 ; \xF3\xF0\xEE\xED: 12:30\r\n";
        }
    }
    if (seed % 40 == 0) // a long line now and then
        s += "upgrades = " + QByteArray(1800, 'u') + " ; long: yes\r\n";
    return s + "\r\n";
}

// Writes the tree below `game` (gamedata/configs/, an edition of CoP's
// layout); returns the number of sections it defines.
inline int gammaTree(const QString &game)
{
    const QString config = game + "/gamedata/configs/";
    QByteArray system = "; generated: a GAMMA-sized tree\r\n[wpn_base]\r\ncost = 1\r\nclass = WP_AK74\r\n"
                        "[af_base]\r\nclass = ARTEFACT\r\n\r\n"
                        "#include \"items\\weapons\\w_*.ltx\" ; wildcard: weapons\r\n"
                        "#include \"items\\items\\items_*.ltx\"\r\n"
                        "#include \"creatures\\m_*.ltx\"\r\n";
    int sections = 1;
    const struct { const char *folder; const char *prefix; int files; const char *parent; } groups[] = {
        {"items/weapons/", "w_", 320, ":wpn_base"},
        {"items/items/", "items_", 240, ":af_base"},
        {"creatures/", "m_", 90, ""},
        {"misc/", "misc_", 100, ""},
    };
    int seed = 0;
    for (const auto &group : groups) {
        for (int f = 0; f < group.files; ++f) {
            const QByteArray stem = QByteArray(group.prefix) + QByteArray::number(f);
            QByteArray body = (f % 25 == 0 ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + "; \xF4\xE0\xE9\xEB: " + stem + "\r\n";
            for (int s = 0; s < 28; ++s, ++sections)
                body += gammaSection(stem + "_s" + QByteArray::number(s), group.parent, ++seed, 14);
            writeFile(config + group.folder + QString::fromLatin1(stem) + ".ltx", body);
            if (QByteArray(group.folder) == "misc/")
                system += "#include \"misc\\" + stem + ".ltx\" ; misc: " + QByteArray::number(f) + "\r\n";
        }
    }
    writeFile(config + "system.ltx", system);
    // The mod files: overrides of existing sections, a few new sections.
    for (int m = 0; m < 550; ++m) {
        QByteArray body = "; mod: " + QByteArray::number(m) + "\r\n";
        for (int o = 0; o < 10; ++o) {
            const int f = (m * 7 + o) % 320;
            body += "![w_" + QByteArray::number(f) + "_s" + QByteArray::number((m + o) % 28) + "]\r\n"
                    "cost = " + QByteArray::number(m * 10 + o) + " ; override: price\r\n!inv_weight\r\n\r\n";
        }
        for (int s = 0; s < 9; ++s, ++sections)
            body += gammaSection("mod_" + QByteArray::number(m) + "_s" + QByteArray::number(s), ":wpn_base", ++seed, 8);
        writeFile(config + "mod_system_gen_" + QString::number(m).rightJustified(3, '0') + ".ltx", body);
    }
    return sections;
}
