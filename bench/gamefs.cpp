// Times an installed game against the same tree unpacked, each in a fresh
// process: the generated GAMMA-sized tree packed into db/configs/configs.db
// (LZO members, the LZHUF table), a mod archive over some of its files, and
// a textures archive of 2 GB (sparse on disk) with 40,000 members beside
// fsgame.ltx. Prints the analysis of both, and the decoders' speed beside a
// plain copy of the same bytes.
//   bench-gamefs            generates both in a temporary folder
// Then the same tree spread over a Mod Organizer 2 instance of 600 mods,
// against the files it gives merged into one folder.
//   bench-gamefs --generate DIR   only writes them (DIR/unpacked, DIR/installed, DIR/instance, DIR/merged)
#include "bench/BenchCommon.h"
#include "core/Allocator.h"
#include "bench/GammaTree.h"
#include "analysis/AnalysisReport.h"
#include "analysis/ModAnalysis.h"
#include "analysis/GameTree.h"
#include "analysis/StringTables.h"
#include "core/Language.h"
#include "core/WorkingState.h"
#include "gamefs/Archive.h"
#include "gamefs/GameFileSystem.h"
#include "gamefs/Lzhuf.h"
#include "gamefs/Lzo1x.h"
#include "tests/ArchivePacker.h"
#include "cli/Commands.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstring>

using namespace Kvelar;
using namespace Kvelar::Testing;

