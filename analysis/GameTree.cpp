#include "analysis/GameTree.h"

#include "analysis/TreeFiles.h"
#include "core/GamePaths.h"
#include "core/TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cstring>

namespace Kvelar {
namespace {

// The engines stop on a line this long or longer.
constexpr qsizetype LongLine = 4095;
// Deeper parent chains are cycles the check reports; stop looking there.
constexpr int MaxDepth = 64;
// Includes nested deeper than this are taken for a cycle.
constexpr qsizetype MaxIncludeDepth = 128;


bool isAscii(const char *begin, const char *end)
{
    for (const char *p = begin; p < end; ++p) {
        if (uchar(*p) >= 0x80)
            return false;
    }
    return true;
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral(".") : path.left(std::max<qsizetype>(slash, 1));
}

// The bytes a line's scan stops at: a comment may start there, or a quote.
struct StopBytes
{
    bool at[256] = {};
    StopBytes() { at[uchar(';')] = at[uchar('/')] = at[uchar('"')] = true; }
};
const StopBytes stops;

// The first ';' or "//" outside double quotes; `open` tells whether a quote
// was left open before it (or before the end).
const char *commentStart(const char *begin, const char *end, bool &open)
{
    open = false;
    for (const char *p = begin; p < end; ++p) {
        if (!stops.at[uchar(*p)])
            continue;
        const char c = *p;
        if (c == '"')
            open = !open;
        else if (!open && (c == ';' || (p + 1 < end && p[1] == '/')))
            return p;
    }
    return end;
}

// Where a line ends: at the first CR or LF.
const char *lineEnd(const char *p, const char *end)
{
    const char *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
    const char *stop = lf ? lf : end;
    const char *cr = static_cast<const char *>(std::memchr(p, '\r', size_t(stop - p)));
    return cr ? cr : stop;
}

void trim(const char *&begin, const char *&end)
{
    while (begin < end && uchar(*begin) <= 0x20)
        ++begin;
    while (end > begin && uchar(end[-1]) <= 0x20)
        --end;
}

} // namespace

// Loads one tree; its state lives for the load only.
class TreeLoader
{
public:
    TreeLoader(GameTree &tree, bool dltx)
        : t(tree)
        , m_dltx(dltx)
    {
    }

    bool sawDltxFeature = false;
    bool sawBom = false;

    bool loadRoot(const QString &rootFile)
    {
        const QString resolved = resolveExistingPath(nativeGamePath(rootFile));
        QByteArray bytes;
        QString identity;
        if (resolved.isEmpty() || !readRegularFile(resolved, bytes, &identity))
            return false;
        loadBytes(resolved, bytes, identity);
        const QStringList mods = modFilesOf(resolved);
        if (!mods.isEmpty())
            sawDltxFeature = true;
        if (m_dltx) {
            for (const QString &mod : mods)
                loadFile(mod, -1, 0, QString());
        }
        return true;
    }

private:
    struct Open
    {
        int block = -1;
        QStringList missingParents; // not defined when the header was read
    };

    void loadFile(const QString &path, int fromFile, int fromLine, const QString &asWritten)
    {
        const QString resolved = resolveExistingPath(path);
        QByteArray bytes;
        QString identity;
        if (resolved.isEmpty() || !readRegularFile(resolved, bytes, &identity)) {
            note(LoadEvent::MissingInclude, fromFile, fromLine, asWritten);
            return;
        }
        if (m_stack.contains(identity) || m_stack.size() >= MaxIncludeDepth) {
            note(LoadEvent::IncludeCycle, fromFile, fromLine, asWritten);
            return;
        }
        loadBytes(resolved, bytes, identity);
    }

