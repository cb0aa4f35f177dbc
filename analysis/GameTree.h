#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace Kvelar {

// The rules a tree is loaded by: the released engines of the three
// editions, or DLTX (Anomaly's loader and its descendants: wildcard
// includes, mod files beside a root, override sections).
enum class TreeRules { Vanilla, Dltx };
enum class RulesChoice { ByTree, Vanilla, Dltx };
// How a value whose double quotes do not close is read: on its line only
// (the first game), or on through the following lines to the closing quote
// (the later games and DLTX), which the game then reads as one value.
enum class QuotedValues { OneLine, SpanLines };
// The first game reads one line; the others read on.
inline QuotedValues quotedValuesOf(int edition) { return edition == 0 ? QuotedValues::OneLine : QuotedValues::SpanLines; }

// What the loader met on the way that the game stops on or reads other
// than written; the mod check judges them.
enum class LoadEvent {
    MissingInclude,   // subject: the name as written
    IncludeCycle,     // subject: the file included again inside itself
    WildcardInclude,  // a mask under vanilla rules; subject: the name
    BadHeader,        // a '[' line without ']'
    DuplicateSection, // subject: the section; other: its first definition
    ParentNotDefined, // subject: the section; detail: the parent
    ParentCycle,      // subject: the section that inherits itself
    LineTooLong,      // detail: the length
    UnclosedQuote,    // subject: the key; read on one line, or never closed
    ParentsDropped,   // "[a] :b"; subject: the section
    Utf8Bom,
    KeyBeforeSection, // subject: the key
    OverrideMissing,  // subject: the section an override names
};

struct LoadNote
{
    LoadEvent event;
    int file = -1;
    int line = 0;
    QString subject;
    QString detail;
    int otherFile = -1;
    int otherLine = 0;
};

// One key line of a section as the game stores it: the value cut at its
// comment and without whitespace outside double quotes.
struct TreeKeyLine
{
    enum Op { Set, Remove, Append, RemoveFromList }; // the last three in DLTX overrides
    QString name;
    QString value;
    int line = 0;
    Op op = Set;
};

// A section header and its key lines: a definition, or a DLTX override.
struct TreeBlock
{
    enum Kind : quint8 { Define, Override, OverrideOrCreate, Delete }; // [a], ![a], @[a], !![a]
    QString name; // lower-cased, as the game names sections
    QStringList parents;        // lower-cased; for an override, parents it adds
    QStringList removedParents; // "![a]:!p"
    int file = -1;
    int line = 0;
    quint32 firstKey = 0; // in its file's key lines
    quint32 keyCount = 0;
    Kind kind = Define;
    bool itemKeyCase = false; // a line spells an item key (below) in another letter case
    quint32 nameHash = 0;     // of the name, worked out where the name is read
    // The item keys the checks and the editor ask for most, found while
    // reading: the last line of each (in its file's key lines), or -1.
    enum ItemKey { Class, Cost, Slot, QuestItem, ItemKeyCount };
    std::array<qint32, ItemKeyCount> itemKeys{-1, -1, -1, -1};
};
static_assert(sizeof(void *) != 8 || sizeof(TreeBlock) == 112, "a block's size is felt in reading large trees");

struct ParsedTreeFile;

// A key's value as the game finally has it, and where it comes from.
struct EffectiveValue
{
    bool found = false;
    QString value;
    QString from; // the section whose line gives it
    int file = -1;
    int line = 0;
    bool fromOverride = false; // the line stands under a DLTX override header
};

// Where a key's final value stands, without building its text: for checks
// over many sections. `raw` is the line's value as written (whitespace
// outside quotes still in it); `computed`: DLTX list operations make the
// value, ask value() for it.
struct KeySpot
{
    bool found = false;
    bool computed = false;
    const TreeBlock *block = nullptr; // the section whose line gives it
    int line = 0;
    QByteArrayView raw;
    // A DLTX "!key" in a plain section: the key is gone there, its parents'
    // value too (a removal in an override lets the parents' show through).
    bool blocked = false;
};

