#include "Commands.h"

#include "ModAnalysis.h"
#include "WorkingState.h"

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
    "  items                [{\"name\", \"file\"}] in catalogue order\n"
    "  status               the mod's version (title + build + fix)\n"
    "  busy                 \"\", \"Ждите...\" or \"Готово\"\n"
    "  error                null, or the message the analysis stopped with\n"
    "Exit codes: 0 (also when the analysis stopped with a message), 2 bad arguments.\n";

// The analysis as a report: what the window's lists and labels would show.
class ReportView : public AnalysisView
{
public:
    QJsonArray processed, missing, items;
    QStringList itemNames;
    QString processedLabel = QStringLiteral("0"), missingLabel = QStringLiteral("0");
    QString itemsLabel = QStringLiteral("0"), status, busy;
    QJsonValue error = QJsonValue::Null;

    void addMissingFile(const QString &path) override { missing.append(path); }
    void setFileCounts(int p, int m) override
    {
        processedLabel = QString::number(p);
        missingLabel = QString::number(m);
    }
    void clearCatalogue() override { itemNames.clear(); }
    void addProcessedFile(const QString &path) override { processed.append(path); }
    void addItem(const QString &name) override { itemNames.append(name); }
    void setItemCount(int count) override { itemsLabel = QString::number(count); }
    void setModVersion(const QString &text) override { status = text; }
    void setBusyText(const QString &text) override { busy = text; }
    void showError(const QString &text) override
    {
        if (error.isNull())
            error = text;
    }
};

} // namespace

int runAnalyze(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.size() == 1 && (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
        out << kUsage << '\n' << kHelp;
        return 0;
    }
    QString game, editionName;
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--game"))
            game = args[i + 1];
        else if (args[i] == QLatin1String("--edition"))
            editionName = args[i + 1].toLower();
        else
            game = editionName = QString(); // unknown option
    }
    const int edition = QStringList{"soc", "cs", "cop"}.indexOf(editionName);
    if (args.size() != 4 || game.isEmpty() || edition < 0) {
        err << kUsage;
        return 2;
    }

    WorkingState state;
    state.GamePath = game;
    ReportView view;
    ModAnalysis analysis(state, view);
    if (analysis.open(edition)) {
        view.busy = QStringLiteral("Ждите...");
        if (analysis.walk())
            analysis.buildCatalogue();
    }
    for (int i = 0; i < view.itemNames.size(); ++i)
        view.items.append(QJsonObject{{"name", view.itemNames[i]}, {"file", state.ItemCatalogue[size_t(i)].IFName}});

    const QJsonObject report{
        {"processed", view.processed},         {"missing", view.missing},
        {"processed_label", view.processedLabel}, {"missing_label", view.missingLabel},
        {"items_label", view.itemsLabel},      {"items", view.items},
        {"status", view.status},               {"busy", view.busy},
        {"error", view.error},
    };
    out << QJsonDocument(report).toJson(QJsonDocument::Indented);
    return 0;
}

} // namespace Kvelar::Cli