    void loadBytes(const QString &path, QByteArray bytes, const QString &identity)
    {
        m_stack.insert(identity);
        const int file = int(t.m_files.size());
        t.m_files.append(path);
        t.m_bytesRead += bytes.size();

        DetectedEncoding enc = detectEncoding(bytes);
        qsizetype start = 0;
        if (enc.encoding == Encoding::Utf16LE || enc.encoding == Encoding::Utf16BE) {
            bytes = decodeText(QByteArrayView(bytes).sliced(enc.bomLength), enc.encoding).toUtf8();
            enc = {Encoding::Utf8, 0};
        } else if (enc.encoding == Encoding::Utf8) {
            sawBom = true;
            note(LoadEvent::Utf8Bom, file, 1, QString());
            // The released engines read the mark as part of the first line.
            if (m_dltx)
                start = enc.bomLength;
        }
        m_utf8 = enc.encoding == Encoding::Utf8;

        Open current;
        const char *data = bytes.constData();
        const char *end = data + bytes.size();
        const char *p = data + start;
        int line = 0;
        while (p < end) {
            ++line;
            const char *lineStop = lineEnd(p, end);
            const char *next = lineStop;
            if (next < end) {
                if (*next == '\r' && next + 1 < end && next[1] == '\n')
                    ++next;
                ++next;
            }
            if (lineStop - p >= LongLine)
                note(LoadEvent::LineTooLong, file, line, QString(), QString::number(lineStop - p));
            readLine(p, lineStop, file, line, path, current);
            p = next;
        }
        close(current);
        m_stack.remove(identity);
    }

    void readLine(const char *b, const char *e, int file, int line, const QString &path, Open &current)
    {
        trim(b, e);
        if (b == e || *b == ';' || (*b == '/' && e - b > 1 && b[1] == '/'))
            return;
        bool quoteOpen = false;
        const char *cut = commentStart(b, e, quoteOpen);
        const char *ce = cut;
        trim(b, ce);
        if (b == ce)
            return;
        if (*b == '#') {
            const QByteArrayView text(b, ce - b);
            if (text.indexOf(QByteArrayView("#include")) >= 0)
                include(QByteArrayView(b, e - b), file, line, path);
            return;
        }
        TreeBlock::Kind kind = TreeBlock::Define;
        const char *h = b;
        if (m_dltx && *b == '!' && ce - b > 2 && b[1] == '!' && b[2] == '[') {
            kind = TreeBlock::Delete;
            h = b + 2;
        } else if (m_dltx && *b == '!' && ce - b > 1 && b[1] == '[') {
            kind = TreeBlock::Override;
            h = b + 1;
        } else if (m_dltx && *b == '@' && ce - b > 1 && b[1] == '[') {
            kind = TreeBlock::OverrideOrCreate;
            h = b + 1;
        } else if (!m_dltx && (*b == '!' || *b == '@') && ce - b > 1 && (b[1] == '[' || b[1] == '!')) {
            // Seen by a tree the vanilla rules were asked for.
            sawDltxFeature = true;
        }
        if (*h == '[') {
            if (kind != TreeBlock::Define)
                sawDltxFeature = true;
            header(h, ce, kind, file, line, current);
            return;
        }
        keyLine(b, ce, quoteOpen, file, line, current);
    }

    void include(QByteArrayView text, int file, int line, const QString &path)
    {
        const qsizetype open = text.indexOf('"');
        const qsizetype close = open < 0 ? -1 : text.indexOf('"', open + 1);
        QString name;
        if (close > open)
            name = decode(text.sliced(open + 1, close - open - 1));
        else
            name = decode(text.sliced(text.indexOf(QByteArrayView("#include")) + 8)).trimmed();
        const QString joined = joinGamePath(folderOf(path), name);
        if (isIncludeMask(joined)) {
            sawDltxFeature = true;
            if (!m_dltx) {
                note(LoadEvent::WildcardInclude, file, line, name);
                return;
            }
            // DLTX leaves the including file in; a mask that names it
            // recurses, which the stack reports as a cycle.
            const QStringList matches = includeMaskMatches(joined, QString());
            if (matches.isEmpty())
                note(LoadEvent::MissingInclude, file, line, name);
            for (const QString &match : matches)
                loadFile(match, file, line, name);
            return;
        }
        loadFile(joined, file, line, name);
    }