namespace {

// String tables of GAMMA's scale: 500 files, 37,000 ids, Cyrillic texts,
// comments, long descriptions, colour codes.
void stringTables(const QString &game)
{
    int id = 0;
    for (int f = 0; f < 500; ++f) {
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<!-- generated -->\r\n<string_table>\r\n";
        for (int s = 0; s < 74; ++s, ++id) {
            xml += "\t<string id=\"st_gen_" + QByteArray::number(id) + "\">\r\n\t\t<text>";
            xml += s % 3 == 0 ? QByteArray("%c[255,160,160,160]\xCF\xF0\xE5\xE4\xEC\xE5\xF2 ") + QByteArray(300 + id % 200, 'w') + " \\n &amp; more"
                              : QByteArray("\xCD\xE0\xE7\xE2\xE0\xED\xE8\xE5 ") + QByteArray::number(id);
            xml += "</text>\r\n\t</string>\r\n";
        }
        writeFile(game + "/gamedata/configs/text/eng/st_gen_" + QString::number(f) + ".xml", xml + "</string_table>\r\n");
    }
}

// A worker run `runs` times, with the best time of them; `reads` plain
// reads of its files beside the first.
Figures bestOf(const QStringList &arguments, int runs, int reads = 1)
{
    Figures f = runWorker(arguments, reads);
    for (int i = 1; i < runs; ++i)
        f.time = std::min(f.time, runWorker(arguments, 1).time);
    return f;
}

void generate(const QString &dir)
{
    const QString unpacked = dir + "/unpacked", installed = dir + "/installed";
    gammaTree(unpacked);
    stringTables(unpacked);
    QList<PackedMember> configs, mod;
    QDirIterator it(unpacked + "/gamedata", QDir::Files, QDirIterator::Subdirectories);
    int n = 0;
    while (it.hasNext()) {
        const QString file = it.next();
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        const QString name = file.mid(unpacked.size() + QStringLiteral("/gamedata/").size());
        const QByteArray bytes = in.readAll();
        configs.append({name, bytes, true});
        if (++n % 50 == 0) // a mod's archive replaces one file in fifty, as shipped
            mod.append({name, bytes, true});
    }
    writeFile(installed + "/db/configs/configs.db", packArchive(configs));
    writeFile(installed + "/db/mods/zz_mod.db", packArchive(mod));
    // Textures: only the table is written; the members' bytes are a hole.
    QByteArray table;
    const quint32 member = 50000;
    for (quint32 i = 0; i < 40000; ++i) {
        const QByteArray name = "textures\\act\\act_" + QByteArray::number(i) + ".dds";
        const quint16 size = quint16(16 + name.size());
        table.append(char(size & 0xff)).append(char(size >> 8));
        putU32(table, member);
        putU32(table, member);
        putU32(table, 0);
        table.append(name);
        putU32(table, 16 + i * member);
    }
    QFile textures(installed + "/db/textures/textures.db");
    QDir().mkpath(installed + "/db/textures");
    textures.open(QIODevice::WriteOnly);
    QByteArray head;
    putU32(head, 0);
    putU32(head, 40000 * member);
    textures.write(head);
    textures.seek(8 + qint64(40000) * member);
    QByteArray tail;
    putChunk(tail, 0x80000001u, lzhufEncode(table));
    textures.write(tail);
    writeFile(installed + "/fsgame.ltx", "$app_data_root$ = false| false| $fs_root$| appdata\\\r\n"
                                         "$arch_dir_configs$ = false| false| $fs_root$| db\\configs\\\r\n"
                                         "$arch_dir_textures$ = false| false| $fs_root$| db\\textures\\\r\n"
                                         "$arch_dir_mods$ = false| false| $fs_root$| db\\mods\\\r\n"
                                         "$game_data$ = true| true| $fs_root$| gamedata\\\r\n");
}

// A Mod Organizer 2 instance of GAMMA's scale: the same tree's files spread
// over 600 mods (each with a meta.ini and textures beside its
// configuration), one file in twenty given by two mods, the higher one
// winning; and the files the game then reads merged into one folder.
void generateInstance(const QString &dir)
{
    const QString source = dir + "/source", instance = dir + "/instance", mergedGame = dir + "/merged";
    gammaTree(source);
    QStringList files;
    QDirIterator it(source + "/gamedata", QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(source.size() + 1);
    files.sort();
    QByteArray modlist = "# This file was automatically generated by Mod Organizer.\r\n";
    const int mods = 600;
    for (int m = 0; m < mods; ++m)
        modlist += "+mod_" + QByteArray::number(m).rightJustified(3, '0') + "\r\n";
    writeFile(instance + "/profiles/Default/modlist.txt", modlist);
    writeFile(instance + "/ModOrganizer.ini", "[General]\r\ngamePath=@ByteArray(" + (dir + "/game").toUtf8() + ")\r\n");
    writeFile(dir + "/game/bin/readme.txt", "the game's own folder\r\n");
    for (int i = 0; i < files.size(); ++i) {
        QFile in(source + "/" + files[i]);
        in.open(QIODevice::ReadOnly);
        const QByteArray bytes = in.readAll();
        const int owner = i % mods; // the list's first lines win: lower numbers are higher
        const QString mod = instance + "/mods/mod_" + QString::number(owner).rightJustified(3, '0') + "/";
        writeFile(mod + files[i], bytes);
        writeFile(mergedGame + "/" + files[i], bytes);
        if (i % 20 == 0) // a lower mod gives the same file, hidden
            writeFile(instance + "/mods/mod_" + QString::number((owner + 7) % mods).rightJustified(3, '0') + "/" + files[i], bytes + "; lower\r\n");
    }
    for (int m = 0; m < mods; ++m) {
        const QString mod = instance + "/mods/mod_" + QString::number(m).rightJustified(3, '0') + "/";
        writeFile(mod + "meta.ini", "[General]\r\nmodid=0\r\n");
        for (int t = 0; t < 5; ++t)
            writeFile(mod + "gamedata/textures/act/t_" + QString::number(t) + ".dds", QByteArray(64, 'x'));
    }
}

// The worker: the window's analysis of GAME (mounting it first, as the
// window does), or the decoders on the configuration archive.
int work(const QString &what, const QString &game)
{
    // The archives' tables kept where the parent says: nowhere for a first
    // opening, a folder of its own for an install opened again.
    const QString cache = qEnvironmentVariable("BENCH_TABLE_CACHE");
    Archive::setTableCache(cache == QLatin1String("none") ? QString() : cache);
    const double base = peakMegabytes();
    QElapsedTimer timer;
    timer.start();
    if (what == QLatin1String("analysis")) {
        WorkingState state;
        state.GamePath = game;
        AnalysisReport report;
        ModAnalysis(state, report).run(2);
        printFigures(timer.nsecsElapsed(), peakMegabytes(), QString::number(report.processed.size()) + " files", base, {});
        return report.processed.isEmpty() ? 1 : 0;
    }
    if (what == QLatin1String("diff")) {
        // As `kvelar-cli diff` prints it, into nothing.
        QString sink;
        QTextStream out(&sink), err(&sink);
        const int code = Cli::run({"diff", "--base", game + "/unpacked", "--game", game + "/changed", "--edition", "cop"}, out, err);
        out.flush();
        const qint64 time = timer.nsecsElapsed();
        const double peak = peakMegabytes();
        // The files both trees read, for the plain read beside it.
        const GameTree a = GameTree::load(game + "/unpacked/gamedata/configs/system.ltx");
        const GameTree b = GameTree::load(game + "/changed/gamedata/configs/system.ltx");
        printFigures(time, peak, QString::number(sink.count(QLatin1Char('\n'))) + " lines", base, a.files() + b.files());
        return code == 1 ? 0 : 1;
    }
    if (what == QLatin1String("tables")) {
        // Alone, on this thread's time.
        const GameTree tree = GameTree::load(game + "/gamedata/configs/system.ltx");
        timer.restart();
        const StringTables tables = StringTables::load(tree, 2, Language::English);
        printFigures(timer.nsecsElapsed(), peakMegabytes(), QString::number(tables.size()) + " ids", base, {});
        return tables.size() > 0 ? 0 : 1;
    }
    if (what == QLatin1String("analysis-names")) {
        // As the window and `analyze` take them: read beside the analysis,
        // then the names of a catalogue's worth of items looked up (the
        // ids made before: a catalogue has its items' ids at hand).
        QStringList ids;
        for (int i = 0; i < 5000; ++i)
            ids.append(QStringLiteral("st_gen_%1").arg(i * 7));
        timer.restart();
        const auto pending = StringTables::loadLater(game + "/gamedata/configs/system.ltx", 2, Language::English);
        WorkingState state;
        state.GamePath = game;
        AnalysisReport report;
        ModAnalysis(state, report).run(2);
        const StringTables &tables = pending.get();
        qsizetype named = 0;
        for (const QString &name : tables.texts(ids)) // as the window asks for its lists' names
            named += name.size();
        printFigures(timer.nsecsElapsed(), peakMegabytes(), QString::number(tables.size()) + " ids", base, {});
        return named > 0 && !report.processed.isEmpty() ? 0 : 1;
    }
    if (what == QLatin1String("mount")) {
        const auto fs = mountGameFolder(game);
        printFigures(timer.nsecsElapsed(), peakMegabytes(), QString::number(fs ? fs->sources().size() : 0) + " sources", base, {});
        return fs ? 0 : 1;
    }
    return 2;
}

void decoders(QTextStream &out, const QString &installed)
{
    QString error;
    const auto archive = Archive::open(installed + "/db/configs/configs.db", &error);
    if (!archive)
        qFatal("%s", qPrintable(error));
    QList<QByteArray> packed;
    qint64 real = 0;
    QFile file(archive->path());
    file.open(QIODevice::ReadOnly);
    for (const Archive::Member &m : archive->members()) {
        file.seek(m.offset);
        packed.append(file.read(m.packedSize));
        real += m.size;
    }
    qint64 best = std::numeric_limits<qint64>::max(), copy = best;
    QByteArray out1, scratch(real, Qt::Uninitialized);
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        for (qsizetype i = 0; i < packed.size(); ++i)
            lzo1xDecode(packed[i], archive->members()[i].size, out1, &error);
        best = std::min(best, t.nsecsElapsed());
        t.restart();
        qsizetype at = 0;
        for (qsizetype i = 0; i < packed.size(); ++i) {
            const QByteArray &p = packed[i];
            std::memcpy(scratch.data() + std::min<qsizetype>(at, real - p.size()), p.constData(), size_t(p.size()));
            at += p.size();
        }
        copy = std::min(copy, t.nsecsElapsed());
    }
    // The textures' table: 40,000 names, as a large archive has them.
    QFile textures(installed + "/db/textures/textures.db");
    textures.open(QIODevice::ReadOnly);
    textures.seek(8);
    const QByteArray head = textures.read(0);
    textures.seek(8 + qint64(40000) * 50000 + 8);
    const QByteArray huf = textures.readAll();
    QByteArray back;
    qint64 hufTime = std::numeric_limits<qint64>::max();
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        lzhufDecode(huf, back, &error);
        hufTime = std::min(hufTime, t.nsecsElapsed());
    }
    const QByteArray text = back;
    out << QString("LZO1X: %1 MB unpacked at %2 MB/s (a plain copy of the packed bytes: %3 MB/s)\n")
               .arg(real / 1e6, 0, 'f', 1)
               .arg(real / 1e6 / (best / 1e9), 0, 'f', 0)
               .arg(real / 1e6 / (copy / 1e9), 0, 'f', 0);
    out << QString("LZHUF: a table of 40,000 names, %1 MB unpacked at %2 MB/s (the tables' coding, read once per archive)\n")
               .arg(text.size() / 1e6, 0, 'f', 1)
               .arg(text.size() / 1e6 / (hufTime / 1e9), 0, 'f', 0);
}

} // namespace

