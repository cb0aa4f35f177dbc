/*
 * Runs a mod analysis without a window and prints its outcome as one JSON object. The arguments
 * are parsed first, and a parse result of zero or more ends the command there. The analysis then
 * fills a report and a working state, while the names the game shows for items come from string
 * tables matched against a separately loaded system tree. Report items, display names and the
 * state's item catalogue are joined by index, so the three must keep the same order.
 */
#include "cli/Commands.h"

#include "analysis/AnalysisReport.h"
#include "analysis/GameTree.h"
#include "analysis/StringTables.h"
#include "core/FixedTexts.h"
#include "core/GamePaths.h"
#include "core/Language.h"
#include "core/Editions.h"
#include "analysis/ModAnalysis.h"
#include "core/WorkingState.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace Kvelar::Cli {
namespace {

const char *const kUsage = "usage: kvelar-cli analyze --game DIR --edition soc|cs|cop\n";

const char *const kHelp =
    "Runs the window's analysis without the window: walks the edition's\n"
    "configuration tree from gamedata/config(s)/system.ltx below DIR and prints\n"
    "one JSON object (UTF-8):\n"
    "  processed, missing   the processed and the missing files, in walk order\n"
    "  processed_label, missing_label, items_label\n"
    "                       the counts the window shows\n"
    "  items                [{\"name\", \"display_name\", \"file\"}] in catalogue order;\n"
    "                       display_name is what the game calls it (--lang)\n"
    "  status               the mod's version (title + build + fix)\n"
    "  busy                 the busy line: empty, \"please wait\" or \"done\", as the\n"
    "                       window words it (in the language of --lang)\n"
    "  error                null, or the message the analysis stopped with\n"
    "Exit codes: 0 (also when the analysis stopped with a message), 2 bad arguments.\n";

} // namespace

int runAnalyze(const QStringList &args, QTextStream &out, QTextStream &err)
{
    TreeCommandLine line("analyze", kUsage, kHelp);
    if (const int code = line.parse(args, {}, 0, out, err); code >= 0)
        return code;
    const QString game = line.game;
    const int edition = line.edition;

    // What the game calls each item, in the language of --lang: read
    // beside the analysis.
    const QString root = nativeGamePath(game + ModAnalysis::ConfigFolder(edition) + Texts::SystemLtx);
    // Started before the analysis so that the two can overlap; the result is collected only once
    // the tree below is loaded.
    const std::shared_future<StringTables> tables = StringTables::loadLater(root, edition, currentLanguage());
    WorkingState state;
    state.GamePath = game;
    AnalysisReport report;
    ModAnalysis(state, report).run(edition);

    const GameTree system = GameTree::load(root, RulesChoice::ByTree, quotedValuesOf(edition));
    // An invalid future means no tables were started, so they are loaded here from the tree
    // instead; get() on a valid one waits until they are ready.
    const StringTables names = tables.valid() ? tables.get() : StringTables::load(system, edition, currentLanguage());
    QJsonArray items;
    const QStringList displayNames = names.namesOf(system, report.items);
    // Entry i takes its file from catalogue entry i, which the run above must have filled first.
    for (int i = 0; i < report.items.size(); ++i)
        items.append(QJsonObject{{"name", report.items[i]}, {"display_name", displayNames[i]},
                                 {"file", state.ItemCatalogue[size_t(i)].IFName}});
    // Only the first of the report's errors is printed; with none the field is null, not an empty
    // string.
    const QJsonObject json{
        {"processed", QJsonArray::fromStringList(report.processed)},
        {"missing", QJsonArray::fromStringList(report.missing)},
        {"processed_label", report.processedLabel},
        {"missing_label", report.missingLabel},
        {"items_label", report.itemsLabel},
        {"items", items},
        {"status", report.status},
        {"busy", report.busy},
        {"error", report.errors.isEmpty() ? QJsonValue() : QJsonValue(report.errors.first())},
    };
    out << QJsonDocument(json).toJson(QJsonDocument::Indented);
    return 0;
}

} // namespace Kvelar::Cli
