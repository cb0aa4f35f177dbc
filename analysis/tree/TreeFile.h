#pragma once

// Inside the game-tree loader: what the reading of one file keeps, and the
// few rules that the reading, the assembly and the queries share. Nothing
// outside analysis/tree includes this.
#include "analysis/GameTree.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace Kvelar {

// One key line as kept: its name and value in the file's text.
struct TreeKey
{
    quint32 textAt = 0; // name, then value
    quint32 line : 30 = 0;
    quint32 op : 2 = TreeKeyLine::Set;
    quint16 nameSize = 0;
    quint16 valueSize = 0;
};
static_assert(sizeof(TreeKey) == 12);

// What one file's lines hold, read without regard to the files around it:
// so the files of a tree are read side by side and each read once.
struct ParsedTreeFile
{
    bool read = false;
    QString identity;
    QByteArray text; // UTF-8 names and values
    std::vector<TreeKey> keys;
    std::vector<TreeBlock> blocks; // file index unset; moved into the tree by its first reading
    std::vector<int> placed;       // where that tree holds each block
    std::vector<TreeBlock> *movedTo = nullptr; // that tree's blocks, while it is being loaded
    struct Include
    {
        int line = 0;
        QString name;
        bool vanillaMask = false; // a mask the released engines do not expand
        bool mask = false;
        QStringList targets;      // the files found, resolved
    };
    std::vector<Include> includes;
    // In line order: >= 0 a header opens blocks[step], < 0 includes[-step - 1].
    std::vector<qint32> steps;
    std::vector<LoadNote> notes; // file index unset
    bool dltxFeature = false;
    bool bom = false;
    // The mark was skipped and the first line holds nothing: read with the
    // mark, as the released engines do, it gives one key-before-section.
    bool bomLineBlank = false;
};

// The engines stop on a line this long or longer.
inline constexpr qsizetype LongLine = 4095;
// Deeper parent chains are cycles the check reports; stop looking there.
inline constexpr int MaxDepth = 64;
// Includes nested deeper than this are taken for a cycle.
inline constexpr qsizetype MaxIncludeDepth = 128;

// The item keys in TreeBlock::ItemKey order.
inline constexpr std::array<QByteArrayView, TreeBlock::ItemKeyCount> itemKeyNames{"class", "cost", "slot", "quest_item"};

inline quint32 sectionNameHash(const QString &lowerName)
{
    return quint32(qHash(QStringView(lowerName)));
}

inline int itemKeyOf(QByteArrayView name)
{
    for (size_t i = 0; i < itemKeyNames.size(); ++i) {
        if (name == itemKeyNames[i])
            return int(i);
    }
    return -1;
}

// The value the game stores: whitespace outside double quotes removed.
QString storedValue(const char *text, qsizetype size);

// Reads one file's bytes into `file`, in one pass, without regard to the
// files around it (FileParser.cpp).
void parseTreeFile(ParsedTreeFile &file, QByteArray bytes, bool dltx, QuotedValues quotes);

} // namespace Kvelar
