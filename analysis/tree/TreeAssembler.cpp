// Putting a tree together from its parsed files as the engine loads it:
// depth first in include order, the DLTX mod files after the root, the
// sections' table, what depends on the rules. The files come from
// Prefetcher.h; the queries on the result are GameTreeQueries.cpp's.
#include "analysis/tree/Prefetcher.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace Kvelar {

// Puts the parsed files together as the engine loads them: depth first in
// include order, a section entering the table when its file's next header
// starts or the file ends.
class TreeAssembler
{
public:
    TreeAssembler(GameTree &tree, RulesChoice rules, QuotedValues quotes)
        : t(tree)
        , m_choice(rules)
        , m_dltx(rules != RulesChoice::Vanilla)
        , m_files(m_dltx, quotes)
    {
    }

    bool sawDltxFeature = false;
    bool sawBom = false;
    bool bomLinesBlank = true; // of every file with a byte order mark

    // Reads again what `first` read by other rules, but for the files
    // whose reading differs.
    void adopt(TreeAssembler &first) { m_files.adopt(first.m_files); }

    bool loadRoot(const QString &rootFile)
    {
        const QString resolved = resolveExistingPath(nativeGamePath(rootFile));
        if (resolved.isEmpty())
            return false;
        const QStringList mods = modFilesOf(resolved);
        m_files.queue(resolved);
        if (m_dltx) {
            for (const QString &mod : mods)
                m_files.queue(mod);
        }
        const auto root = m_files.get(resolved);
        if (!root->read)
            return false;
        if (!mods.isEmpty())
            sawDltxFeature = true;
        assemble(resolved, root);
        if (m_dltx) {
            for (const QString &mod : mods)
                load(mod, -1, 0, QString());
        }
        return true;
    }

    // A tree read by DLTX rules that reads the same by vanilla ones but
    // for its byte order marks, each before a first line that holds
    // nothing: the released engines read each mark as a key there.
    void finishAsVanillaWithMarks()
    {
        for (size_t file = 0; file < t.m_parsed.size(); ++file) {
            if (t.m_parsed[file]->bom)
                note(LoadEvent::KeyBeforeSection, int(file), 1, QString::fromUtf8("\xEF\xBB\xBF")); // as the reading names it
        }
        finish(TreeRules::Vanilla);
    }

    // Judges what depends on the rules once the whole tree is read.
    void finish(TreeRules rules)
    {
        t.m_rules = rules;
        for (const auto &parsed : t.m_parsed)
            parsed->movedTo = nullptr; // the tree may move; its blocks are its own now
        buildTable();
        if (rules == TreeRules::Vanilla) {
            earlyParents();
            t.buildLinks();
            t.buildOrders();
            sortNotes();
            return;
        }
        // DLTX: "@[a]" creates what does not exist; an override of a
        // section defined nowhere is only logged.
        for (auto it = t.m_sections.begin(); it != t.m_sections.end(); ++it) {
            GameTree::SectionEntry &entry = it.value();
            if (entry.defined >= 0 || entry.overrides.isEmpty())
                continue;
            QList<int> &list = entry.overrides;
            const qsizetype create = std::find_if(list.cbegin(), list.cend(), [&](int i) {
                                         return t.m_blocks[size_t(i)].kind == TreeBlock::OverrideOrCreate;
                                     }) - list.cbegin();
            if (create < list.size()) {
                entry.defined = list[create];
                ++t.m_sectionCount;
                list.remove(0, create + 1);
            } else {
                const TreeBlock &first = t.m_blocks[size_t(list.first())];
                note(LoadEvent::OverrideMissing, first.file, first.line, first.name);
            }
        }
        // Parents are resolved once everything is read: one must exist
        // somewhere, and no section may inherit itself.
        t.buildLinks();
        t.buildOrders();
        for (const auto &[block, parent] : t.m_unresolved) {
            const TreeBlock &b = t.m_blocks[size_t(block)];
            note(LoadEvent::ParentNotDefined, b.file, b.line, b.name, parent);
        }
        std::vector<char> visit(t.m_blocks.size(), 0); // 1: on the path being followed, 2: done
        std::vector<char> inCycle(t.m_blocks.size(), 0);
        std::vector<int> path;
        for (size_t block = 0; block < t.m_links.size(); ++block) {
            if (t.m_links[block].parentCount > 0)
                findCycles(int(block), visit, inCycle, path);
        }
        sortNotes();
    }

private:
    // Depth first through the parents; a section met again on the path
    // being followed inherits itself, and so do those after it on the path.
    void findCycles(int block, std::vector<char> &visit, std::vector<char> &inCycle, std::vector<int> &path)
    {
        if (visit[size_t(block)] == 2)
            return;
        if (visit[size_t(block)] == 1) {
            for (auto at = std::find(path.begin(), path.end(), block); at != path.end(); ++at) {
                if (!inCycle[size_t(*at)]) {
                    inCycle[size_t(*at)] = 1;
                    const TreeBlock &b = t.m_blocks[size_t(*at)];
                    note(LoadEvent::ParentCycle, b.file, b.line, b.name);
                }
            }
            return;
        }
        if (path.size() > size_t(MaxDepth))
            return;
        visit[size_t(block)] = 1;
        path.push_back(block);
        const GameTree::Links &links = t.m_links[size_t(block)];
        for (int i = 0; i < links.parentCount; ++i)
            findCycles(t.m_linkIds[size_t(links.parentsAt + i)], visit, inCycle, path);
        path.pop_back();
        visit[size_t(block)] = 2;
    }