int main(int argc, char *argv[])
{
    Kvelar::tuneAllocatorForThreads(); // as the programs measured do
    QCoreApplication app(argc, argv);
    if (app.arguments().value(1) == QLatin1String("--work"))
        return work(app.arguments().value(2), app.arguments().value(3));
    QTemporaryDir temporary;
    QString dir = temporary.path();
    if (app.arguments().value(1) == QLatin1String("--generate")) {
        generate(app.arguments().value(2));
        generateInstance(app.arguments().value(2));
        return 0;
    }
    generate(dir);
    generateInstance(dir);
    QTextStream out(stdout);
    qputenv("BENCH_TABLE_CACHE", "none"); // every opening a first one, unless said
    // Each figure the best of eleven, the runs taken in turns so that a slow
    // spell of the machine falls on all of them alike; disk caches are warm.
    Figures unpacked = runWorker({"--work", "analysis", dir + "/unpacked"}, 1);
    Figures installed = runWorker({"--work", "analysis", dir + "/installed"}, 1);
    Figures named = runWorker({"--work", "analysis-names", dir + "/unpacked"}, 1);
    for (int i = 0; i < 10; ++i) {
        unpacked.time = std::min(unpacked.time, runWorker({"--work", "analysis", dir + "/unpacked"}, 1).time);
        installed.time = std::min(installed.time, runWorker({"--work", "analysis", dir + "/installed"}, 1).time);
        named.time = std::min(named.time, runWorker({"--work", "analysis-names", dir + "/unpacked"}, 1).time);
    }
    const Figures mount = bestOf({"--work", "mount", dir + "/installed"}, 5);
    // Opened again: the tables unpacked the first time read from the cache.
    QTemporaryDir kept;
    qputenv("BENCH_TABLE_CACHE", kept.filePath("tables").toLocal8Bit());
    runWorker({"--work", "mount", dir + "/installed"}, 1);
    Figures reopened = runWorker({"--work", "analysis", dir + "/installed"}, 1), unpackedAgain = runWorker({"--work", "analysis", dir + "/unpacked"}, 1);
    for (int i = 0; i < 10; ++i) {
        reopened.time = std::min(reopened.time, runWorker({"--work", "analysis", dir + "/installed"}, 1).time);
        unpackedAgain.time = std::min(unpackedAgain.time, runWorker({"--work", "analysis", dir + "/unpacked"}, 1).time);
    }
    const Figures remount = bestOf({"--work", "mount", dir + "/installed"}, 5);
    qputenv("BENCH_TABLE_CACHE", "none");
    out << "the window's analysis of a GAMMA-sized tree (" << unpacked.count << ")\n";
    out << QString("  unpacked: %1 ms, %2 MB peak\n").arg(unpacked.time / 1e6, 0, 'f', 1).arg(unpacked.peak, 0, 'f', 1);
    out << QString("  installed (3 archives, one of 2 GB, and fsgame.ltx): %1 ms, %2 MB peak: %3 x the unpacked (bound 1.5)\n")
               .arg(installed.time / 1e6, 0, 'f', 1)
               .arg(installed.peak, 0, 'f', 1)
               .arg(double(installed.time) / double(unpacked.time), 0, 'f', 2);
    out << QString("  of which opening the install (fsgame.ltx, the archives' tables): %1 ms\n").arg(mount.time / 1e6, 0, 'f', 1);
    out << QString("  installed, opened again (the unpacked tables kept): %1 ms: %2 x the unpacked (bound 1.5); of which opening it: %3 ms\n")
               .arg(reopened.time / 1e6, 0, 'f', 1)
               .arg(double(reopened.time) / double(std::min(unpacked.time, unpackedAgain.time)), 0, 'f', 2)
               .arg(remount.time / 1e6, 0, 'f', 1);
    // The same tree with a few changed files, against its base.
    {
        QDirIterator it(dir + "/unpacked", QDir::Files, QDirIterator::Subdirectories);
        int n = 0;
        while (it.hasNext()) {
            const QString file = it.next();
            QFile in(file);
            in.open(QIODevice::ReadOnly);
            QByteArray bytes = in.readAll();
            if (++n % 97 == 0)
                bytes.replace("cost\t\t\t\t= ", "cost\t\t\t\t= 1");
            writeFile(dir + "/changed" + file.mid(dir.size() + QStringLiteral("/unpacked").size()), bytes);
        }
    }
    const Figures diff = bestOf({"--work", "diff", dir}, 3, 3);
    out << QString("kvelar-cli diff of the tree and a copy with one file in 97 changed (%1): %2 ms, %3 x one read of both trees' files (bound 3)\n")
               .arg(diff.count)
               .arg(diff.time / 1e6, 0, 'f', 1)
               .arg(double(diff.time) / double(diff.floor), 0, 'f', 1);
    const Figures tables = bestOf({"--work", "tables", dir + "/unpacked"}, 5);
    out << QString("  its string tables (500 files, %1, 7.7 MB): read alone %2 ms; read beside the analysis and 5000 names looked up: "
                   "%3 ms, %4 % more than the analysis (bound 20 %)\n")
               .arg(tables.count)
               .arg(tables.time / 1e6, 0, 'f', 1)
               .arg(named.time / 1e6, 0, 'f', 1)
               .arg(100.0 * (double(named.time) / double(unpacked.time) - 1), 0, 'f', 0);
    Figures merged = runWorker({"--work", "analysis", dir + "/merged"}, 1);
    Figures instance = runWorker({"--work", "analysis", dir + "/instance"}, 1);
    for (int i = 0; i < 10; ++i) {
        merged.time = std::min(merged.time, runWorker({"--work", "analysis", dir + "/merged"}, 1).time);
        instance.time = std::min(instance.time, runWorker({"--work", "analysis", dir + "/instance"}, 1).time);
    }
    out << "the same tree as a Mod Organizer 2 instance of 600 mods (" << instance.count << ")\n";
    out << QString("  merged into one folder: %1 ms, %2 MB peak\n").arg(merged.time / 1e6, 0, 'f', 1).arg(merged.peak, 0, 'f', 1);
    out << QString("  the instance: %1 ms, %2 MB peak: %3 x the merged folder (bound 1.5)\n")
               .arg(instance.time / 1e6, 0, 'f', 1)
               .arg(instance.peak, 0, 'f', 1)
               .arg(double(instance.time) / double(merged.time), 0, 'f', 2);
    decoders(out, dir + "/installed");
    return 0;
}