struct EffectiveKey
{
    QString key;
    EffectiveValue value;
};

// One key of a section as the game has it, without building its text: for
// lists over many keys. The name is a view of the file's text, valid as
// long as the tree.
struct EffectiveLine
{
    QByteArrayView name;
    KeySpot spot; // spot.computed: DLTX list operations make the value, ask value()
};

// A true/false value as the engines read it (quest_item, can_trade): true
// only for on, yes, true or 1, in any letter case.
bool readsTrue(const QString &value);

// The value the game stores from a line as written: whitespace outside
// double quotes removed.
QString storedText(QByteArrayView raw);
// The same into `out`, which has room for raw.size() bytes; returns its length.
qsizetype storeText(QByteArrayView raw, char *out);

// The configuration tree as a game engine loads it from one root file
// (system.ltx, or a trade file): depth first in include order, every
// section with its file, line, parents and keys, the DLTX overrides in
// load order, and what the loader met on the way. Read on demand: the
// window's analysis does not need it.
class GameTree
{
public:
    // Loads the tree of `rootFile`. ByTree takes DLTX rules for a tree with
    // mod files, override headers or wildcard includes, else vanilla. A
    // root that cannot be read gives an empty tree with ok() false.
    static GameTree load(const QString &rootFile, RulesChoice rules = RulesChoice::ByTree,
                         QuotedValues quotes = QuotedValues::SpanLines);

    bool ok() const { return m_ok; }
    TreeRules rules() const { return m_rules; }
    // Every file read, in load order (a file read twice stands twice).
    const QStringList &files() const { return m_files; }
    const std::vector<LoadNote> &notes() const { return m_notes; }
    // Sections and overrides in load order.
    const std::vector<TreeBlock> &blocks() const { return m_blocks; }
    int sectionCount() const { return m_sectionCount; }
    qint64 bytesRead() const { return m_bytesRead; }

    // The block that defines a section (any letter case); null when the
    // game has no such section (or a DLTX tree deletes it).
    const TreeBlock *section(const QString &name) const;
    // True for the block that defines its section as the game has it (not
    // a duplicate, an override, or a section a DLTX tree deletes).
    bool isDefinition(const TreeBlock &block) const;
    // The overrides of a section, in load order.
    QList<const TreeBlock *> overridesOf(const QString &name) const;
    // The parents the game resolves for a section, overrides applied.
    QStringList parentsOf(const QString &name) const;
    // Whether a section (its name lower-cased) is written here as in
    // `other` by its own lines: the same blocks (definition and overrides,
    // in order), each of the same kind with the same parents and the same
    // key lines as bytes, wherever they stand. Its parents are not looked at.
    bool sameOwnLines(const QString &lowerName, const GameTree &other) const;

    // The key's value as the game uses it: own value, then the overrides
    // in load order, else the parents' values, the last parent first.
    EffectiveValue value(const QString &section, const QString &key) const;
    // The same for a section's defining block (see section()), without
    // looking its name up: for checks over many sections.
    EffectiveValue valueOf(const TreeBlock &section, QByteArrayView key) const;
    // Where the final value of each of TreeBlock::ItemKey stands, found in
    // one walk up the parents: for checks over many sections.
    using ItemSpots = std::array<KeySpot, TreeBlock::ItemKeyCount>;
    ItemSpots locateItemKeys(const TreeBlock &section) const;
    // Every key of a section as the game has it, in the order of first
    // appearance (inherited keys first).
    QList<EffectiveKey> effectiveKeys(const QString &section) const;
    // The same, each key where its value stands.
    std::vector<EffectiveLine> effectiveLines(const QString &section) const;

