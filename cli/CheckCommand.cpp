/*
 * Gathers the options of a mod check into one request, runs it and prints the findings as text or
 * JSON. Trade files come from two places, a section of a settings file and the command line, and
 * both end in the same list of the request. Bad arguments, a missing trade file and a check that
 * could not run all end with 2 before anything is printed to the output, so a caller can tell them
 * from a mod that has errors. The base options and the mounting of the game are handled by the
 * shared command line class.
 */
#include "cli/Commands.h"
#include "core/GamePaths.h"

#include "settings/SettingsModel.h"

#include "check/ModCheck.h"
#include "core/Editions.h"
#include "core/TIniFile.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace Kvelar::Cli {
namespace {

// Where a file comes from: its archive, or "gamedata" for a loose file.
QString originOf(const QString &file)
{
    const QString origin = gameFileOrigin(file);
    return origin.isEmpty() ? QStringLiteral("gamedata") : origin;
}


const char *const kUsage =
    "usage: kvelar-cli check --game DIR --edition soc|cs|cop [--settings FILE] [--trader FILE]...\n"
    "                        [--rules vanilla|dltx] [--json]\n";

const char *const kHelp =
    "Checks a mod before the game starts: loads the edition's configuration tree\n"
    "as its engine loads it and reports what the game would stop on (error) or\n"
    "read otherwise than written (warning), each with its file and line.\n"
    "  --settings FILE  the traders of the edition's section of a Kvelar.ini\n"
    "  --trader FILE    a trade file to check (may be given more than once)\n"
    "  --rules R        vanilla (the released engines) or dltx (Anomaly and its\n"
    "                   descendants); by default dltx for a tree with mod files,\n"
    "                   override headers or wildcard includes\n"
    "  --json           one JSON object: rules, files, sections, errors, warnings,\n"
    "                   problems [{severity, code, file, line, message}]\n"
    "Text: one finding a line, path:line: error|warning: message [code], then\n"
    "the counts of errors and warnings (in Russian, or in English with --lang en).\n"
    "Paths are relative to DIR.\n"
    "Exit codes: 0 no error, 1 errors found, 2 the check could not run.\n";

} // namespace

int runCheck(const QStringList &args, QTextStream &out, QTextStream &err)
{
    TreeCommandLine line("check", kUsage, kHelp);
    const QCommandLineOption settingsOption(QStringLiteral("settings"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption traderOption(QStringLiteral("trader"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption rulesOption(QStringLiteral("rules"), QString(), QStringLiteral("RULES"));
    const QCommandLineOption jsonOption(QStringLiteral("json"), QString());
    // Zero or more is an exit code to end with, so help ends here with 0; only a negative value
    // goes on.
    if (const int code = line.parse(args, {settingsOption, traderOption, rulesOption, jsonOption}, 0, out, err); code >= 0)
        return code;
    const QCommandLineParser &parser = line.parser;
    CheckRequest request;
    request.gamePath = line.game;
    request.edition = line.edition;
    const QString rules = parser.value(rulesOption);
    // An absent option reads as an empty string and leaves the choice to the tree; any word other
    // than the two is refused here, since the conversion below would take it for vanilla.
    if (!(rules.isEmpty() || rules == QLatin1String("vanilla") || rules == QLatin1String("dltx"))) {
        err << kUsage;
        return 2;
    }
    request.rules = rules.isEmpty() ? RulesChoice::ByTree : rules == QLatin1String("dltx") ? RulesChoice::Dltx : RulesChoice::Vanilla;
    if (parser.isSet(settingsOption)) {
        const TIniFile settings(parser.value(settingsOption), IniText::SettingsFile);
        // The section name is built from the edition's key: a key of cop would read Traders_cop.
        const QString section = QStringLiteral("Traders_") + editionAt(request.edition).key;
        for (const QString &name : settings.ReadSection(section)) {
            // File and name are appended together, so traderNames[i] belongs to traderFiles[i].
            request.traderFiles.append(traderFileIn(line.game, settings.ReadString(section, name, QString())));
            request.traderNames.append(name);
        }
    }
    const auto given = line.traderFiles(parser.values(traderOption), err);
    if (!given)
        return 2;
    // These go after the settings' traders and bring no names. With two traders from the settings
    // and one --trader, there are three files and two names, and the first two still match;
    // putting these first would shift the pairs.
    request.traderFiles += *given;

    const CheckReport report = runModCheck(request);
    if (!report.ran) {
        err << report.error << '\n';
        return 2;
    }
    if (parser.isSet(jsonOption)) {
        QJsonArray problems;
        for (const Finding &f : report.findings)
            problems.append(QJsonObject{{"severity", f.severity == Severity::Error ? "error" : "warning"},
                                        {"code", f.code},
                                        {"file", shownGamePath(f.file, request.gamePath)},
                                        {"origin", originOf(f.file)},
                                        {"line", f.line},
                                        {"message", f.message}});
        const QJsonObject json{
            {"rules", report.rules == TreeRules::Dltx ? "dltx" : "vanilla"},
            {"files", report.files},
            {"sections", report.sections},
            {"errors", report.errors()},
            {"warnings", report.warnings()},
            {"problems", problems},
        };
        out << QJsonDocument(json).toJson(QJsonDocument::Indented);
    } else {
        for (const Finding &f : report.findings)
            out << findingLine(f, request.gamePath) << '\n';
        out << findingSummary(report) << '\n';
    }
    // Warnings alone leave the exit code at 0.
    return report.errors() > 0 ? 1 : 0;
}

} // namespace Kvelar::Cli
