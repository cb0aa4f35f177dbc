// Times the analysis against merely reading the same files once.
//   bench-analysis                       a generated tree (512 files, 2000 items, ~50 MB)
//   bench-analysis GAME_DIR [soc|cs|cop] a real tree as well
#include "ModAnalysis.h"
#include "WorkingState.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Kvelar;

namespace {

struct NullView : AnalysisView
{
    int items = 0;
    QStringList errors;
    void addMissingFile(const QString &) override {}
    void setFileCounts(int, int) override {}
    void clearCatalogue() override { items = 0; }
    void addProcessedFile(const QString &) override {}
    void addItem(const QString &) override { ++items; }
    void setItemCount(int) override {}
    void setModVersion(const QString &) override {}
    void setBusyText(const QString &) override {}
    void showError(const QString &t) override { errors << t; }
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
}

// 512 included files; 2000 item headers in the first 500, the rest filler
// lines as the games write them (CP1251 comments, aligned keys).
void generateTree(const QString &game)
{
    const QString config = game + "/gamedata/config/";
    QByteArray system = "; generated\r\n";
    const QByteArray filler = "inv_weight          = 3.2     ; \xC2\xE5\xF1 \xEF\xF0\xE5\xE4\xEC\xE5\xF2\xE0\r\n"
                              "description         = enc_weapons1_wpn-ak74\r\n"
                              "hit_power           = 0.47, 0.47, 0.47, 0.47\r\n";
    int item = 0;
    for (int f = 1; f <= 512; ++f) {
        system += "#include \"gen\\file_" + QByteArray::number(f) + ".ltx\"\r\n";
        QByteArray body;
        body.reserve(100000);
        while (body.size() < 97000) {
            if (f <= 500 && item < 2000 && body.size() % 24000 < 200) {
                body += "[wpn_gen_" + QByteArray::number(item++) + "]:wpn_base\r\ncost = 100\r\n";
            }
            body += filler;
        }
        writeFile(config + "gen/file_" + QByteArray::number(f) + ".ltx", body);
    }
    writeFile(config + "system.ltx", system);
}

// Reads every .ltx below the game folder once: the floor for any analysis.
qint64 readAllOnce(const QString &game, qint64 *bytes)
{
    QElapsedTimer timer;
    timer.start();
    *bytes = 0;
    QDirIterator it(game, {"*.ltx"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            *bytes += file.readAll().size();
    }
    return timer.nsecsElapsed();
}

qint64 analyseOnce(const QString &game, int edition, int *items)
{
    QElapsedTimer timer;
    timer.start();
    WorkingState state;
    state.GamePath = game;
    NullView view;
    ModAnalysis analysis(state, view);
    if (analysis.open(edition) && analysis.walk())
        analysis.buildCatalogue();
    *items = view.items;
    return timer.nsecsElapsed();
}

void measure(QTextStream &out, const QString &label, const QString &game, int edition)
{
    qint64 bytes = 0;
    int items = 0;
    readAllOnce(game, &bytes); // warm the file cache
    qint64 floor = std::numeric_limits<qint64>::max(), analysis = floor;
    for (int i = 0; i < 5; ++i) {
        floor = std::min(floor, readAllOnce(game, &bytes));
        analysis = std::min(analysis, analyseOnce(game, edition, &items));
    }
    out << label << ": " << bytes / (1024 * 1024) << " MB, " << items << " items\n"
        << "  analysis   " << QString::number(analysis / 1e6, 'f', 1) << " ms\n"
        << "  read once  " << QString::number(floor / 1e6, 'f', 1) << " ms\n"
        << "  ratio      " << QString::number(double(analysis) / double(floor), 'f', 2)
        << " (target: at most 3.00)\n";
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    generateTree(dir.path());
    measure(out, "generated tree", dir.path(), 0);
    const QStringList args = app.arguments();
    if (args.size() >= 2) {
        const int edition = args.size() >= 3 ? QStringList{"soc", "cs", "cop"}.indexOf(args[2].toLower()) : 0;
        measure(out, "real tree " + args[1], args[1], qMax(0, edition));
    }
    return 0;
}