    // A block's key lines, in file order.
    QList<TreeKeyLine> keysOf(const TreeBlock &block) const;
    // Those of its key lines whose name is `name` (UTF-8) in any letter case.
    QList<TreeKeyLine> keysNamed(const TreeBlock &block, QByteArrayView name) const;

private:
    friend class TreeAssembler;
    // Per section name: its defining block (-1: none yet) and its DLTX
    // overrides in load order. One table, so that a name is hashed once.
    struct SectionEntry
    {
        int defined = -1;
        QList<int> overrides;
    };

    // A section name with its hash: the table's lookups compare hashes
    // first, and growing it hashes no names again. The name is a view of
    // its block's, which lives as long as the tree (and its copies).
    struct SectionKey
    {
        QStringView name;
        size_t hash;
        friend bool operator==(const SectionKey &a, const SectionKey &b) { return a.hash == b.hash && a.name == b.name; }
        friend size_t qHash(const SectionKey &key, size_t seed) { return key.hash ^ seed; }
    };
    static SectionKey keyOf(const QString &lowerName);
    // The same for a name already lower-cased.
    const TreeBlock *sectionLower(const QString &name) const;
    const TreeBlock *definitionOf(const SectionEntry &entry) const;
    QStringList parentsOfEntry(const SectionEntry &entry) const;
    QStringList parentsLower(const QString &name) const;
    // Sections as block numbers, for lookups that follow parents without
    // looking names up again: built once the tree is read.
    struct Links
    {
        int parentsAt = 0, parentCount = 0;     // in m_linkIds
        int overridesAt = 0, overrideCount = 0; // in m_linkIds, load order
        // The section, then every section it inherits from, each once, in
        // the order a key is looked for: the last parent first, each with
        // its own parents before the next (in m_order).
        int orderAt = 0, orderCount = 0;
        bool defines = false; // links are filled
        bool deleted = false; // "!![name]": gone once the tree is read
    };
    void buildLinks();
    void buildOrders();
    // `itemKey`: the key's place among TreeBlock::ItemKey, or -1.
    // Calls visit(block, line, raw value) for the key's lines of a section
    // and its overrides, in load order.
    template<typename Visit>
    void forKeyLines(int block, QByteArrayView key, int itemKey, Visit &&visit) const;
    EffectiveValue resolveAt(int block, QByteArrayView key, int itemKey) const;
    // The key's value at a block with DLTX list operations applied: its own
    // value, else its parents' final one, then its own list operations;
    // none when absent. `visited`: blocks looked at already in this query;
    // `lastOp`: the last list operation applied.
    std::optional<QString> finalValueAt(int block, QByteArrayView key, int itemKey, std::vector<int> &visited,
                                        KeySpot &lastOp) const;
    // The key's spot among a section's own lines and its overrides' (list
    // operations aside; `computed` tells that some stand there).
    KeySpot spotAt(int block, QByteArrayView key, int itemKey) const;
    KeySpot locateAt(int block, QByteArrayView key, int itemKey) const;
    int blockOf(const QString &lowerName) const;
    // The block that defines a section, deleted or not: what its children
    // inherit from. -1 when none.
    int definedBlockOf(const QString &lowerName) const;

    bool m_ok = false;
    TreeRules m_rules = TreeRules::Vanilla;
    QStringList m_files;
    std::vector<LoadNote> m_notes;
    std::vector<TreeBlock> m_blocks;
    // Per file read, what its lines hold (shared by the reads of one file).
    std::vector<std::shared_ptr<ParsedTreeFile>> m_parsed;
    QHash<SectionKey, SectionEntry> m_sections;
    int m_sectionCount = 0;
    // Parents that no section defines, as buildLinks finds them.
    std::vector<std::pair<int, QString>> m_unresolved;
    std::vector<Links> m_links; // per block; only defining blocks are filled
    std::vector<int> m_linkIds;
    std::vector<int> m_order;
    qint64 m_bytesRead = 0;
};

} // namespace Kvelar