    void header(const char *b, const char *e, TreeBlock::Kind kind, int file, int line, Open &current)
    {
        close(current);
        const char *bracket = static_cast<const char *>(std::memchr(b, ']', size_t(e - b)));
        if (!bracket) {
            note(LoadEvent::BadHeader, file, line, decode(QByteArrayView(b, e - b)));
            return;
        }
        TreeBlock block;
        block.kind = kind;
        block.file = file;
        block.line = line;
        block.name = lowerName(b + 1, bracket);
        block.firstKey = quint32(t.m_keys.size());
        const char *rest = bracket + 1;
        if (rest < e && *rest == ':') {
            for (const char *from = rest + 1; from < e;) {
                const char *comma = static_cast<const char *>(std::memchr(from, ',', size_t(e - from)));
                const char *to = comma ? comma : e;
                const char *pb = from, *pe = to;
                from = to + 1;
                trim(pb, pe);
                if (pb == pe)
                    continue;
                const QString parent = lowerName(pb, pe);
                if (kind != TreeBlock::Define && parent.startsWith(QLatin1Char('!')))
                    block.removedParents.append(parent.mid(1));
                else
                    block.parents.append(parent);
            }
        } else if (QByteArrayView(rest, e - rest).contains(':')) {
            note(LoadEvent::ParentsDropped, file, line, block.name);
        }
        if (kind == TreeBlock::Define) {
            // The released engines copy the parents' keys here: a parent
            // must be complete already.
            for (const QString &parent : std::as_const(block.parents)) {
                if (!t.m_defined.contains(parent))
                    current.missingParents.append(parent);
            }
        }
        current.block = int(t.m_blocks.size());
        t.m_blocks.push_back(std::move(block));
    }

    void keyLine(const char *b, const char *e, bool quoteOpen, int file, int line, Open &current)
    {
        if (current.block < 0) {
            const char *eq = static_cast<const char *>(std::memchr(b, '=', size_t(e - b)));
            const char *ne = eq ? eq : e;
            trim(b, ne);
            note(LoadEvent::KeyBeforeSection, file, line, decode(QByteArrayView(b, ne - b)));
            return;
        }
        TreeBlock &block = t.m_blocks[size_t(current.block)];
        const char *eq = static_cast<const char *>(std::memchr(b, '=', size_t(e - b)));
        const char *nb = b, *ne = eq ? eq : e;
        trim(nb, ne);
        TreeKey key;
        if (block.kind != TreeBlock::Define && nb < ne) {
            if (*nb == '!')
                key.op = TreeKey::Remove;
            else if (*nb == '>')
                key.op = TreeKey::Append;
            else if (*nb == '<')
                key.op = TreeKey::RemoveFromList;
            if (key.op != TreeKey::Set)
                ++nb;
        }
        key.line = quint32(line);
        key.textAt = quint32(t.m_text.size());
        appendText(nb, ne);
        key.nameSize = quint16(qMin<qsizetype>(t.m_text.size() - key.textAt, 0xFFFF));
        if (eq) {
            // Whitespace outside double quotes is no part of the value.
            const qsizetype valueAt = t.m_text.size();
            t.m_text.resize(valueAt + (e - eq - 1));
            char *out = t.m_text.data() + valueAt;
            bool inQuotes = false;
            bool ascii = true;
            for (const char *p = eq + 1; p < e; ++p) {
                const char c = *p;
                if (c == '"')
                    inQuotes = !inQuotes;
                else if (!inQuotes && uchar(c) <= 0x20)
                    continue;
                ascii &= uchar(c) < 0x80;
                *out++ = c;
            }
            t.m_text.resize(out - t.m_text.constData());
            if (!ascii && !m_utf8) {
                const QByteArray raw = t.m_text.sliced(valueAt);
                t.m_text.resize(valueAt);
                appendText(raw.constBegin(), raw.constEnd());
            }
            key.valueSize = quint16(qMin<qsizetype>(t.m_text.size() - valueAt, 0xFFFF));
            if (quoteOpen)
                note(LoadEvent::UnclosedQuote, file, line, keyNameOf(key));
        }
        t.m_keys.push_back(key);
        ++block.keyCount;
    }

