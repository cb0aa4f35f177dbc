// `names`: items by the names players know, from the game's string tables.
#include "cli/Commands.h"

#include "analysis/GameTree.h"
#include "analysis/ModAnalysis.h"
#include "analysis/StringTables.h"
#include "core/Editions.h"
#include "core/FixedTexts.h"
#include "core/GamePaths.h"
#include "core/Language.h"
#include "core/WorkingState.h"
#include "analysis/AnalysisReport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace Kvelar::Cli {
namespace {

const char *const kUsage = "usage: kvelar-cli names --game DIR --edition soc|cs|cop [--json] [ITEM...]\n";

const char *const kHelp =
    "Prints what the game calls each item of the catalogue (or the items named):\n"
    "ITEM<TAB>NAME, its inv_name looked up in the edition's string tables as\n"
    "the engine builds them (an id with no text shows as the id). The tables are\n"
    "those of the language --lang names before the command (text/rus for ru,\n"
    "text/eng for en), else the other one where the tree has only that.\n"
    "  --json   {\"language\": \"eng\", \"items\": [{item, id, name, file, line}]}\n"
    "Exit codes: 0, 1 the tree cannot be read, 2 bad arguments.\n";

} // namespace

int runNames(const QStringList &args, QTextStream &out, QTextStream &err)
{
    TreeCommandLine line("names", kUsage, kHelp);
    const QCommandLineOption json(QStringLiteral("json"), QString());
    line.parser.addOption(json);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    // Items are the positionals, any number of them.
    QStringList withoutItems;
    QStringList items;
    // Items are split off before the parser sees the line: "--game D --json wpn_a" leaves "--game
    // D --json" for the parser and wpn_a as an item. The three options tested here take the next
    // argument with them; another option with a separate value has to join the test, or its value
    // would be taken for an item.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a.startsWith(QLatin1String("--"))) {
            withoutItems << a;
            if ((a == QLatin1String("--game") || a == QLatin1String("--edition") || a == QLatin1String("--profile")) && i + 1 < args.size())
                withoutItems << args[++i];
        } else {
            items << a;
        }
    }
    // A code of 0 or more ends the command here; a negative one means go on.
    if (const int code = line.parse(withoutItems, {}, 0, out, err); code >= 0)
        return code;
    const QString root = nativeGamePath(line.game + ModAnalysis::ConfigFolder(line.edition) + Texts::SystemLtx);
    // Asked for before the tree is loaded, so that the tables need not wait for it. The future may
    // come back without a state, which the valid() test below covers.
    const std::shared_future<StringTables> pending = StringTables::loadLater(root, line.edition, currentLanguage());
    const GameTree system = GameTree::load(root, RulesChoice::ByTree, quotedValuesOf(line.edition));
    if (!system.ok()) {
        err << Texts::FileOpenError() << QDir::toNativeSeparators(root) << '\n';
        return 1;
    }
    // get() waits for the result and may only be called on a valid future; otherwise the tables
    // are built from the tree loaded above.
    const StringTables tables = pending.valid() ? pending.get() : StringTables::load(system, line.edition, currentLanguage());
    // Problems in the tables are told as warnings and do not change the exit code.
    for (const StringTables::Problem &p : tables.problems())
        err << "warning: " << shownGamePath(p.file, line.game) << ':' << p.line << ": " << p.message << '\n';
    // The analysis runs only when no item is named, since its report supplies the list.
    if (items.isEmpty()) {
        WorkingState state;
        state.GamePath = line.game;
        AnalysisReport report;
        ModAnalysis(state, report).run(line.edition);
        items = report.items;
    }
    QJsonArray list;
    for (const QString &item : std::as_const(items)) {
        const EffectiveValue id = system.value(item, QStringLiteral("inv_name"));
        // Three outcomes: without an inv_name the JSON id is null and the name empty; with an id
        // that find does not know, file and line are null while the name is still what text()
        // gives; with a known id all of them are filled.
        const StringTables::Text *text = id.found ? tables.find(id.value) : nullptr;
        const QString name = id.found ? tables.text(id.value) : QString();
        if (line.parser.isSet(json)) {
            QJsonObject o{{"item", item}, {"id", id.found ? QJsonValue(id.value) : QJsonValue()}, {"name", name}};
            o.insert("file", text ? QJsonValue(shownGamePath(tables.files().value(text->file), line.game)) : QJsonValue());
            o.insert("line", text ? QJsonValue(text->line) : QJsonValue());
            list.append(o);
        } else {
            out << item << '\t' << name << '\n';
        }
    }
    if (line.parser.isSet(json))
        out << QJsonDocument(QJsonObject{{"language", tables.folder()}, {"items", list}}).toJson(QJsonDocument::Indented);
    return 0;
}

} // namespace Kvelar::Cli
