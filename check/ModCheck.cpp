#include "check/ModCheck.h"
#include "analysis/StringTables.h"

#include "check/InventoryClasses.h"
#include "check/TradeEconomy.h"
#include "trade/Prices.h"

#include "analysis/LineRules.h"
#include "analysis/ModAnalysis.h"
#include "core/FixedTexts.h"
#include "core/GamePaths.h"
#include "core/VirtualFiles.h"
#include "core/RussianCounts.h"

#include <QCoreApplication>
#include <QDir>
#include <optional>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>
#include <limits>

namespace Kvelar {
namespace {

// What the item rules ask of every item, looked up once.
struct ItemFacts
{
    // Points into the blocks of the system tree and does not own them: the facts are valid only
    // while that tree lives.
    const TreeBlock *block;
    bool readsCost; // its class, own or inherited, is an inventory item's
    // May have been found in a parent's block. Rules that report the value itself compare
    // cost.block->name with the item's name, so that a bad value is reported at its owner and not
    // once per heir.
    KeySpot cost;
    KeySpot quest;
};

// A value as the game stores it, from its line as written.
QString stored(const GameTree &tree, const TreeBlock &item, const KeySpot &spot, const char *key)
{
    // A computed spot has to be worked out by the tree; for the others the raw text of the line is
    // enough and no second lookup is made.
    return spot.computed ? tree.valueOf(item, key).value : storedText(spot.raw);
}

// The raw value reads as an unsigned number: digits, whitespace between.
bool isUnsignedNumber(QByteArrayView raw)
{
    // Needed for the blank case: an empty value or one of spaces alone holds no wrong character,
    // yet is no number. "500" passes, "-5" and "1.5" fail on the first character that is neither a
    // digit nor whitespace. The cast to uchar below matters: where char is signed, bytes from 0x80
    // up would be negative and pass for whitespace.
    bool digit = false;
    for (const char c : raw) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (uchar(c) > 0x20)
            return false;
    }
    return digit;
}

// What every rule sees: the request, the system tree, the traders' trees.
struct CheckContext
{
    const CheckRequest &request;
    const GameTree &tree;
    QList<Finding> &findings;
    struct Trader
    {
        QString file;
        GameTree tree;
        QString name; // the settings' name, else the file's
    };
    std::vector<Trader> traders;
    // The catalogue's items, found once for the item rules, in slices of
    // the blocks in load order.
    std::vector<std::vector<ItemFacts>> items;
    QStringList misplacedModFiles;
    // The traders' supply lines, each once where it stands, read the first
    // time a rule walks them and walked by every rule from there.
    struct TradeLine
    {
        const GameTree *tree;
        EffectiveKey key;
    };
    std::optional<std::vector<TradeLine>> supplyLines;
    // The string tables of the request's language, read beside the tree
    // from the check's start (the first game's with the tree, when asked).
    std::shared_future<StringTables> pendingNames;
    std::optional<StringTables> names;
    // The economy's findings, worked out beside the other rules from the
    // moment the traders are read.
    std::future<QList<EconomyFinding>> pendingEconomy;
    const StringTables &tables()
    {
        if (!names)
            names = pendingNames.valid() ? pendingNames.get() : StringTables::load(tree, request.edition, request.language);
        return *names;
    }

    // Asks the loaded tree, not the request: request.rules is only the choice passed to the
    // loader.
    bool vanilla() const { return tree.rules() == TreeRules::Vanilla; }
    bool callOfPripyat() const { return request.edition == 2; }

    // Notes and blocks keep a file as an index into their own tree's list, so the index must be
    // used with the same tree it came from. An index out of range gives an empty name.
    QString fileOf(const GameTree &t, int index) const { return t.files().value(index); }

    void add(Severity severity, const char *code, const QString &file, int line, const QString &message)
    {
        findings.append({severity, QString::fromLatin1(code), file, line, message});
    }