    // A section enters the game's table when the next header starts or its
    // file ends.
    void close(Open &current)
    {
        if (current.block < 0)
            return;
        const TreeBlock &block = t.m_blocks[size_t(current.block)];
        if (block.kind == TreeBlock::Define) {
            const auto first = t.m_defined.constFind(block.name);
            if (first != t.m_defined.constEnd()) {
                const TreeBlock &earlier = t.m_blocks[size_t(*first)];
                note(LoadEvent::DuplicateSection, block.file, block.line, block.name, QString(), earlier.file, earlier.line);
            } else {
                t.m_defined.insert(block.name, current.block);
                if (!current.missingParents.isEmpty())
                    m_parentsAtHeader.insert(current.block, current.missingParents);
            }
        } else {
            t.m_overrides[block.name].append(current.block);
        }
        current = Open();
    }

public:
    // Judges what depends on the rules once the whole tree is read.
    void finish(TreeRules rules)
    {
        t.m_rules = rules;
        if (rules == TreeRules::Vanilla) {
            for (auto it = m_parentsAtHeader.cbegin(); it != m_parentsAtHeader.cend(); ++it) {
                const TreeBlock &block = t.m_blocks[size_t(it.key())];
                for (const QString &parent : it.value())
                    note(LoadEvent::ParentNotDefined, block.file, block.line, block.name, parent);
            }
            sortNotes();
            return;
        }
        // DLTX: "@[a]" creates what does not exist; an override of a
        // section defined nowhere is only logged.
        for (auto it = t.m_overrides.begin(); it != t.m_overrides.end(); ++it) {
            if (t.m_defined.contains(it.key()))
                continue;
            QList<int> &list = it.value();
            const qsizetype create = std::find_if(list.cbegin(), list.cend(), [&](int i) {
                                         return t.m_blocks[size_t(i)].kind == TreeBlock::OverrideOrCreate;
                                     }) - list.cbegin();
            if (create < list.size()) {
                t.m_defined.insert(it.key(), list[create]);
                list.remove(0, create + 1);
            } else {
                const TreeBlock &first = t.m_blocks[size_t(list.first())];
                note(LoadEvent::OverrideMissing, first.file, first.line, first.name);
            }
        }
        // Parents are resolved once everything is read: one must exist
        // somewhere, and no section may inherit itself.
        QHash<QString, int> visit; // 1: on the path being followed, 2: done
        for (auto it = t.m_defined.cbegin(); it != t.m_defined.cend(); ++it) {
            const TreeBlock &block = t.m_blocks[size_t(it.value())];
            for (const QString &parent : t.parentsLower(it.key())) {
                if (!t.sectionLower(parent))
                    note(LoadEvent::ParentNotDefined, block.file, block.line, block.name, parent);
            }
            if (block.parents.isEmpty() && !t.m_overrides.contains(it.key()))
                continue; // no parent, no cycle through it
            QStringList path;
            findCycles(it.key(), visit, path);
        }
        sortNotes();
    }

private:
    // Depth first through the parents; a section met again on the path
    // being followed inherits itself, and so do those after it on the path.
    void findCycles(const QString &name, QHash<QString, int> &visit, QStringList &path)
    {
        const int state = visit.value(name);
        if (state == 2)
            return;
        if (state == 1) {
            for (qsizetype i = path.indexOf(name); i >= 0 && i < path.size(); ++i) {
                const TreeBlock *block = t.sectionLower(path[i]);
                if (!m_inCycle.contains(path[i]) && block) {
                    m_inCycle.insert(path[i]);
                    note(LoadEvent::ParentCycle, block->file, block->line, block->name);
                }
            }
            return;
        }
        if (path.size() > MaxDepth)
            return;
        visit.insert(name, 1);
        path.append(name);
        for (const QString &parent : t.parentsLower(name))
            findCycles(parent, visit, path);
        path.removeLast();
        visit[name] = 2;
    }

