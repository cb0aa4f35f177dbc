/*
 * Changes one value in the game's configuration: a field of an item, or an offer in a trader's
 * section, either in the existing files or in an addon file of the modder's own. Both forms go the
 * same way: check the arguments, load the tree, test the conditions that refuse the change, write
 * through the editor's save functions, then load again and print what is read now. The second load
 * is needed because the trees loaded before the write still hold the old values. The two exception
 * types caught at the end become exit codes.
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

#include <QDir>
#include <QTextStream>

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
    "  --trader FILE the trade file (relative to DIR or absolute)\n"
    "  --remove      take the offer off\n"
    "Where a mod file loaded later sets the same key, the change is written all\n"
    "the same and a warning on stderr names the file that hides it.\n"
    "Exit codes: 0 written, 1 refused (the reason on stderr, nothing written),\n"
    "2 bad arguments.\n";

QString shown(const QString &file, const QString &game)
{
    return QDir::toNativeSeparators(QDir(game).relativeFilePath(file));
}

} // namespace

int runSet(const QStringList &args, QTextStream &out, QTextStream &err)
{
    TreeCommandLine line("set", kUsage, kHelp);
    const QCommandLineOption addonOption(QStringLiteral("addon"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption traderOption(QStringLiteral("trader"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption removeOption(QStringLiteral("remove"), QString());
    // The positionals differ by form: parse for any count, then judge.
    const QStringList probe = QStringList(args);
    // The number of positionals must be known before parsing, so the two switches are looked up in
    // the raw arguments: SECTION ITEM makes 2 with --remove, while SECTION ITEM VALUE and ITEM KEY
    // VALUE make 3.
    const bool trade = args.contains(QStringLiteral("--trader"));
    const bool remove = args.contains(QStringLiteral("--remove"));
    const qsizetype positionals = trade ? (remove ? 2 : 3) : 3;
    if (const int code = line.parse(probe, {addonOption, traderOption, removeOption}, positionals, out, err); code >= 0)
        return code;
    const QCommandLineParser &parser = line.parser;
    const QString addon = parser.value(addonOption);
    // Tested only when --addon is given, since an absent option reads as an empty name. The name
    // becomes part of a file name, so it is judged before anything is loaded.
    if (parser.isSet(addonOption) && !isAddonName(addon)) {
        err << addonNameRule() << '\n';
        return 2;
    }
    const QStringList pos = parser.positionalArguments();
    const QString root = nativeGamePath(line.game + ModAnalysis::ConfigFolder(line.edition) + Texts::SystemLtx);
    const GameTree tree = GameTree::load(root, RulesChoice::ByTree, quotedValuesOf(line.edition));
    if (!tree.ok()) {
        err << Texts::FileOpenError() << Texts::SystemLtx << '\n';
        return 2;
    }
    const bool toAddon = parser.isSet(addonOption);
    try {
        if (!trade) {
            const QString item = pos[0], key = pos[1], value = pos[2];
            ItemFields fields{Texts::NoValue(), Texts::NoValue(), false, false, false, false};
            if (key == Texts::Cost) {
                // The digit test narrows isValidPrice: a sign or a decimal point, as in -5 or 1.5,
                // is refused here even if that function lets it through.
                if (!isValidPrice(value) || !std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c.isDigit(); })) {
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
            // slot and quest_item must already have a value for the item, its own or inherited; a
            // cost is not held to this. The loaded tree is asked, so the refusal comes before any
            // write.
            if ((fields.slotEdited && !tree.value(item, Texts::Slot).found)
                || (fields.questEdited && !tree.value(item, Texts::QuestItem).found)) {
                err << "the game has no " << key << " for [" << item << "]: nothing written\n";
                return 1;
            }
            QString written;
            if (toAddon) {
                if (tree.rules() != TreeRules::Dltx) {
                    err << "the tree is read by the released engines' rules, which load no addon files: nothing written\n";
                    return 1;
                }
                written = addonFileOf(tree.files().first(), addon);
                saveItemFieldsToAddon(tree, written, tree.files().first(), item, fields);
            } else {
                // Without an addon the target is the file the item's section stands in, not that
                // of the parent a value may come from.
                written = tree.files().value(section->file);
                saveItemFields(tree, written, item, fields);
            }
            // Read back from disk: the printed value and place are what the tree gives now, which
            // may differ from what was asked when another file overrides it.
            const GameTree after = GameTree::load(root, RulesChoice::ByTree, quotedValuesOf(line.edition));
            const EffectiveValue now = after.value(item, key);
            if (toAddon) {
                // A hidden change still counts as written: the warning goes to `err` and the exit
                // code stays 0.
                if (const auto hidden = hiddenBy(after, written, item, key))
                    err << "warning: " << shown(written, line.game) << " is written, but the game reads " << key << " of ["
                        << item << "] from " << *hidden << '\n';
            }
            out << item << ' ' << key << " = " << now.value << "    ; " << shown(after.files().value(now.file), line.game)
                << ':' << now.line << '\n';
            return 0;
        }

        // An offer of a trader.
        QString traderFile = parser.value(traderOption);
        // A relative path is taken from the game folder, not from the working directory; an
        // absolute one is used as given.
        if (QDir::isRelativePath(traderFile))
            traderFile = line.game + QLatin1Char('/') + traderFile;
        const GameTree trader = GameTree::load(nativeGamePath(traderFile), RulesChoice::ByTree, quotedValuesOf(line.edition));
        const QString section = pos[0], item = pos[1];
        if (!trader.ok() || !trader.section(section)) {
            err << "no section [" << section << "] in " << traderFile << '\n';
            return 1;
        }
        // Left empty for --remove; the addon branch passes it on as it is, so an empty optional
        // stands for removal there.
        std::optional<QString> value;
        if (!remove) {
            value = pos[2].trimmed();
            // A count must be there and neither error text may be set. The typed text itself is
            // passed on to be written, with only its ends trimmed, not the parsed parts.
            const ParsedSupplyValue parsed = ParseSupplyValue(*value);
            if (parsed.count.isEmpty() || !parsed.conversionError.isEmpty() || !parsed.percentTooLarge.isEmpty()) {
                err << "not COUNT, PROBABILITY: " << *value << '\n';
                return 2;
            }
        } else if (const auto refused = offerRemovalRefused(trader, section, item)) {
            // The refusal is asked before the search for the offer, so its own reason is shown
            // rather than the general message that there is no offer.
            err << *refused << '\n';
            return 1;
        } else if (!tradeOffer(trader, section, item)) {
            err << "no offer of " << item << " in [" << section << "]: nothing written\n";
            return 1;
        }
        const QString rootOfTrade = trader.files().first();
        QString written;
        if (toAddon) {
            // One tree under DLTX rules is enough, be it the trade file's or the system one; the
            // addon is refused only when neither is.
            if (trader.rules() != TreeRules::Dltx && tree.rules() != TreeRules::Dltx) {
                err << "the tree is read by the released engines' rules, which load no addon files: nothing written\n";
                return 1;
            }
            if (const auto refused = addonFileRefused(rootOfTrade, addon)) {
                err << *refused << '\n';
                return 1;
            }
            written = addonFileOf(rootOfTrade, addon);
            writeAddonKey(written, rootOfTrade, section, item, value);
        } else if (value) {
            written = writeOffer(trader, section, item, *value);
        } else {
            removeOffer(trader, section, item);
        }
        const GameTree after = GameTree::load(nativeGamePath(traderFile), RulesChoice::Dltx, quotedValuesOf(line.edition));
        const auto offer = tradeOffer(after, section, item);
        if (toAddon) {
            if (const auto hidden = hiddenBy(after, written, section, item))
                err << "warning: " << shown(written, line.game) << " is written, but the game reads " << item << " of ["
                    << section << "] from " << *hidden << '\n';
        }
        // After a removal there is normally no offer to find; if one is still read from some file,
        // it is printed with its place instead of "not stocked".
        if (offer)
            out << '[' << section << "] " << item << " = " << offer->value << "    ; "
                << shown(offer->file, line.game) << ':' << offer->line << '\n';
        else
            out << '[' << section << "] " << item << ": not stocked\n";
        return 0;
    } catch (const EIniFileException &e) {
        // A file error exits 1 as a refusal, a failed conversion exits 2 as a bad argument.
        err << e.message() << '\n';
        return 1;
    } catch (const EConvertError &e) {
        err << e.message() << '\n';
        return 2;
    }
}

} // namespace Kvelar::Cli
