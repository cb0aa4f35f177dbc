/*
 * Changes one value of an item, or one offer of a trader, from the command line. Both forms load
 * the edition's tree first, since its rules and root file go into the choice that steers the
 * planning. A plan is then made, and only a plan that is not refused is applied, so a refusal
 * leaves the files alone. The item form foresees hidden changes on the tree it has already read;
 * the offer form loads the trade file again and reports from that. The resulting line goes to out,
 * with notes, warnings and refusals on err.
 */
#include "cli/Commands.h"

#include "analysis/GameTree.h"
#include "analysis/ModAnalysis.h"
#include "core/FixedTexts.h"
#include "core/GamePaths.h"
#include "core/Numbers.h"
#include "core/TIniFile.h"
#include "editor/AddonSave.h"
#include "editor/ItemValues.h"
#include "editor/SupplyValue.h"
#include "editor/TradeOffers.h"
#include "editor/TraderModel.h"
#include "editor/WritePlan.h"

#include <QDir>
#include <QTextStream>

#include <algorithm>

namespace Kvelar::Cli {
namespace {

const char *const kUsage =
    "usage: kvelar-cli set --game DIR --edition soc|cs|cop [--addon NAME] ITEM cost|slot|quest_item VALUE\n"
    "       kvelar-cli set --game DIR --edition soc|cs|cop [--addon NAME] --trader FILE SECTION ITEM\n"
    "                      \"COUNT, PROBABILITY\"|--remove\n";

const char *const kHelp =
    "Changes an item's price, slot or quest flag, or a trader's offer, where the\n"
    "game reads it, as the editor page saves it: a value the item inherits gets\n"
    "a line of the item's own, an offer written twice is changed on the line\n"
    "the game reads, an offer a DLTX mod file gives is changed in that file.\n"
    "  --addon NAME  on a DLTX tree, write into the modder's own addon instead:\n"
    "                mod_system_NAME.ltx beside system.ltx, or\n"
    "                mod_trade_<trader>_NAME.ltx beside the trade file, as\n"
    "                override blocks; no other file changes. NAME: Latin\n"
    "                letters, digits and '_'.\n"
    "  --trader FILE the trade file\n"
    "  --remove      take the offer off\n"
    "Where a mod file loaded later sets the same key, the change is written all\n"
    "the same and a warning on stderr names the file that hides it and an addon\n"
    "name that would load after it. A file of the addon that exists without the\n"
    "marker line Kvelar writes first (another author's file) is refused, and so\n"
    "is a trade file outside DIR or a section of price factors.\n"
    "  A relative --trader FILE names a file of DIR where it has one, else of\n"
    "  the current folder; a missing file is exit code 2.\n"
    "Exit codes: 0 written, 1 refused (the reason on stderr, nothing written),\n"
    "2 bad arguments.\n";

QString shown(const QString &file, const QString &game)
{
    return shownGamePath(file, game);
}

// The line a write left `key` of `section` on: its file read alone, as the
// engine reads one file (the last line of the key in that section's blocks).
int lineOfKey(const QString &file, const QString &section, const QString &key)
{
    // DLTX rules are asked for outright, not left to the tree, because the file is read without
    // the root it belongs to.
    const GameTree alone = GameTree::load(file, RulesChoice::Dltx);
    // Stays 0 when the file has no plain assignment of the key in that section.
    int found = 0;
    for (const TreeBlock &block : alone.blocks()) {
        // File 0 is the one the load started from, so blocks that came in from other files are
        // passed over. Block names are compared with the lower-cased section name.
        if (block.file != 0 || block.name != section.toLower())
            continue;
        for (const TreeKeyLine &line : alone.keysNamed(block, key.toUtf8())) {
            if (line.name == key && line.op == TreeKeyLine::Set)
                found = std::max(found, line.line);
        }
    }
    return found;
}

} // namespace

// Returns 0 once the change is applied, even if a later mod file hides it; that case gives only a
// warning.
int runSet(const QStringList &args, QTextStream &out, QTextStream &err)
{
    TreeCommandLine line("set", kUsage, kHelp);
    const QCommandLineOption addonOption(QStringLiteral("addon"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption traderOption(QStringLiteral("trader"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption removeOption(QStringLiteral("remove"), QString());
    // The positionals differ by form: parse for any count, then judge.
    const QStringList probe = QStringList(args);
    const bool trade = args.contains(QStringLiteral("--trader"));
    const bool remove = args.contains(QStringLiteral("--remove"));
    // ITEM, key and VALUE make three, and so do SECTION, ITEM and the offer's value; with --remove
    // the offer has no value, which leaves two. The indexing of the positionals further down
    // relies on this count.
    const qsizetype positionals = trade ? (remove ? 2 : 3) : 3;
    if (const int code = line.parse(probe, {addonOption, traderOption, removeOption}, positionals, out, err); code >= 0)
        return code;
    const QCommandLineParser &parser = line.parser;
    const QString addon = parser.value(addonOption);
    // Tested only when the option was given, since without it the name is empty and the addon
    // stays off.
    if (parser.isSet(addonOption) && !isAddonName(addon)) {
        err << addonNameRule() << '\n';
        return 2;
    }
    const QStringList pos = parser.positionalArguments();
    const QString root = nativeGamePath(line.game + ModAnalysis::ConfigFolder(line.edition) + Texts::SystemLtx);
    const GameTree tree = GameTree::load(root, RulesChoice::ByTree, quotedValuesOf(line.edition));
    if (!tree.ok()) {
        err << Texts::FileOpenError() << QDir::toNativeSeparators(root) << '\n';
        return 2;
    }
    // Tells the planning where a change may go: the game folder, the rules the tree was loaded
    // with, its first file as the root, and the addon if one was named.
    WriteChoice choice;
    choice.gameFolder = gameFolderOf(line.game);
    choice.rules = tree.rules();
    choice.systemRoot = tree.files().value(0);
    choice.addonOn = parser.isSet(addonOption);
    choice.addonName = addon;
    // Says what the plan wrote and which later file hides it, as the window does.
    const auto created = [&](const WritePlan &plan) {
        // Only files the plan brings into being are named; a changed file is seen in the result
        // line instead.
        for (const PlannedWrite &w : plan.writes) {
            if (w.createsFile)
                err << "created " << shown(w.file, line.game) << '\n';
        }
    };
    const auto warnHidden = [&](const QList<HiddenChange> &hidden) {
        for (const HiddenChange &h : hidden) {
            // Names the file whose value wins. A name for the addon is proposed only where the
            // check found one that would load later.
            err << "warning: [" << h.section << "] " << h.key << " is written, but the game reads it from " << h.winner;
            if (!h.proposedName.isEmpty())
                err << "; an addon named " << h.proposedName << " would load after it";
            err << '\n';
        }
    };
    // Needs a tree loaded after the write, so only the offer form uses it. The item form calls the
    // two helpers itself, with the hidden changes it foresaw.
    const auto report = [&](const WritePlan &plan, const GameTree &after) {
        created(plan);
        warnHidden(hiddenChanges(plan, after, choice));
    };
    try {
        if (!trade) {
            const QString item = pos[0], key = pos[1], value = pos[2];
            // Starts with nothing edited. One branch below fills a single value and raises its
            // flag, so a run changes one field and leaves the other two as they are.
            ItemFields fields{Texts::NoValue(), Texts::NoValue(), false, false, false, false};
            if (key == Texts::Cost) {
                // The word shown for a missing price is refused by name, so it can't be written
                // into the file as a price.
                if (!isValidPrice(value) || value == Texts::NoValue()) {
                    err << "not a price: " << value << '\n';
                    return 2;
                }
                fields.price = value;
                fields.priceEdited = true;
            } else if (key == Texts::Slot) {
                if (!parseInteger(value)) {
                    err << "not a slot: " << value << '\n';
                    return 2;
                }
                fields.slot = value;
                fields.slotEdited = true;
            } else if (key == Texts::QuestItem) {
                fields.quest = questFlag(value);
                fields.questEdited = true;
            } else {
                err << kUsage;
                return 2;
            }
            const TreeBlock *section = tree.section(item);
            if (!section) {
                err << "no section [" << item << "] in this tree\n";
                return 1;
            }
            // A slot or quest flag is written only where the tree already yields a value for the
            // item. A price has no such test here and goes straight to the planning.
            if ((fields.slotEdited && !tree.value(item, Texts::Slot).found)
                || (fields.questEdited && !tree.value(item, Texts::QuestItem).found)) {
                err << "the game has no " << key << " for [" << item << "]: nothing written\n";
                return 1;
            }
            // The planning gets the file where the item's own section stands, which may differ
            // from the file an inherited value comes from.
            const WritePlan plan = planItemSave(tree, choice, item, tree.files().value(section->file), fields);
            if (plan.refused()) {
                err << plan.refusal << '\n';
                return 1;
            }
            // Foreseen on the tree as read, which is not read again: what a
            // later mod file hides, and where the written line stands.
            const QList<HiddenChange> hidden = hiddenBeforeWriting(plan, tree, choice);
            // This call does the writing, so every check that can refuse stands above it. Each
            // file copied out on the way is noted on err.
            for (const CopiedOut &c : applyPlan(plan))
                err << copiedOutNote(c, line.game) << '\n';
            created(plan);
            warnHidden(hidden);
            // Looks for the planned write of this very key that carries a value, as the result
            // line is built from that value and its file.
            const auto written = std::find_if(plan.writes.cbegin(), plan.writes.cend(),
                                              [&](const PlannedWrite &w) { return w.key == key && w.value; });
            if (!hidden.isEmpty() || written == plan.writes.cend()) {
                // The game reads the line that wins, as it stood.
                const EffectiveValue now = tree.value(item, key);
                out << item << ' ' << key << " = " << now.value << "    ; " << shown(tree.files().value(now.file), line.game)
                    << ':' << now.line << '\n';
            } else {
                // The line number is read back from the file after the write, because an added
                // line has no place in the tree loaded before.
                out << item << ' ' << key << " = " << *written->value << "    ; " << shown(written->file, line.game) << ':'
                    << lineOfKey(written->file, item, key) << '\n';
            }
            return 0;
        }

        // An offer of a trader.
        const auto traders = line.traderFiles({parser.value(traderOption)}, err);
        if (!traders)
            return 2;
        const QString traderFile = traders->first();
        // The trade file is the root of a tree of its own, with its rules chosen for that tree.
        // The choice still carries those of the system tree.
        const GameTree trader = GameTree::load(nativeGamePath(traderFile), RulesChoice::ByTree, quotedValuesOf(line.edition));
        const QString section = pos[0], item = pos[1];
        if (!trader.ok() || !trader.section(section)) {
            err << "no section [" << section << "] in " << traderFile << '\n';
            return 1;
        }
        // Left empty for a removal, which is how the planning tells it from a new value.
        std::optional<QString> value;
        if (!remove) {
            value = pos[2].trimmed();
            const ParsedSupplyValue parsed = ParseSupplyValue(*value);
            // All three must hold: a count is present, the number converts and the percentage is
            // not too large. Otherwise the run stops before any plan is made.
            if (parsed.count.isEmpty() || !parsed.conversionError.isEmpty() || !parsed.percentTooLarge.isEmpty()) {
                err << "not COUNT, PROBABILITY: " << *value << '\n';
                return 2;
            }
        } else if (!offerRemovalRefused(trader, section, item) && !tradeOffer(trader, section, item)) {
            // Reached only when the removal is not of the refused kind. A refused one goes on to
            // the planning instead of being reported as a missing offer.
            err << "no offer of " << item << " in [" << section << "]: nothing written\n";
            return 1;
        }
        const WritePlan plan = planOfferSave(trader, choice, section, item, value);
        if (plan.refused()) {
            err << plan.refusal << '\n';
            return 1;
        }
        for (const CopiedOut &c : applyPlan(plan))
            err << copiedOutNote(c, line.game) << '\n';
        // Loaded again from disk, so that the hidden changes and the printed offer reflect the
        // files as they now stand.
        const GameTree after = GameTree::load(nativeGamePath(traderFile), RulesChoice::ByTree, quotedValuesOf(line.edition));
        report(plan, after);
        // An offer found here is printed with its file and line, even after a removal; only when
        // none is left does the line say the item is not stocked.
        const auto offer = tradeOffer(after, section, item);
        if (offer)
            out << '[' << section << "] " << item << " = " << offer->value << "    ; "
                << shown(offer->file, line.game) << ':' << offer->line << '\n';
        else
            out << '[' << section << "] " << item << ": not stocked\n";
        return 0;
    } catch (const EIniFileException &e) {
        // A failure on a file counts as a refusal and gives 1, while a value that does not
        // convert, below, is a bad argument and gives 2.
        err << e.message() << '\n';
        return 1;
    } catch (const EConvertError &e) {
        err << e.message() << '\n';
        return 2;
    }
}

} // namespace Kvelar::Cli