    // Notes in load order: file, then line.
    void sortNotes()
    {
        std::stable_sort(t.m_notes.begin(), t.m_notes.end(), [](const LoadNote &a, const LoadNote &b) {
            return a.file != b.file ? a.file < b.file : a.line < b.line;
        });
    }

    void note(LoadEvent event, int file, int line, const QString &subject, const QString &detail = QString(),
              int otherFile = -1, int otherLine = 0)
    {
        t.m_notes.push_back({event, file, line, subject, detail, otherFile, otherLine});
    }

    // A section name as the game keys it: lower-cased.
    QString lowerName(const char *b, const char *e) const
    {
        if (!isAscii(b, e))
            return decode(QByteArrayView(b, e - b)).toLower();
        QString name(e - b, Qt::Uninitialized);
        QChar *out = name.data();
        for (const char *p = b; p < e; ++p)
            *out++ = QLatin1Char(*p >= 'A' && *p <= 'Z' ? char(*p + 32) : *p);
        return name;
    }

    QString decode(QByteArrayView bytes) const
    {
        return m_utf8 ? QString::fromUtf8(bytes) : decodeText(bytes, Encoding::Cp1251);
    }

    // The tree's text is UTF-8 whatever the file's encoding.
    void appendText(const char *b, const char *e)
    {
        if (m_utf8 || isAscii(b, e))
            t.m_text.append(b, e - b);
        else
            t.m_text.append(decodeText(QByteArrayView(b, e - b), Encoding::Cp1251).toUtf8());
    }

    QString keyNameOf(const TreeKey &key) const { return t.keyName(key); }