    // Every load note of one kind, of the system tree and the traders'.
    template<typename Fn>
    void forNotes(LoadEvent event, Fn &&fn)
    {
        // The callback gets the tree along with the note, because the note's file indexes mean
        // nothing without it.
        const auto over = [&](const GameTree &t) {
            for (const LoadNote &note : t.notes()) {
                if (note.event == event)
                    fn(t, note);
            }
        };
        over(tree);
        for (const Trader &trader : traders)
            over(trader.tree);
    }
};

// --- Loading -------------------------------------------------------------

void missingInclude(CheckContext &c)
{
    // The pattern of all the loading rules: the loader has already found the fault and left a
    // note, and the rule only chooses the code, the severity and the words. Nothing is parsed
    // again.
    c.forNotes(LoadEvent::MissingInclude, [&](const GameTree &t, const LoadNote &n) {
        c.add(Severity::Error, "missing-include", c.fileOf(t, n.file), n.line,
              QCoreApplication::translate("ModCheck", "Включаемый файл «%1» не найден: игра остановится при загрузке (Can't find include file).")
                  .arg(n.subject));
    });
}

void includeCycle(CheckContext &c)
{
    c.forNotes(LoadEvent::IncludeCycle, [&](const GameTree &t, const LoadNote &n) {
        c.add(Severity::Error, "include-cycle", c.fileOf(t, n.file), n.line,
              QCoreApplication::translate("ModCheck", "«%1» включает файл, внутри которого стоит это включение: игра зациклится при загрузке.")
                  .arg(n.subject));
    });
}

void wildcardInclude(CheckContext &c)
{
    c.forNotes(LoadEvent::WildcardInclude, [&](const GameTree &t, const LoadNote &n) {
        c.add(Severity::Error, "wildcard-include", c.fileOf(t, n.file), n.line,
              QCoreApplication::translate("ModCheck", "Маска «%1» во #include: движок этой редакции масок не читает и остановится "
                             "(маски читают OGSR и движки с DLTX: Anomaly, GAMMA, IX-Ray).")
                  .arg(n.subject));
    });
}

void badHeader(CheckContext &c)
{
    c.forNotes(LoadEvent::BadHeader, [&](const GameTree &t, const LoadNote &n) {
        c.add(Severity::Error, "bad-header", c.fileOf(t, n.file), n.line,
              QCoreApplication::translate("ModCheck", "Заголовок секции «%1» без «]»: игра остановится (Bad ini section found).").arg(n.subject));
    });
}

void duplicateSection(CheckContext &c)
{
    // The finding stands at the repeated section; otherFile and otherLine lead to the one met
    // earlier. Only the path inside the message is shortened, the finding keeps its file in full.
    c.forNotes(LoadEvent::DuplicateSection, [&](const GameTree &t, const LoadNote &n) {
        c.add(Severity::Error, "duplicate-section", c.fileOf(t, n.file), n.line,
              QCoreApplication::translate("ModCheck", "Секция [%1] уже есть в %2:%3: игра остановится (Duplicate section).")
                  .arg(n.subject, shownPath(c.fileOf(t, n.otherFile), c.request.gamePath))
                  .arg(n.otherLine));
    });
}

void parentNotDefined(CheckContext &c)
{
    // The wording depends on the rules of the tree the note came from: in a vanilla tree the
    // parent has to stand above the section, in a DLTX tree it may stand anywhere.
    c.forNotes(LoadEvent::ParentNotDefined, [&](const GameTree &t, const LoadNote &n) {
        const QString where = t.rules() == TreeRules::Vanilla ? QCoreApplication::translate("ModCheck", "не определён до неё")
                                                               : QCoreApplication::translate("ModCheck", "не определён нигде");
        c.add(Severity::Error, "parent-not-defined", c.fileOf(t, n.file), n.line,
              QCoreApplication::translate("ModCheck", "Родитель [%1] секции [%2] %3: игра остановится (Can't find section).")
                  .arg(n.detail, n.subject, where));
    });
    // A cycle of parents shares the code of a missing parent, so anything that filters by code
    // gets both.
    c.forNotes(LoadEvent::ParentCycle, [&](const GameTree &t, const LoadNote &n) {
        c.add(Severity::Error, "parent-not-defined", c.fileOf(t, n.file), n.line,
              QCoreApplication::translate("ModCheck", "Секция [%1] наследует сама себя: игра остановится.").arg(n.subject));
    });
}

void lineTooLong(CheckContext &c)
{
    c.forNotes(LoadEvent::LineTooLong, [&](const GameTree &t, const LoadNote &n) {
        c.add(Severity::Error, "line-too-long", c.fileOf(t, n.file), n.line,
              QCoreApplication::translate("ModCheck", "Строка длиной %1 символов (игра читает меньше 4095): игра остановится.").arg(n.detail));
    });
}

void unclosedQuote(CheckContext &c)
{
    // The first game reads one line only; the later ones read on to the
    // closing quote and stop where there is none.
    const bool firstGame = c.request.edition == 0;
    c.forNotes(LoadEvent::UnclosedQuote, [&](const GameTree &t, const LoadNote &n) {
        c.add(firstGame ? Severity::Warning : Severity::Error, "unclosed-quote", c.fileOf(t, n.file), n.line,
              firstGame ? QCoreApplication::translate("ModCheck", "Кавычка в значении «%1» не закрыта.").arg(n.subject)
                        : QCoreApplication::translate("ModCheck", "Кавычка в значении «%1» не закрыта: игра прочтёт следующие строки как часть "
                                         "значения и остановится, если кавычка так и не закроется.")
                              .arg(n.subject));
    });
}

void parentsDropped(CheckContext &c)
{
    c.forNotes(LoadEvent::ParentsDropped, [&](const GameTree &t, const LoadNote &n) {
        c.add(Severity::Warning, "parents-dropped", c.fileOf(t, n.file), n.line,
              QCoreApplication::translate("ModCheck", "Между «]» и «:» в заголовке [%1] стоит текст: игра не увидит родителей секции.").arg(n.subject));
    });
}

void utf8Bom(CheckContext &c)
{
    // The message is true of vanilla reading only, so notes from trees with other rules are passed
    // over. The test is made per tree, on the one the note belongs to.
    c.forNotes(LoadEvent::Utf8Bom, [&](const GameTree &t, const LoadNote &n) {
        if (t.rules() == TreeRules::Vanilla)
            c.add(Severity::Warning, "utf8-bom", c.fileOf(t, n.file), n.line,
                  QCoreApplication::translate("ModCheck", "Файл начинается с метки UTF-8 (BOM): игра не увидит его первую строку."));
    });
}

void keyBeforeSection(CheckContext &c)
{
    c.forNotes(LoadEvent::KeyBeforeSection, [&](const GameTree &t, const LoadNote &n) {
        c.add(Severity::Warning, "key-before-section", c.fileOf(t, n.file), n.line,
              QCoreApplication::translate("ModCheck", "Ключ «%1» стоит до первой секции файла: игра его не прочтёт.").arg(n.subject));
    });
}

void overrideMissing(CheckContext &c)
{
    c.forNotes(LoadEvent::OverrideMissing, [&](const GameTree &t, const LoadNote &n) {
        c.add(Severity::Warning, "override-missing", c.fileOf(t, n.file), n.line,
              QCoreApplication::translate("ModCheck", "Переопределение секции [%1], которой нет нигде: игра его пропустит.").arg(n.subject));
    });
}

// A DLTX mod file is read only beside its root.
void modFileIgnored(CheckContext &c)
{
    if (c.vanilla())
        return;
    for (const QString &path : c.misplacedModFiles)
        c.add(Severity::Warning, "mod-file-ignored", path, 1,
              QCoreApplication::translate("ModCheck", "Файл мода «%1» лежит не рядом с system.ltx: игра его не загрузит.")
                  .arg(path.mid(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1)));
}

// An archive of the installed game that does not open stops the game; a
// configuration member that does not unpack stops it when read, and one
// whose crc differs from the table is read anyway. Every member of the
// configuration is decoded, not only those the tree reads.
void archiveProblems(CheckContext &c)
{
    QString relative;
    const auto files = virtualFilesFor(c.tree.files().value(0), &relative);
    if (!files)
        return;
    for (const VirtualFileProblem &p : files->problems(true)) {
        const QString archive = files->root() + QLatin1Char('/') + p.origin;
        if (p.file.isEmpty())
            c.add(Severity::Error, "archive-unreadable", archive, 0,
                  QCoreApplication::translate("ModCheck", "Архив «%1» не читается (%2): игра остановится на нём, файлы взяты из остальных.")
                      .arg(p.origin, p.reason));
        else if (p.error)
            c.add(Severity::Error, "archive-unreadable", archive, 0,
                  QCoreApplication::translate("ModCheck", "Архив «%1»: %2. Игра остановится, когда прочтёт этот файл.").arg(p.origin, p.reason));
        else
            c.add(Severity::Warning, "archive-crc-mismatch", archive, 0,
                  QCoreApplication::translate("ModCheck", "Архив «%1»: %2; игра читает файл как есть.").arg(p.origin, p.reason));
    }
}

// Every finding that names an item in brackets names it as players know it
// too: "[wpn_ak74] «АК-74»".
void nameItems(CheckContext &c)
{
    const StringTables &tables = c.tables();
    if (tables.size() == 0)
        return;
    QHash<QString, QString> known;
    for (Finding &f : c.findings) {
        if (f.code == QLatin1String("string-id-missing"))
            continue; // it says the name is missing
        const qsizetype open = f.message.indexOf(QLatin1Char('['));
        const qsizetype close = open < 0 ? -1 : f.message.indexOf(QLatin1Char(']'), open);
        if (close < 0)
            continue;
        const QString section = f.message.mid(open + 1, close - open - 1);
        auto it = known.find(section);
        if (it == known.end())
            it = known.insert(section, c.tree.section(section) ? tables.nameOf(c.tree, section) : QString());
        if (!it->isEmpty() && *it != section)
            f.message.insert(close + 1, QStringLiteral(" «") + *it + QStringLiteral("»"));
    }
}

// A file that several traders include (their presets) is one place to
// mend: each of its findings is listed once, naming the traders that read it.
void nameSharingTraders(CheckContext &c)
{
    if (c.traders.size() < 2)
        return;
    QHash<QString, QStringList> readers;
    for (const CheckContext::Trader &trader : c.traders) {
        for (const QString &file : trader.tree.files()) {
            QStringList &names = readers[file];
            if (!names.contains(trader.name))
                names.append(trader.name);
        }
    }
    QSet<QString> listed;
    QList<Finding> kept;
    kept.reserve(c.findings.size());
    for (Finding &f : c.findings) {
        const auto it = readers.constFind(f.file);
        if (it == readers.constEnd() || it->size() < 2) {
            kept.append(std::move(f));
            continue;
        }
        const QString key = f.code + QChar(0) + f.file + QChar(0) + QString::number(f.line) + QChar(0) + f.message;
        if (listed.contains(key))
            continue;
        listed.insert(key);
        f.message += QCoreApplication::translate("ModCheck", " Файл читают торговцы: %1.").arg(it->join(QStringLiteral(", ")));
        kept.append(std::move(f));
    }
    c.findings = std::move(kept);
}

// The files "mod_system_*.ltx" below the root's folder but not beside it.
QStringList misplacedModFiles(const QString &rootFile)
{
    // Walks the whole folder of the root file, hidden entries included, which can be slow on a big
    // tree; runModCheck therefore does it on the helper thread.
    QStringList found;
    const QString root = resolveExistingPath(rootFile);
    if (root.isEmpty())
        return found;
    // The walk uses the folder as it is found on disk, while the results keep the spelling of the
    // given path. The relative part joins the two.
    const QString folderAsGiven = rootFile.left(std::max(rootFile.lastIndexOf(QLatin1Char('/')), rootFile.lastIndexOf(QLatin1Char('\\'))));
    const QDir folder(QFileInfo(root).absolutePath());
    // Names first: only a name that fits is looked at on disk.
    QDirIterator it(folder.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (!name.startsWith(QLatin1String("mod_system_"), Qt::CaseInsensitive)
            || !name.endsWith(QLatin1String(".ltx"), Qt::CaseInsensitive))
            continue;
        // Relative to the root's folder, "mod_system_a.ltx" has no slash and is in its right
        // place, while "sub/mod_system_a.ltx" has one and is reported. A folder with such a name
        // fails isFile.
        const QString relative = folder.relativeFilePath(it.filePath());
        if (relative.contains(QLatin1Char('/')) && it.fileInfo().isFile()) // beside system.ltx: read
            found.append(joinGamePath(folderAsGiven, relative));
    }
    return found;
}

// --- Items of the catalogue ------------------------------------------------

// The catalogue's rule on a section of the tree: a definition whose first
// parent begins with a parent marker, and whose name is no excluded one.
bool isCatalogueItem(const TreeBlock &block)
{
    // The empty checks also guard first() and front() below, which need at least one parent and
    // one character.
    if (block.kind != TreeBlock::Define || block.parents.isEmpty() || block.name.isEmpty())
        return false;
    // Only the first parent decides: a section with parents a and b is judged by a alone.
    const QString &parent = block.parents.first();
    if (parent.isEmpty())
        return false;
    // The letter after each marker's ':' first: it rules most parents out.
    const QChar first = parent.front();
    // A marker is a ':' followed by the start of a parent's name, so it must have at least two
    // characters. With the marker ":abc" the parent "abc_base" fits: 'a' equals mark[1] and the
    // name starts with "abc".
    const bool marked = std::any_of(ItemParentMarks.cbegin(), ItemParentMarks.cend(), [&](const QString &mark) {
        return mark[1] == first && parent.startsWith(QStringView(mark).sliced(1));
    });
    // The exclusion looks at the section's own name, not the parent's, and an excluded text counts
    // anywhere in it.
    return marked && std::none_of(ExcludeMarks.cbegin(), ExcludeMarks.cend(),
                                  [&](const QString &mark) { return block.name.contains(mark); });
}

// The facts of the catalogue's items among blocks [from, to).
std::vector<ItemFacts> itemFacts(const GameTree &tree, int edition, size_t from, size_t to)
{
    // Only reads the tree and fills a list of its own, which is what lets two threads run it at
    // once on different ranges.
    std::vector<ItemFacts> items;
    for (size_t i = from; i < to; ++i) {
        const TreeBlock &block = tree.blocks()[i];
        // The test on the block alone comes first, so the tree is asked, and the keys are located,
        // only for the few blocks that pass.
        if (isCatalogueItem(block) && tree.isDefinition(block)) {
            const GameTree::ItemSpots spots = tree.locateItemKeys(block);
            const KeySpot &cls = spots[TreeBlock::Class];
            // An item with no class, own or inherited, counts as one that does not read its cost,
            // and itemWithoutCost then leaves it alone.
            const bool inventory = cls.found && readsCost(stored(tree, block, cls, "class"), edition, tree.rules());
            items.push_back({&block, inventory, spots[TreeBlock::Cost], spots[TreeBlock::QuestItem]});
        }
    }
    return items;
}

template<typename Fn>
void forItems(CheckContext &c, Fn &&fn)
{
    // Slices stand in block order whichever thread filled them, so the items come in load order on
    // every run.
    for (const std::vector<ItemFacts> &slice : c.items) {
        for (const ItemFacts &item : slice)
            fn(item);
    }
}

// Declared ahead of its definition because itemWithoutCost, an item rule, needs the supply lines
// as well.
template<typename Fn>
void forTradeLines(CheckContext &c, bool supplies, Fn &&fn);

// Supply lines of the checked traders name what the game will create for
// certain (traded-item-without-cost); a section that others name as their
// parent and no supply line names serves as a template and is never made.
void itemWithoutCost(CheckContext &c)
{
    // Works in two passes: first the items without a price, then, only if there are some, the sets
    // of parents and supplied names that excuse them. With nothing priceless the sets are never
    // built.
    std::vector<const TreeBlock *> priceless;
    forItems(c, [&](const ItemFacts &facts) {
        if (facts.readsCost && !facts.cost.found)
            priceless.push_back(facts.block);
    });
    if (priceless.empty())
        return;
    QSet<QString> parents, supplied;
    for (const TreeBlock &block : c.tree.blocks()) {
        for (const QString &parent : block.parents)
            parents.insert(parent);
    }
    // Keys are lowered to match the section names they are compared with, so a supply line
    // "Item_A" covers the item "item_a".
    forTradeLines(c, true, [&](const GameTree &, const EffectiveKey &key) { supplied.insert(key.key.toLower()); });
    // A supplied item is left out here even if it is a parent too: tradedItemWithoutCost reports
    // it at the supply line, as an error.
    for (const TreeBlock *item : priceless) {
        if (supplied.contains(item->name) || parents.contains(item->name))
            continue;
        c.add(Severity::Warning, "item-without-cost", c.fileOf(c.tree, item->file), item->line,
              QCoreApplication::translate("ModCheck", "У предмета [%1] нет цены (cost), ни своей, ни унаследованной: игра остановится, "
                             "если он появится (тайник, лут, скрипт).")
                  .arg(item->name));
    }
}

// An item's name id that no string table of the language holds: the game
// shows the id itself.
void stringIdMissing(CheckContext &c)
{
    const StringTables &tables = c.tables();
    if (tables.size() == 0)
        return; // a tree without string tables of its own: nothing to judge
    forItems(c, [&](const ItemFacts &facts) {
        const EffectiveValue id = c.tree.valueOf(*facts.block, "inv_name");
        if (!id.found || id.value.isEmpty() || tables.find(id.value))
            return;
        c.add(Severity::Warning, "string-id-missing", c.fileOf(c.tree, id.file), id.line,
              QCoreApplication::translate("ModCheck", "Имени предмета [%1] «%2» нет ни в одной таблице строк (text\\%3): игра покажет сам идентификатор.")
                  .arg(facts.block->name, id.value, tables.folder()));
    });
}

void costNotNumber(CheckContext &c)
{
    forItems(c, [&](const ItemFacts &facts) {
        const TreeBlock &item = *facts.block;
        const KeySpot &cost = facts.cost;
        // Skips an item without a cost, which is itemWithoutCost's matter, and an inherited cost,
        // which is reported at its owner. Names are compared, not block pointers, so another block
        // of the same section still counts as its own. The check of the raw text spares ordinary
        // prices the conversion below.
        if (!cost.found || cost.block->name != item.name || (!cost.computed && isUnsignedNumber(cost.raw)))
            return;
        const QString value = stored(c.tree, item, cost, "cost");
        // Counts the leading digits, the part the game reads. "500x" gives 3 and is reported as
        // read 500; "-5" gives 0 and is reported as read 0; "500" is digits to its end and passes.
        qsizetype digits = 0;
        while (digits < value.size() && value[digits].isDigit())
            ++digits;
        // The second condition keeps an empty value from passing: there digits and size are both
        // 0, and it is reported as read 0.
        if (digits == value.size() && digits > 0)
            return;
        const QString read = digits ? value.left(digits) : QStringLiteral("0");
        c.add(Severity::Warning, "cost-not-number", c.fileOf(c.tree, cost.block->file), cost.line,
              QCoreApplication::translate("ModCheck", "Цена предмета [%1] «%2» — не целое число: игра прочтёт %3.").arg(item.name, value, read));
    });
}

void questFlagReadsFalse(CheckContext &c)
{
    // Holds the words for "no" as well as for "yes": a plain "off" reads as meant, and only a
    // value outside both groups, an empty one included, deserves a warning.
    static const QStringList known{QStringLiteral("on"), QStringLiteral("yes"), QStringLiteral("true"), QStringLiteral("1"),
                                   QStringLiteral("off"), QStringLiteral("no"), QStringLiteral("false"), QStringLiteral("0")};
    forItems(c, [&](const ItemFacts &facts) {
        const TreeBlock &item = *facts.block;
        const KeySpot &quest = facts.quest;
        // An inherited flag is judged at the section that sets it, as with the cost.
        if (!quest.found || quest.block->name != item.name)
            return;
        const QString value = stored(c.tree, item, quest, "quest_item");
        if (known.contains(value, Qt::CaseInsensitive))
            return;
        c.add(Severity::Warning, "quest-flag-reads-false", c.fileOf(c.tree, quest.block->file), quest.line,
              QCoreApplication::translate("ModCheck", "quest_item = «%1» у предмета [%2]: игра прочтёт «нет» (да — только on, yes, true, 1).")
                  .arg(value, item.name));
    });
}

void keyCase(CheckContext &c)
{
    forItems(c, [&](const ItemFacts &facts) {
        const TreeBlock &item = *facts.block;
        // The flag was set on the block earlier and saves searching its lines by name when it is
        // clear.
        if (!item.itemKeyCase)
            return;
        for (const char *key : {"cost", "slot", "quest_item"}) {
            // The lookup also yields lines whose spelling differs in case; the exact comparison
            // below picks them out. "Cost" is reported, "cost" is not.
            for (const TreeKeyLine &line : c.tree.keysNamed(item, key)) {
                if (line.name != QLatin1String(key))
                    c.add(Severity::Warning, "key-case", c.fileOf(c.tree, item.file), line.line,
                          QCoreApplication::translate("ModCheck", "Ключ «%1» у предмета [%2]: игра различает регистр букв и не увидит в нём «%3».")
                              .arg(line.name, item.name, QLatin1String(key)));
            }
        }
    });
}

// --- Traders ---------------------------------------------------------------

// The sections a trader's key names: a list whose entries may carry
// conditions ("{+info} supplies_a, supplies_b", "%=effect%").
QStringList namedSections(const QString &value)
{
    // For "{+info} supplies_a, supplies_b" the split gives two parts; the first loses its braces
    // and what they hold, and after trimming the result is supplies_a and supplies_b. A part that
    // is nothing but a condition or an effect leaves no name.
    QStringList names;
    for (QString part : value.split(QLatin1Char(','))) {
        for (const auto &[open, close] : {std::pair{u'{', u'}'}, std::pair{u'%', u'%'}}) {
            // Removes one marked stretch per turn, both marks included: in "{+info} a" at is 0 and
            // end is 6, so 7 characters go. Without a closing mark everything from the opening one
            // is cut. Each turn shortens the text, so the loop ends.
            for (qsizetype at = part.indexOf(QChar(open)); at >= 0; at = part.indexOf(QChar(open))) {
                const qsizetype end = part.indexOf(QChar(close), at + 1);
                part.remove(at, end < 0 ? part.size() - at : end - at + 1);
            }
        }
        part = part.trimmed();
        if (!part.isEmpty())
            names.append(part.toLower());
    }
    return names;
}

// The section names found in [trader], lowered and without repeats. Which of the two condition
// keys named a section is not kept.
struct TraderSections
{
    QStringList conditions, supplies;
};

TraderSections traderSections(const GameTree &t)
{
    TraderSections s;
    for (const char *key : {"buy_condition", "sell_condition"})
        s.conditions += namedSections(t.value(QStringLiteral("trader"), QLatin1String(key)).value);
    s.supplies = namedSections(t.value(QStringLiteral("trader"), QStringLiteral("buy_supplies")).value);
    // One section may serve both buying and selling, or be named under several conditions; it
    // should be walked once.
    s.conditions.removeDuplicates();
    s.supplies.removeDuplicates();
    return s;
}

void traderSectionMissing(CheckContext &c)
{
    for (const CheckContext::Trader &trader : c.traders) {
        const GameTree &t = trader.tree;
        const TreeBlock *head = t.section(QStringLiteral("trader"));
        if (!head) {
            c.add(Severity::Error, "trader-section-missing", trader.file, 1,
                  QCoreApplication::translate("ModCheck", "В файле торговца нет секции [trader]: торговля не начнётся."));
            continue;
        }
        for (const char *key : {"buy_condition", "sell_condition", "buy_supplies"}) {
            const EffectiveValue value = t.value(QStringLiteral("trader"), QLatin1String(key));
            if (!value.found) {
                if (qstrcmp(key, "buy_supplies") != 0)
                    c.add(Severity::Error, "trader-section-missing", c.fileOf(t, head->file), head->line,
                          QCoreApplication::translate("ModCheck", "В секции [trader] нет ключа %1: скрипт торговли остановится.").arg(QLatin1String(key)));
                continue;
            }
            for (const QString &name : namedSections(value.value)) {
                if (!t.section(name))
                    c.add(Severity::Error, "trader-section-missing", c.fileOf(t, value.file), value.line,
                          QCoreApplication::translate("ModCheck", "%1 называет секцию [%2], которой нет в файле торговца: игра остановится "
                                         "(cannot find section).")
                              .arg(QLatin1String(key), name));
            }
        }
    }
}

// Each key line of the trader's sections once, where it stands.
template<typename Fn>
void forTradeLines(CheckContext &c, bool supplies, Fn &&fn)
{
    const auto walk = [&](const auto &visit) {
        for (const CheckContext::Trader &trader : c.traders) {
            const GameTree &t = trader.tree;
            QSet<QPair<int, int>> seen;
            const TraderSections sections = traderSections(t);
            for (const QString &section : supplies ? sections.supplies : sections.conditions) {
                for (const EffectiveKey &key : t.effectiveKeys(section)) {
                    if (seen.contains({key.value.file, key.value.line}))
                        continue;
                    seen.insert({key.value.file, key.value.line});
                    visit(t, key);
                }
            }
        }
    };
    if (!supplies) {
        walk(fn);
        return;
    }
    if (!c.supplyLines) {
        c.supplyLines.emplace();
        walk([&](const GameTree &t, const EffectiveKey &key) { c.supplyLines->push_back({&t, key}); });
    }
    for (const CheckContext::TradeLine &line : *c.supplyLines)
        fn(*line.tree, line.key);
}

void tradeItemUndefined(CheckContext &c)
{
    // The trade file names the item, but the item itself must be defined in the system tree, so
    // the lookup goes there.
    forTradeLines(c, true, [&](const GameTree &t, const EffectiveKey &key) {
        if (c.tree.section(key.key))
            return;
        // The released «Зов Припяти» stops on it at a restock; the newer
        // engines skip it; for the two earlier games no stop is known.
        if (c.vanilla() && c.callOfPripyat())
            c.add(Severity::Error, "trade-item-undefined", c.fileOf(t, key.value.file), key.value.line,
                  QCoreApplication::translate("ModCheck", "Предмета «%1» нет в конфигурации игры: игра остановится, когда торговец его завезёт.").arg(key.key));
        else
            c.add(Severity::Warning, "trade-item-undefined", c.fileOf(t, key.value.file), key.value.line,
                  QCoreApplication::translate("ModCheck", "Предмета «%1» нет в конфигурации игры: торговец его пропустит.").arg(key.key));
    });
}

void tradedItemWithoutCost(CheckContext &c)
{
    // An item many traders stock is looked up once.
    QHash<QString, bool> priceless;
    const auto isPriceless = [&](const QString &item) {
        const auto it = priceless.constFind(item);
        if (it != priceless.constEnd())
            return *it;
        const bool none = c.tree.section(item) && !c.tree.value(item, QStringLiteral("cost")).found
                          && readsCost(c.tree.value(item, QStringLiteral("class")).value, c.request.edition, c.tree.rules());
        priceless.insert(item, none);
        return none;
    };
    forTradeLines(c, true, [&](const GameTree &t, const EffectiveKey &key) {
        if (isPriceless(key.key))
            c.add(Severity::Error, "traded-item-without-cost", c.fileOf(t, key.value.file), key.value.line,
                  QCoreApplication::translate("ModCheck", "У предмета [%1] нет цены (cost): игра остановится, когда торговец его завезёт.").arg(key.key));
    });
}

void supplyValues(CheckContext &c)
{
    forTradeLines(c, true, [&](const GameTree &t, const EffectiveKey &key) {
        // The first two fields of "COUNT, PROBABILITY[, …]", read in place.
        const QStringView value(key.value.value);
        const qsizetype comma = value.indexOf(QLatin1Char(','));
        const QStringView countText = comma < 0 ? value : value.first(comma);
        QStringView probabilityText;
        if (comma >= 0) {
            probabilityText = value.sliced(comma + 1);
            if (const qsizetype next = probabilityText.indexOf(QLatin1Char(',')); next >= 0)
                probabilityText.truncate(next);
        }
        const auto never = [&](const QString &why) {
            c.add(Severity::Warning, "supply-never-stocked", c.fileOf(t, key.value.file), key.value.line,
                  QCoreApplication::translate("ModCheck", "Предмет «%1» никогда не появится у торговца: %2.").arg(key.key, why));
        };
        bool countOk = false, probabilityOk = false;
        const int count = countText.toInt(&countOk);
        const double probability = probabilityText.toDouble(&probabilityOk);
        if (countOk && count == 0)
            never(QCoreApplication::translate("ModCheck", "количество 0"));
        else if (comma < 0 && c.vanilla() && c.callOfPripyat())
            never(QCoreApplication::translate("ModCheck", "вероятность не задана, а «Зов Припяти» читает её как 0"));
        else if (probabilityOk && probability == 0)
            never(QCoreApplication::translate("ModCheck", "вероятность 0"));
        if (probabilityOk && probability > 1)
            c.add(Severity::Warning, "supply-probability-above-one", c.fileOf(t, key.value.file), key.value.line,
                  QCoreApplication::translate("ModCheck", "Вероятность %1 у предмета «%2» больше 1: он будет завозиться всегда.")
                      .arg(probabilityText.toString(), key.key));
    });
}

void economy(CheckContext &c)
{
    for (const EconomyFinding &f : c.pendingEconomy.get())
        c.findings.append(f.finding);
}

// One table: adding a rule is one line here.
struct Rule
{
    // Nothing looks a rule up by this text, and one function may report several codes. The code of
    // a finding is the one its rule passes to add(), so the two must be kept in step by hand.
    const char *codes; // the codes it reports, for the reader
    void (*run)(CheckContext &);
};

const Rule rules[] = {
    {"archive-unreadable archive-crc-mismatch", archiveProblems},
    {"missing-include", missingInclude},
    {"include-cycle", includeCycle},
    {"wildcard-include", wildcardInclude},
    {"bad-header", badHeader},
    {"duplicate-section", duplicateSection},
    {"parent-not-defined", parentNotDefined},
    {"line-too-long", lineTooLong},
    {"unclosed-quote", unclosedQuote},
    {"parents-dropped", parentsDropped},
    {"utf8-bom", utf8Bom},
    {"key-before-section", keyBeforeSection},
    {"override-missing", overrideMissing},
    {"mod-file-ignored", modFileIgnored},
    {"item-without-cost", itemWithoutCost},
    {"string-id-missing", stringIdMissing},
    {"cost-not-number", costNotNumber},
    {"quest-flag-reads-false", questFlagReadsFalse},
    {"key-case", keyCase},
    {"trader-section-missing", traderSectionMissing},
    {"trade-item-undefined", tradeItemUndefined},
    {"traded-item-without-cost", tradedItemWithoutCost},
    {"supply-never-stocked supply-probability-above-one", supplyValues},
    {"trade-buyback trade-free-item trade-factor-malformed trade-factor-count trade-relation-inverted "
     "supply-never-sold trade-untradeable-item trade-duplicate-key trade-condition-factor "
     "trade-defaults-swapped trade-arbitrage",
     economy},
};

} // namespace

