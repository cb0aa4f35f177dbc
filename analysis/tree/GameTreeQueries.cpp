// The model's queries on a loaded tree: sections, parents, overrides, the
// value each key finally has and where it comes from. Building the links
// and lookup orders they walk happens here too, once the tree is read.
#include "analysis/tree/TreeFile.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <QVarLengthArray>

#include <cstring>

namespace Kvelar {

// The value the game stores: whitespace outside double quotes removed.
bool readsTrue(const QString &value)
{
    // The whole string must match, ignoring case: "ON" reads true, while "on " with a trailing
    // space, "2" and an empty string read false. Pass the stored form, with its spacing already
    // removed.
    for (const char *yes : {"on", "yes", "true", "1"}) {
        if (value.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Needs room for raw.size() bytes at out, since the text can only shrink. Quotes are copied too,
// so a, "b c" becomes a,"b c". Returns the number of bytes written; no terminator is added.
qsizetype storeText(QByteArrayView raw, char *out)
{
    char *const start = out;
    bool quoted = false;
    for (const char c : raw) {
        // An opening quote without its partner keeps the whitespace up to the end of the value.
        // The cast matters where char is signed: without it, UTF-8 bytes from 0x80 up would
        // compare as negative and be dropped.
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && uchar(c) <= 0x20)
            continue;
        *out++ = c;
    }
    return out - start;
}

QString storedValue(const char *text, qsizetype size)
{
    // Most values are short: no allocation but the string's own.
    QVarLengthArray<char, 256> value(size);
    return QString::fromUtf8(value.data(), storeText(QByteArrayView(text, size), value.data()));
}

// The name must be lower case already: the hash is taken from it as given, so a capital letter
// would miss the section.
GameTree::SectionKey GameTree::keyOf(const QString &lowerName)
{
    return {lowerName, sectionNameHash(lowerName)};
}

const TreeBlock *GameTree::section(const QString &name) const
{
    return sectionLower(name.toLower());
}

// Null means either an unknown name or a section that does not count as defined; definitionOf
// draws that line.
const TreeBlock *GameTree::sectionLower(const QString &name) const
{
    const auto it = m_sections.constFind(keyOf(name));
    return it == m_sections.constEnd() ? nullptr : definitionOf(*it);
}

// A section with overrides but no definition gives null. One Delete block is enough to hide the
// definition, wherever it stands among the overrides.
const TreeBlock *GameTree::definitionOf(const SectionEntry &entry) const
{
    if (entry.defined < 0)
        return nullptr;
    for (int i : entry.overrides) {
        if (m_blocks[size_t(i)].kind == TreeBlock::Delete)
            return nullptr;
    }
    return &m_blocks[size_t(entry.defined)];
}

// An unknown name yields a default entry and so an empty list. The pointers lead into m_blocks and
// hold only as long as that vector is not changed.
QList<const TreeBlock *> GameTree::overridesOf(const QString &name) const
{
    QList<const TreeBlock *> list;
    for (int i : m_sections.value(keyOf(name.toLower())).overrides)
        list.append(&m_blocks[size_t(i)]);
    return list;
}

// Compares what the two trees write for this section itself: definition against definition, then
// override against override by position. Inherited values, file names and line numbers play no
// part. A section missing from either tree counts as different.
bool GameTree::sameOwnLines(const QString &lowerName, const GameTree &other) const
{
    const SectionKey key = keyOf(lowerName);
    const auto mine = m_sections.constFind(key);
    const auto theirs = other.m_sections.constFind(key);
    if (mine == m_sections.cend() || theirs == other.m_sections.cend() || (mine->defined < 0) != (theirs->defined < 0)
        || mine->overrides.size() != theirs->overrides.size())
        return false;
    const auto sameBlock = [&](int a, int b) {
        const TreeBlock &x = m_blocks[size_t(a)], &y = other.m_blocks[size_t(b)];
        if (x.kind != y.kind || x.keyCount != y.keyCount || x.parents != y.parents || x.removedParents != y.removedParents)
            return false;
        const ParsedTreeFile &fx = *m_parsed[size_t(x.file)], &fy = *other.m_parsed[size_t(y.file)];
        for (quint32 k = 0; k < x.keyCount; ++k) {
            const TreeKey &kx = fx.keys[x.firstKey + k], &ky = fy.keys[y.firstKey + k];
            // Name and value lie back to back in the text, so one memcmp covers both. The sizes
            // have to be compared first, or "ab" with "c" would equal "a" with "bc". The bytes are
            // raw: a change of spacing in a value is a difference.
            const size_t size = size_t(kx.nameSize) + kx.valueSize;
            if (kx.op != ky.op || kx.nameSize != ky.nameSize || kx.valueSize != ky.valueSize
                || memcmp(fx.text.constData() + kx.textAt, fy.text.constData() + ky.textAt, size) != 0)
                return false;
        }
        return true;
    };
    // The first check made sure that both sides are defined or neither is, so theirs->defined is a
    // valid index here as well.
    if (mine->defined >= 0 && !sameBlock(mine->defined, theirs->defined))
        return false;
    for (qsizetype i = 0; i < mine->overrides.size(); ++i) {
        if (!sameBlock(mine->overrides[i], theirs->overrides[i]))
            return false;
    }
    return true;
}

QStringList GameTree::parentsOf(const QString &name) const
{
    return parentsLower(name.toLower());
}

QStringList GameTree::parentsLower(const QString &name) const
{
    const auto it = m_sections.constFind(keyOf(name));
    return it == m_sections.constEnd() ? QStringList() : parentsOfEntry(*it);
}

QStringList GameTree::parentsOfEntry(const SectionEntry &entry) const
{
    // A deleted section too: what inherits from it inherits its parents.
    if (entry.defined < 0)
        return {};
    const TreeBlock *block = &m_blocks[size_t(entry.defined)];
    if (entry.overrides.isEmpty())
        return block->parents;
    QStringList parents = block->parents;
    // Overrides apply in list order, and each adds before it removes. With parents a, b, an
    // override that adds c and removes a leaves b, c. A later one that adds a again puts it at the
    // end, where lookups ask first.
    for (int i : entry.overrides) {
        const TreeBlock &o = m_blocks[size_t(i)];
        for (const QString &p : o.parents) {
            if (!parents.contains(p))
                parents.append(p);
        }
        for (const QString &p : o.removedParents)
            parents.removeAll(p);
    }
    return parents;
}

// The lines of this one block as written, with their operations; nothing is merged or inherited. A
// value starts right after its name in the text, which is why text + nameSize finds it.
QList<TreeKeyLine> GameTree::keysOf(const TreeBlock &block) const
{
    QList<TreeKeyLine> lines;
    const ParsedTreeFile &file = *m_parsed[size_t(block.file)];
    for (quint32 k = block.firstKey; k < block.firstKey + block.keyCount; ++k) {
        const TreeKey &key = file.keys[k];
        const char *text = file.text.constData() + key.textAt;
        lines.append({QString::fromUtf8(text, key.nameSize), storedValue(text + key.nameSize, key.valueSize),
                      int(key.line), TreeKeyLine::Op(key.op)});
    }
    return lines;
}

// Turns section names into block indices. For each definition m_linkIds holds a run of override
// blocks followed by a run of parent blocks, and Links keeps where each run starts and its length.
// Must run before buildOrders, which follows these indices.
void GameTree::buildLinks()
{
    m_links.assign(m_blocks.size(), Links());
    m_linkIds.clear();
    m_linkIds.reserve(m_blocks.size() * 2);
    m_unresolved.clear();
    // In block order: the blocks and their links are then read and
    // written in turn, not all over memory.
    std::vector<const SectionEntry *> byBlock(m_blocks.size(), nullptr);
    for (const SectionEntry &entry : std::as_const(m_sections)) {
        if (entry.defined >= 0)
            byBlock[size_t(entry.defined)] = &entry;
    }
    // Parent names are shared between the sections of a file: look each
    // one up once.
    QHash<const QChar *, int> found;
    // The key is the address of a name's characters, not the text. That holds because the strings
    // in the blocks outlive this map and the merged lists share their buffers. Equal names in
    // separate buffers merely cost a second lookup.
    found.reserve(256);
    for (const SectionEntry *at : byBlock) {
        if (!at)
            continue;
        const SectionEntry &entry = *at;
        Links &links = m_links[size_t(entry.defined)];
        // Offsets are kept, not pointers, because m_linkIds may move as it grows.
        links.overridesAt = int(m_linkIds.size());
        // A deleted section goes only once every parent is resolved: what
        // inherits from it keeps what it inherited.
        links.defines = true;
        links.deleted = !entry.overrides.isEmpty() && definitionOf(entry) == nullptr;
        m_linkIds.insert(m_linkIds.end(), entry.overrides.cbegin(), entry.overrides.cend());
        links.overrideCount = int(entry.overrides.size());
        // Taken after the overrides are inserted, so the parents pushed below form the run that
        // starts here.
        links.parentsAt = int(m_linkIds.size());
        if (!links.defines)
            continue;
        const TreeBlock &block = m_blocks[size_t(entry.defined)];
        if (block.parents.isEmpty() && entry.overrides.isEmpty())
            continue;
        QStringList merged; // only when overrides change the parents
        if (!entry.overrides.isEmpty())
            merged = parentsOfEntry(entry);
        for (const QString &parent : entry.overrides.isEmpty() ? block.parents : merged) {
            auto known = found.constFind(parent.constData());
            if (known == found.constEnd())
                known = found.insert(parent.constData(), definedBlockOf(parent));
            // The index comes from definedBlockOf, so a deleted parent is still linked. A parent
            // that has only overrides gives -1 and is recorded as unresolved, like an unknown
            // name.
            if (*known >= 0) {
                m_linkIds.push_back(*known);
                ++links.parentCount;
            } else {
                m_unresolved.emplace_back(entry.defined, parent);
            }
        }
    }
}

// Writes the lookup order of each defined section into m_order: the section, then its parents from
// last to first, each followed at once by its own parents. If a has parents b, c and both inherit
// d, the order is a, c, d, b. Deleted sections get an order as well.
void GameTree::buildOrders()
{
    m_order.clear();
    m_order.reserve(m_blocks.size() * 2);
    // seen[b] == s: b is in the order of s already. Each section's parents
    // are followed once, so a loop, or parents that meet again, cost no
    // more than the sections they name.
    std::vector<int> seen(m_blocks.size(), -1);
    const auto visit = [&](auto &self, int owner, int block, int depth) -> void {
        m_order.push_back(block);
        // The block at the depth limit is itself in the order; only its parents are left out.
        if (depth >= MaxDepth)
            return;
        const Links &links = m_links[size_t(block)];
        for (int i = links.parentCount - 1; i >= 0; --i) {
            const int parent = m_linkIds[size_t(links.parentsAt + i)];
            if (seen[size_t(parent)] == owner)
                continue;
            // Marking with the owner's index saves clearing the vector for each section: marks
            // left by earlier owners simply do not match.
            seen[size_t(parent)] = owner;
            self(self, owner, parent, depth + 1);
        }
    };
    for (size_t block = 0; block < m_links.size(); ++block) {
        Links &links = m_links[block];
        if (!links.defines)
            continue;
        links.orderAt = int(m_order.size());
        // The section marks itself first, so a loop that leads back to it does not list it twice.
        seen[block] = int(block);
        visit(visit, int(block), int(block), 0);
        links.orderCount = int(m_order.size()) - links.orderAt;
    }
}

// The block must be an element of m_blocks, not a copy, as its index comes from its address.
// Override blocks and definitions that are deleted give false.
bool GameTree::isDefinition(const TreeBlock &block) const
{
    const qsizetype index = &block - m_blocks.data();
    return index >= 0 && size_t(index) < m_links.size() && m_links[size_t(index)].defines
           && !m_links[size_t(index)].deleted;
}

// Gives -1 for deleted sections too, unlike definedBlockOf, which still returns their block so
// that heirs can be linked to it.
int GameTree::blockOf(const QString &lowerName) const
{
    const TreeBlock *block = sectionLower(lowerName);
    return block ? int(block - m_blocks.data()) : -1;
}

int GameTree::definedBlockOf(const QString &lowerName) const
{
    const auto it = m_sections.constFind(keyOf(lowerName));
    return it == m_sections.constEnd() ? -1 : it->defined;
}

// Calls visit for each line of the key in the section at index: first the definition (b = -1),
// then its overrides in order. Later calls therefore outrank earlier ones. Names are compared byte
// for byte, so case matters. An itemKey of 0 or more must stand for the same key; -1 means a plain
// search by name.
template<typename Visit>
void GameTree::forKeyLines(int index, QByteArrayView key, int itemKey, Visit &&visit) const
{
    const Links &links = m_links[size_t(index)];
    for (int b = -1; b < links.overrideCount; ++b) {
        const TreeBlock &block = m_blocks[size_t(b < 0 ? index : m_linkIds[size_t(links.overridesAt + b)])];
        const ParsedTreeFile &file = *m_parsed[size_t(block.file)];
        const auto found = [&](const TreeKey &line) {
            const char *text = file.text.constData() + line.textAt;
            visit(block, line, QByteArrayView(text + line.nameSize, line.valueSize));
        };
        if (itemKey >= 0 && block.kind == TreeBlock::Define) {
            // A definition's item keys are known from its reading.
            if (const qint32 k = block.itemKeys[size_t(itemKey)]; k >= 0)
                found(file.keys[size_t(k)]);
            continue;
        }
        for (quint32 k = block.firstKey; k < block.firstKey + block.keyCount; ++k) {
            const TreeKey &line = file.keys[k];
            if (line.nameSize == key.size()
                && std::memcmp(file.text.constData() + line.textAt, key.data(), size_t(key.size())) == 0)
                found(line);
        }
    }
}

// What one section with its overrides says about a key, parents aside. The last Set or Remove
// decides: a value set in the definition and removed by an override ends as not found, and a Set
// after that brings it back. The raw text is a view into the parsed file.
KeySpot GameTree::spotAt(int index, QByteArrayView key, int itemKey) const
{
    KeySpot result;
    bool listOps = false;
    forKeyLines(index, key, itemKey, [&](const TreeBlock &block, const TreeKey &line, QByteArrayView raw) {
        if (line.op == TreeKeyLine::Remove) {
            // Drops any value set so far. Only a removal written in a definition blocks the key;
            // one in an override leaves the parents free to supply it.
            result = {};
            result.blocked = block.kind == TreeBlock::Define;
        } else if (line.op == TreeKeyLine::Set)
            result = {true, false, &block, int(line.line), raw};
        else
            listOps = true;
    });
    // Filled in at the end because each Set or Remove replaces the whole result and would lose the
    // mark.
    result.computed = listOps;
    return result;
}

// Finds the line that sets the key, asking sections in lookup order. The spot is marked computed
// if this section or one asked before it has list operations; its raw text is then not yet the
// final value.
KeySpot GameTree::locateAt(int index, QByteArrayView key, int itemKey) const
{
    if (index < 0)
        return {};
    // List operations on the way to the value change it.
    bool listOps = false;
    const Links &links = m_links[size_t(index)];
    for (int i = 0; i < links.orderCount; ++i) {
        KeySpot spot = spotAt(m_order[size_t(links.orderAt + i)], key, itemKey);
        listOps |= spot.computed;
        // A block ends the whole walk: no later section in the order is asked.
        if (spot.blocked)
            return {};
        if (spot.found) {
            spot.computed = listOps;
            return spot;
        }
    }
    return {};
}

// Works out the value with list operations applied. It recurses to the parents first and edits the
// list on the way back, so the farthest section's operations come first and the nearest one's
// last. That also leaves lastOp at the last operation of the nearest section that applied any.
std::optional<QString> GameTree::finalValueAt(int index, QByteArrayView key, int itemKey, std::vector<int> &visited,
                                              KeySpot &lastOp) const
{
    visited.push_back(index);
    const KeySpot own = spotAt(index, key, itemKey);
    std::optional<QString> value;
    if (own.found) {
        value = storedValue(own.raw.data(), own.raw.size());
    } else if (!own.blocked) {
        const Links &links = m_links[size_t(index)];
        for (int i = links.parentCount - 1; i >= 0 && !value; --i) {
            const int parent = m_linkIds[size_t(links.parentsAt + i)];
            // The list is shared by the whole recursion, so loops end and a parent reached by two
            // paths is searched once.
            if (std::find(visited.cbegin(), visited.cend(), parent) == visited.cend())
                value = finalValueAt(parent, key, itemKey, visited, lastOp);
        }
    }
    // The engine applies them last, and never to a key absent or empty.
    if (!value || value->isEmpty() || !own.computed)
        return value;
    // With the value a,b, a line appending c and then one removing a give b,c. Empty items in the
    // inherited value are kept, while those in an operation's own text are skipped below.
    QStringList items = value->split(QLatin1Char(','));
    forKeyLines(index, key, itemKey, [&](const TreeBlock &block, const TreeKey &line, QByteArrayView raw) {
        // Set and Remove lines were settled by spotAt. The list lines all count, even one that
        // stands before the Set.
        if (line.op != TreeKeyLine::Append && line.op != TreeKeyLine::RemoveFromList)
            return;
        lastOp = {true, true, &block, int(line.line), raw};
        for (const QString &item : storedValue(raw.data(), raw.size()).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // Appending does not look for duplicates, while removing takes out every equal item.
            if (line.op == TreeKeyLine::Append)
                items.append(item);
            else
                items.removeAll(item);
        }
    });
    return items.join(QLatin1Char(','));
}

// Without list operations the setting line gives both value and origin. A key that has operations
// but no value to work on is not found. An index of -1 is fine: locateAt answers it with nothing.
EffectiveValue GameTree::resolveAt(int index, QByteArrayView key, int itemKey) const
{
    const KeySpot spot = locateAt(index, key, itemKey);
    if (!spot.found)
        return {};
    // The last field says that the line stands in an override and not in a definition.
    EffectiveValue result{true, storedValue(spot.raw.data(), spot.raw.size()), spot.block->name, spot.block->file,
                          spot.line, spot.block->kind != TreeBlock::Define};
    if (spot.computed) {
        // The value is the last list operation's work: that line gives it.
        std::vector<int> visited;
        KeySpot lastOp;
        result.value = finalValueAt(index, key, itemKey, visited, lastOp).value_or(QString());
        // Operations are not applied to an empty value, so lastOp can stay unset; the origin is
        // then the line that set the key.
        if (lastOp.found)
            result = {true, result.value, lastOp.block->name, lastOp.block->file, lastOp.line, true};
    }
    return result;
}

EffectiveValue GameTree::value(const QString &section, const QString &key) const
{
    // Held in a variable because the lookup works on a view of these bytes. The section name is
    // lowered, but the key has to match in case.
    const QByteArray bytes = key.toUtf8();
    return resolveAt(blockOf(section.toLower()), bytes, itemKeyOf(bytes));
}

GameTree::ItemSpots GameTree::locateItemKeys(const TreeBlock &section) const
{
    // locateAt for every item key in one walk: a key found leaves it, the
    // others go on to the next section of the order.
    ItemSpots spots;
    // One bit for each key still sought: three keys would give binary 111. The walk stops when no
    // bit is left. ItemKeyCount has to stay below the number of bits in unsigned.
    unsigned wanted = (1u << TreeBlock::ItemKeyCount) - 1, listOps = 0;
    const Links &links = m_links[size_t(&section - m_blocks.data())];
    for (int i = 0; i < links.orderCount && wanted; ++i) {
        const int block = m_order[size_t(links.orderAt + i)];
        for (int k = 0; k < TreeBlock::ItemKeyCount; ++k) {
            if (!(wanted & (1u << k)))
                continue;
            KeySpot spot = spotAt(block, itemKeyNames[size_t(k)], k);
            // Remembered across sections, so an operation in a near section marks a value found
            // farther on. Keys without a value keep a default spot.
            listOps |= unsigned(spot.computed) << k;
            if (spot.found) {
                spot.computed = listOps & (1u << k);
                spots[size_t(k)] = spot;
                wanted &= ~(1u << k);
            }
        }
    }
    return spots;
}

// The section must be an element of m_blocks, since its index is worked out from its address.
EffectiveValue GameTree::valueOf(const TreeBlock &section, QByteArrayView key) const
{
    return resolveAt(int(&section - m_blocks.data()), key, itemKeyOf(key));
}

QList<TreeKeyLine> GameTree::keysNamed(const TreeBlock &block, QByteArrayView wanted) const
{
    QList<TreeKeyLine> lines;
    const ParsedTreeFile &file = *m_parsed[size_t(block.file)];
    for (quint32 k = block.firstKey; k < block.firstKey + block.keyCount; ++k) {
        const TreeKey &key = file.keys[k];
        const char *text = file.text.constData() + key.textAt;
        // Ignores case, unlike the lookups that decide a value. All matching lines of the block
        // are returned, in file order and with their operations.
        if (key.nameSize == wanted.size() && qstrnicmp(text, wanted.data(), size_t(key.nameSize)) == 0)
            lines.append({QString::fromUtf8(text, key.nameSize), storedValue(text + key.nameSize, key.valueSize),
                          int(key.line), TreeKeyLine::Op(key.op)});
    }
    return lines;
}

// Gives the deciding line of every key the section has, own or inherited, in one walk instead of
// one lookup per key. An unknown or deleted section gives an empty list. The names and raw texts
// are views, valid while the parsed files live.
std::vector<EffectiveLine> GameTree::effectiveLines(const QString &section) const
{
    const int index = blockOf(section.toLower());
    if (index < 0)
        return {};
    const Links &links = m_links[size_t(index)];
    // Calls visit(block, line, text) for the key lines of a section and its overrides, in load order.
    const auto forLines = [this](int block, auto &&visit) {
        const Links &at = m_links[size_t(block)];
        for (int b = -1; b < at.overrideCount; ++b) {
            const TreeBlock &chain = m_blocks[size_t(b < 0 ? block : m_linkIds[size_t(at.overridesAt + b)])];
            const ParsedTreeFile &file = *m_parsed[size_t(chain.file)];
            for (quint32 k = chain.firstKey; k < chain.firstKey + chain.keyCount; ++k)
                visit(chain, file.keys[k], file.text.constData() + file.keys[k].textAt);
        }
    };
    // Names in the order of first appearance, inherited first: the order's
    // farthest sections first. They are views of the files' text.
    std::vector<QByteArrayView> names;
    // Maps a name to its place in names; spots, resolved and listOps use the same index.
    QHash<QByteArrayView, int> slot;
    // An upper bound, as a name repeated in several sections is counted each time. It serves only
    // to reserve space.
    qsizetype keyLines = 0;
    for (int i = 0; i < links.orderCount; ++i) {
        const Links &at = m_links[size_t(m_order[size_t(links.orderAt + i)])];
        for (int b = -1; b < at.overrideCount; ++b)
            keyLines += m_blocks[size_t(b < 0 ? m_order[size_t(links.orderAt + i)] : m_linkIds[size_t(at.overridesAt + b)])].keyCount;
    }
    slot.reserve(keyLines);
    names.reserve(size_t(keyLines));
    for (int i = links.orderCount - 1; i >= 0; --i) {
        forLines(m_order[size_t(links.orderAt + i)], [&](const TreeBlock &, const TreeKey &line, const char *text) {
            const QByteArrayView name(text, line.nameSize);
            // A name keeps its first place: if the parent has x, y and the section has y, z, the
            // result is x, y, z.
            if (!slot.contains(name)) {
                slot.insert(name, int(names.size()));
                names.push_back(name);
            }
        });
    }
    // One walk down the order, nearest section first: in each, a key's
    // lines (its own, then its overrides') leave the last value set after
    // the last removal; the first section that has one gives it. A key with
    // list operations on the way takes the full lookup.
    std::vector<KeySpot> spots(names.size());
    // States in resolved: 0 is open, 1 has a value, 2 is removed in the section at hand, 3 is
    // blocked for good.
    std::vector<char> resolved(names.size()), listOps(names.size());
    std::vector<std::pair<int, KeySpot>> inBlock;
    for (int i = 0; i < links.orderCount; ++i) {
        inBlock.clear();
        forLines(m_order[size_t(links.orderAt + i)], [&](const TreeBlock &chain, const TreeKey &line, const char *text) {
            const int key = slot.value(QByteArrayView(text, line.nameSize), -1);
            // A nearer section has decided this key, so farther lines, list operations included,
            // no longer concern it. Within one section nothing is decided until all its lines are
            // read.
            if (key < 0 || resolved[size_t(key)])
                return;
            if (line.op == TreeKeyLine::Set) {
                inBlock.push_back({key, {true, false, &chain, int(line.line), QByteArrayView(text + line.nameSize, line.valueSize)}});
            } else if (line.op == TreeKeyLine::Remove) {
                KeySpot gone;
                gone.blocked = chain.kind == TreeBlock::Define;
                inBlock.push_back({key, gone});
            } else {
                listOps[size_t(key)] = 1;
            }
        });
        // The last line of each key in this section decides; a plain
        // section's removal under DLTX takes its parents' value away too.
        for (auto it = inBlock.crbegin(); it != inBlock.crend(); ++it) {
            // Going backwards, the first entry met for a key is its last line. If a definition
            // sets 5 and an override removes it, the removal puts the state at 2 and the Set is
            // passed over. The loop below then reopens the key for the next section.
            if (resolved[size_t(it->first)] == 0) {
                resolved[size_t(it->first)] = it->second.found ? 1 : it->second.blocked ? 3 : 2;
                spots[size_t(it->first)] = it->second;
            }
        }
        for (const auto &[key, spot] : inBlock) {
            if (resolved[size_t(key)] == 2) // removed here: the parents may still give it
                resolved[size_t(key)] = 0;
        }
    }
    std::vector<EffectiveLine> lines;
    lines.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        if (listOps[i]) {
            KeySpot spot = locateAt(index, names[i], itemKeyOf(names[i]));
            // Set even when nothing was found, so that effectiveKeys resolves the key in full and
            // can leave it out.
            spot.computed = true;
            lines.push_back({names[i], spot});
        } else if (resolved[i] == 1) {
            lines.push_back({names[i], spots[i]});
        }
    }
    return lines;
}

QList<EffectiveKey> GameTree::effectiveKeys(const QString &section) const
{
    const int index = blockOf(section.toLower());
    QList<EffectiveKey> keys;
    for (const EffectiveLine &line : effectiveLines(section)) {
        const KeySpot &spot = line.spot;
        EffectiveValue value;
        // Only keys touched by list operations pay for a second lookup; for the others the spot
        // already holds all that is needed.
        if (spot.computed)
            value = resolveAt(index, line.name, itemKeyOf(line.name));
        else
            value = {true, storedValue(spot.raw.data(), spot.raw.size()), spot.block->name, spot.block->file, spot.line,
                     spot.block->kind != TreeBlock::Define};
        if (value.found)
            keys.append({QString::fromUtf8(line.name), value});
    }
    return keys;
}

QString storedText(QByteArrayView raw)
{
    return storedValue(raw.data(), raw.size());
}


} // namespace Kvelar