    void load(const QString &path, int fromFile, int fromLine, const QString &asWritten)
    {
        const auto parsed = m_files.get(path);
        if (!parsed->read) {
            note(LoadEvent::MissingInclude, fromFile, fromLine, asWritten);
            return;
        }
        if (m_stack.contains(parsed->identity) || m_stack.size() >= MaxIncludeDepth) {
            note(LoadEvent::IncludeCycle, fromFile, fromLine, asWritten);
            return;
        }
        assemble(path, parsed);
    }

    void assemble(const QString &path, const std::shared_ptr<ParsedTreeFile> &parsed)
    {
        m_stack.insert(parsed->identity);
        const int file = int(t.m_files.size());
        t.m_files.append(path);
        t.m_parsed.push_back(parsed);
        sawDltxFeature |= parsed->dltxFeature;
        sawBom |= parsed->bom;
        bomLinesBlank &= !parsed->bom || parsed->bomLineBlank;
        for (LoadNote n : parsed->notes) {
            n.file = file;
            t.m_notes.push_back(std::move(n));
        }

        // Read before in this tree, or in a reading by other rules that is
        // thrown away (its blocks are taken over).
        const bool again = parsed->movedTo == &t.m_blocks;
        std::vector<TreeBlock> *earlier = again ? nullptr : parsed->movedTo;
        if (!again && !earlier)
            parsed->placed.resize(parsed->blocks.size());
        // The files read ahead tell how many blocks are coming: room for
        // them at once, not in many doublings of a large vector.
        if (t.m_blocks.capacity() < t.m_blocks.size() + parsed->placed.size())
            t.m_blocks.reserve(std::max(t.m_blocks.capacity() * 2, t.m_blocks.size() + m_files.blocksParsed()));
        int open = -1; // the block whose header came last in this file
        for (const qint32 step : parsed->steps) {
            if (step >= 0) {
                close(open);
                // A file read again copies the blocks of its first reading.
                const size_t at = size_t(parsed->placed[size_t(step)]);
                TreeBlock block = again     ? t.m_blocks[at]
                                  : earlier ? std::move((*earlier)[at])
                                            : std::move(parsed->blocks[size_t(step)]);
                block.file = file;
                if (!again)
                    parsed->placed[size_t(step)] = int(t.m_blocks.size());
                // The released engines copy the parents' keys here: a
                // parent must be complete already. What was complete is
                // judged once the tree is read, while vanilla rules still
                // may be its rules.
                if (block.kind == TreeBlock::Define && !block.parents.isEmpty()
                    && (m_choice == RulesChoice::Vanilla || (m_choice == RulesChoice::ByTree && !sawDltxFeature)))
                    m_children.push_back({int(t.m_blocks.size()), int(m_closed.size())});
                open = int(t.m_blocks.size());
                t.m_blocks.push_back(std::move(block));
                continue;
            }
            const ParsedTreeFile::Include &inc = parsed->includes[size_t(-step - 1)];
            // A mask that matches nothing loads nothing, and is no error.
            if (inc.vanillaMask) {
                note(LoadEvent::WildcardInclude, file, inc.line, inc.name);
            } else {
                for (const QString &target : inc.targets)
                    load(target, file, inc.line, inc.name);
            }
        }
        close(open);
        if (!again) {
            parsed->movedTo = &t.m_blocks;
            parsed->blocks = {};
        }
        m_stack.remove(parsed->identity);
    }