int CheckReport::errors() const
{
    return int(std::count_if(findings.cbegin(), findings.cend(), [](const Finding &f) { return f.severity == Severity::Error; }));
}

int CheckReport::warnings() const
{
    // Whatever is not an error counts as a warning, so the two numbers add up to the number of
    // findings.
    return int(findings.size()) - errors();
}

CheckReport runModCheck(const CheckRequest &request)
{
    CheckReport report;
    const QString root = nativeGamePath(request.gamePath + ModAnalysis::ConfigFolder(request.edition) + Texts::SystemLtx);
    const std::shared_future<StringTables> names = StringTables::loadLater(root, request.edition, request.language);
    // A trade file is its own tree, read by the system tree's rules: read
    // beside it, by the rules it foresees.
    TradeTreesBeside pendingTrades(root, request.rules, request.traderFiles, quotedValuesOf(request.edition));
    GameTree tree = GameTree::load(root, request.rules, quotedValuesOf(request.edition));
    if (!tree.ok()) {
        report.error = Texts::FileOpenError() + QDir::toNativeSeparators(root);
        return report;
    }
    report.ran = true;
    report.rules = tree.rules();
    report.files = int(tree.files().size());
    report.sections = tree.sectionCount();

    CheckContext context{request, tree, report.findings, {}, {}, {}, {}, names, {}, {}};
    std::vector<GameTree> traderTrees = pendingTrades.get(tree);
    for (qsizetype i = 0; i < request.traderFiles.size(); ++i) {
        const QString &file = request.traderFiles[i];
        GameTree &trader = traderTrees[size_t(i)];
        if (!trader.ok()) {
            const QString name = request.traderNames.value(i);
            report.findings.append({Severity::Error, QStringLiteral("trader-section-missing"), file, 0,
                                    name.isEmpty() ? QCoreApplication::translate("ModCheck", "Файл торговца не читается или его нет.")
                                                   : QCoreApplication::translate("ModCheck", "Файл торговца «%1» не читается или его нет.")
                                                         .arg(name)});
            continue;
        }
        const QString name = request.traderNames.value(i);
        context.traders.push_back({trader.files().first(), std::move(trader),
                                   name.isEmpty() ? QFileInfo(file).completeBaseName() : name});
    }
    // The economy, the longest rule, works out its findings while the
    // others run; they are taken in its turn.
    {
        QList<TraderTree> economyTraders;
        for (const CheckContext::Trader &trader : context.traders)
            economyTraders.append({trader.file, &trader.tree});
        context.pendingEconomy = std::async(std::launch::async, [&tree, economyTraders, edition = request.edition] {
            return economyFindings(tree, economyTraders, edition);
        });
    }
    {
        // The tree is only read from here on: what the rules need of it is
        // gathered on two threads, the folder walk on one of them, the
        // items in slices taken by whichever is free (in the blocks' order).
        constexpr size_t Slice = 2048;
        const size_t count = tree.blocks().size();
        std::vector<std::vector<ItemFacts>> &slices = context.items;
        slices.resize((count + Slice - 1) / Slice);
        std::atomic<size_t> next{0};
        const auto gather = [&] {
            for (size_t s; (s = next++) < slices.size();)
                slices[s] = itemFacts(tree, request.edition, s * Slice, std::min(count, (s + 1) * Slice));
        };
        std::thread helper([&] {
            if (tree.rules() == TreeRules::Dltx)
                context.misplacedModFiles = misplacedModFiles(root);
            gather();
        });
        gather();
        helper.join();
    }
    for (const Rule &rule : rules)
        rule.run(context);

    // By file as loaded (system tree first), then line; equal places keep
    // the rules' order.
    QHash<QString, int> order;
    const auto place = [&](const QString &file) {
        const auto it = order.constFind(file);
        return it == order.constEnd() ? std::numeric_limits<int>::max() : *it;
    };
    for (const QString &file : tree.files())
        order.insert(file, int(order.size()));
    for (const CheckContext::Trader &trader : context.traders) {
        for (const QString &file : trader.tree.files())
            order.insert(file, int(order.size()));
    }
    nameItems(context);
    nameSharingTraders(context);
    std::stable_sort(report.findings.begin(), report.findings.end(), [&](const Finding &a, const Finding &b) {
        const int pa = place(a.file), pb = place(b.file);
        if (pa != pb)
            return pa < pb;
        if (a.file != b.file)
            return a.file < b.file;
        return a.line < b.line;
    });
    // The findings hold their own texts: the trees are let go of on a few
    // threads (a tree is a hundred thousand strings).
    onWorkers(context.traders.size() + 1, [&](size_t i, int) {
        if (i < context.traders.size())
            context.traders[i].tree = GameTree();
        else
            tree = GameTree();
    });
    return report;
}

QString shownPath(const QString &file, const QString &gamePath)
{
    return withGameOrigin(shownGamePath(file, gamePath), file);
}

QString findingLine(const Finding &finding, const QString &gamePath)
{
    // A finding of a file as a whole names no line, as compilers write it.
    const QString place = finding.line > 0 ? QStringLiteral("%1:%2").arg(shownPath(finding.file, gamePath)).arg(finding.line)
                                           : shownPath(finding.file, gamePath);
    return QStringLiteral("%1: %2: %3 [%4]")
        .arg(place)
        .arg(finding.severity == Severity::Error ? QStringLiteral("error") : QStringLiteral("warning"), finding.message,
             finding.code);
}

QString findingSummary(const CheckReport &report)
{
    return errorCount(report.errors()) + QStringLiteral(", ") + warningCount(report.warnings());
}

} // namespace Kvelar