    GameTree &t;
    const bool m_dltx;
    bool m_utf8 = false;
    QSet<QString> m_stack;
    QSet<QString> m_inCycle;
    QHash<int, QStringList> m_parentsAtHeader;
};

GameTree GameTree::load(const QString &rootFile, RulesChoice rules)
{
    GameTree tree;
    TreeLoader loader(tree, rules != RulesChoice::Vanilla);
    tree.m_ok = loader.loadRoot(rootFile);
    if (rules == RulesChoice::Dltx || (rules == RulesChoice::ByTree && loader.sawDltxFeature)) {
        loader.finish(TreeRules::Dltx);
        return tree;
    }
    if (rules == RulesChoice::ByTree && loader.sawBom) {
        // Read again as the released engines read it: they do not skip a
        // UTF-8 byte order mark.
        GameTree vanilla;
        TreeLoader again(vanilla, false);
        vanilla.m_ok = again.loadRoot(rootFile);
        again.finish(TreeRules::Vanilla);
        return vanilla;
    }
    // Without DLTX features the tree reads the same under both rules.
    loader.finish(TreeRules::Vanilla);
    return tree;
}

const TreeBlock *GameTree::section(const QString &name) const
{
    return sectionLower(name.toLower());
}

const TreeBlock *GameTree::sectionLower(const QString &name) const
{
    const auto it = m_defined.constFind(name);
    if (it == m_defined.constEnd())
        return nullptr;
    const auto overrides = m_overrides.constFind(name);
    if (overrides != m_overrides.constEnd()) {
        for (int i : *overrides) {
            if (m_blocks[size_t(i)].kind == TreeBlock::Delete)
                return nullptr;
        }
    }
    return &m_blocks[size_t(*it)];
}

QList<const TreeBlock *> GameTree::overridesOf(const QString &name) const
{
    QList<const TreeBlock *> list;
    for (int i : m_overrides.value(name.toLower()))
        list.append(&m_blocks[size_t(i)]);
    return list;
}

QStringList GameTree::parentsOf(const QString &name) const
{
    return parentsLower(name.toLower());
}

QStringList GameTree::parentsLower(const QString &name) const
{
    const TreeBlock *block = sectionLower(name);
    if (!block)
        return {};
    const auto overrides = m_overrides.constFind(name);
    if (overrides == m_overrides.constEnd())
        return block->parents;
    QStringList parents = block->parents;
    for (int i : *overrides) {
        const TreeBlock *o = &m_blocks[size_t(i)];
        for (const QString &p : o->parents) {
            if (!parents.contains(p))
                parents.append(p);
        }
        for (const QString &p : o->removedParents)
            parents.removeAll(p);
    }
    return parents;
}

QString GameTree::keyName(const TreeKey &key) const
{
    return QString::fromUtf8(m_text.constData() + key.textAt, key.nameSize);
}

QString GameTree::keyValue(const TreeKey &key) const
{
    return QString::fromUtf8(m_text.constData() + key.textAt + key.nameSize, key.valueSize);
}

EffectiveValue GameTree::resolve(const QString &section, const QByteArray &key, int depth) const
{
    const TreeBlock *own = section.isEmpty() || depth > MaxDepth ? nullptr : sectionLower(section);
    if (!own)
        return {};
    QList<const TreeBlock *> chain{own};
    chain += overridesOf(section);

    const auto inherited = [&] {
        const QStringList parents = parentsLower(section);
        for (qsizetype i = parents.size() - 1; i >= 0; --i) {
            EffectiveValue v = resolve(parents[i], key, depth + 1);
            if (v.found)
                return v;
        }
        return EffectiveValue();
    };

    EffectiveValue result;
    for (const TreeBlock *block : chain) {
        for (quint32 k = block->firstKey; k < block->firstKey + block->keyCount; ++k) {
            const TreeKey &line = m_keys[k];
            if (line.nameSize != key.size() || std::memcmp(m_text.constData() + line.textAt, key.constData(), size_t(key.size())) != 0)
                continue;
            const QString value = keyValue(line);
            const EffectiveValue here{true, value, block->name, block->file, int(line.line)};
            switch (line.op) {
            case TreeKey::Set:
                result = here;
                break;
            case TreeKey::Remove:
                result = {};
                break;
            case TreeKey::Append:
            case TreeKey::RemoveFromList: {
                const EffectiveValue base = result.found ? result : inherited();
                QStringList items = base.value.isEmpty() ? QStringList() : base.value.split(QLatin1Char(','));
                for (const QString &item : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                    if (line.op == TreeKey::Append)
                        items.append(item);
                    else
                        items.removeAll(item);
                }
                result = here;
                result.value = items.join(QLatin1Char(','));
                break;
            }
            }
        }
    }
    return result.found ? result : inherited();
}

EffectiveValue GameTree::value(const QString &section, const QString &key) const
{
    return resolve(section.toLower(), key.toUtf8(), 0);
}

void GameTree::collectKeys(const QString &section, QList<EffectiveKey> &keys, int depth) const
{
    const TreeBlock *own = depth > MaxDepth ? nullptr : sectionLower(section);
    if (!own)
        return;
    for (const QString &parent : parentsLower(section))
        collectKeys(parent, keys, depth + 1);
    QList<const TreeBlock *> chain{own};
    chain += overridesOf(section);
    for (const TreeBlock *block : chain) {
        for (quint32 k = block->firstKey; k < block->firstKey + block->keyCount; ++k) {
            const QString name = keyName(m_keys[k]);
            if (!std::any_of(keys.cbegin(), keys.cend(), [&](const EffectiveKey &e) { return e.key == name; }))
                keys.append({name, {}});
        }
    }
}

QList<EffectiveKey> GameTree::effectiveKeys(const QString &section) const
{
    QList<EffectiveKey> keys;
    collectKeys(section.toLower(), keys, 0);
    QList<EffectiveKey> present;
    for (EffectiveKey &key : keys) {
        key.value = value(section, key.key);
        if (key.value.found)
            present.append(key);
    }
    return present;
}

} // namespace Kvelar