    // A section enters the game's table when the next header starts or its
    // file ends: the table is made in that order once the tree is read.
    void close(int block)
    {
        if (block >= 0)
            m_closed.push_back(block);
    }

    void buildTable()
    {
        t.m_sections.clear();
        t.m_sections.reserve(qsizetype(m_closed.size()));
        t.m_sectionCount = 0;
        m_closedAt.assign(t.m_blocks.size(), std::numeric_limits<int>::max());
        for (size_t at = 0; at < m_closed.size(); ++at) {
            const int block = m_closed[at];
            m_closedAt[size_t(block)] = int(at);
            const TreeBlock &b = t.m_blocks[size_t(block)];
            GameTree::SectionEntry &entry = t.m_sections[{b.name, b.nameHash}];
            if (b.kind != TreeBlock::Define) {
                entry.overrides.append(block);
                continue;
            }
            if (entry.defined < 0) {
                entry.defined = block;
                ++t.m_sectionCount;
                continue;
            }
            const TreeBlock &earlier = t.m_blocks[size_t(entry.defined)];
            note(LoadEvent::DuplicateSection, b.file, b.line, b.name, QString(), earlier.file, earlier.line);
        }
    }

    // Vanilla: each parent must have entered the table before its child
    // was read.
    void earlyParents()
    {
        // Parent names are shared between the sections of a file: look
        // each one up once. Where it entered the table, or never.
        QHash<const QChar *, int> entered;
        for (const auto &[child, closedBefore] : m_children) {
            const TreeBlock &b = t.m_blocks[size_t(child)];
            for (const QString &parent : b.parents) {
                auto at = entered.constFind(parent.constData());
                if (at == entered.constEnd()) {
                    const auto entry = t.m_sections.constFind(GameTree::keyOf(parent));
                    const bool defined = entry != t.m_sections.constEnd() && entry->defined >= 0;
                    at = entered.insert(parent.constData(), defined ? m_closedAt[size_t(entry->defined)] : std::numeric_limits<int>::max());
                }
                if (*at >= closedBefore)
                    note(LoadEvent::ParentNotDefined, b.file, b.line, b.name, parent);
            }
        }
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

    GameTree &t;
    const RulesChoice m_choice;
    const bool m_dltx;
    Prefetcher m_files;
    QSet<QString> m_stack;
    std::vector<int> m_closed;   // blocks in the order they entered the table
    std::vector<int> m_closedAt; // per block, its place there
    // Sections with parents, each with how many blocks had entered the
    // table when it was read.
    std::vector<std::pair<int, int>> m_children;
};

GameTree GameTree::load(const QString &rootFile, RulesChoice rules, QuotedValues quotes)
{
    GameTree tree;
    TreeAssembler loader(tree, rules, quotes);
    tree.m_ok = loader.loadRoot(rootFile);
    if (rules == RulesChoice::Dltx || (rules == RulesChoice::ByTree && loader.sawDltxFeature)) {
        loader.finish(TreeRules::Dltx);
        return tree;
    }
    if (rules == RulesChoice::ByTree && loader.sawBom && loader.bomLinesBlank) {
        loader.finishAsVanillaWithMarks();
        return tree;
    }
    if (rules == RulesChoice::ByTree && loader.sawBom) {
        // Read again as the released engines read it: they do not skip a
        // UTF-8 byte order mark.
        GameTree vanilla;
        TreeAssembler again(vanilla, RulesChoice::Vanilla, quotes);
        again.adopt(loader);
        // Of the first reading only its blocks are taken over.
        tree.m_notes = {};
        vanilla.m_ok = again.loadRoot(rootFile);
        again.finish(TreeRules::Vanilla);
        return vanilla;
    }
    // Without DLTX features the tree reads the same under both rules.
    loader.finish(TreeRules::Vanilla);
    return tree;
}

} // namespace Kvelar
