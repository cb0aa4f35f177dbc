// kvelar-cli, run in-process: every verb's output, refusals and exit codes.
#include "cli/Commands.h"
#include "cli/Console.h"
#include "tests/TestFiles.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>
#include "tests/CliRun.h"
#include "tests/ArchivePacker.h"
#include "tests/Mo2Fixture.h"
#include "core/VirtualFiles.h"

#include "core/FixedTexts.h"

#include <QtTest>

namespace {


// The irregular spacing, the comment after a value and the CRLF endings are there on purpose: a
// write may change the value and must keep all of them. The ini rows compare the whole file with
// this text afterwards, so editing it can upset several expected results.
const QByteArray kTrade = "; trader\r\n[supplies_start]\r\nwpn_pm    = 1, 0.5   ; rare\r\nammo_9x18 = 10, 0.5\r\n\r\n[after]\r\nk = 1\r\n";

} // namespace

// The tests share no files: init gives every one a new folder. Commands run inside this process
// through cli(), which returns the exit code and both output streams as text.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot by its name before each test function and again before each row of a
    // table, so a row that writes to the file does not affect the next.
    void init();
    void consoleOutput();
    void windowsManifest();
    void ini_data();
    void ini();
    void analyze();
    void analyzeErrors_data();
    void analyzeErrors();
    void section();
    void setIntoAddon();
    void files_data();
    void files();
    void installedGame();
    void mo2Writes_data();
    void mo2Writes();
    void mo2UnderWine();
    void conflicts();
    void diffAndDltxify();
    void dltxifyOverwrite();

private:
    // Held by pointer so that init can replace it. Assigning a new folder destroys the previous
    // object, which removes the old folder from the disk.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
};

void TestCli::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_file = m_dir->filePath("trade.ltx");
    writeBytes(m_file, kTrade);
}

// Each row is one call of the ini verb with its exit code, both outputs and the file's bytes
// afterwards. For reads and refusals the last column is the untouched fixture, which makes
// "nothing was written" part of the test.
void TestCli::ini_data()
{
    QTest::addColumn<QStringList>("args"); // FILE stands for the fixture
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err"); // the start of what goes to stderr
    QTest::addColumn<QByteArray>("after");

    // The section is asked for in capitals and still found, and the value comes back with its
    // spacing and trailing comment, just as it stands after the equals sign.
    QTest::newRow("get") << QStringList{"get", "FILE", "SUPPLIES_START", "wpn_pm"} << 0 << "1, 0.5   ; rare\n" << "" << kTrade;
    // A missing key is told by exit code 1 alone, with nothing on either stream. With a default,
    // as in the next row, the same case is a success with code 0.
    QTest::newRow("get absent") << QStringList{"get", "FILE", "supplies_start", "none"} << 1 << "" << "" << kTrade;
    QTest::newRow("get absent, default") << QStringList{"get", "FILE", "s", "k", "dflt"} << 0 << "dflt\n" << "" << kTrade;
    // Only the value changes; the three spaces and the comment behind it stay. The fixture is
    // copied into a new QByteArray first, because replace works in place and kTrade is constant.
    QTest::newRow("set") << QStringList{"set", "FILE", "supplies_start", "wpn_pm", "2, 0.3"} << 0 << "" << ""
                         << QByteArray(kTrade).replace("= 1, 0.5   ;", "= 2, 0.3   ;");
    // A value that begins with a dash must not be taken for an option, or negative numbers could
    // not be written.
    QTest::newRow("set a value starting with -") << QStringList{"set", "FILE", "after", "k", "-5"} << 0 << "" << ""
                                                 << QByteArray(kTrade).replace("k = 1", "k = -5");
    // A key containing an equals sign cannot be stored in this format, so the write is refused.
    // That is code 1, a failed operation, and not 2, which is kept for a wrong command line.
    // Calling the message function with an empty name gives the start of the expected text.
    QTest::newRow("set refused") << QStringList{"set", "FILE", "after", "k=", "1"} << 1 << "" << Kvelar::Texts::unableToWrite(QString()) << kTrade;
    // The whole line goes, with its comment if any and its line ending, so no blank line is left
    // behind.
    QTest::newRow("del") << QStringList{"del", "FILE", "supplies_start", "ammo_9x18"} << 0 << "" << ""
                         << QByteArray(kTrade).replace("ammo_9x18 = 10, 0.5\r\n", "");
    QTest::newRow("keys") << QStringList{"keys", "FILE", "supplies_start"} << 0 << "wpn_pm\nammo_9x18\n" << "" << kTrade;
    QTest::newRow("sections") << QStringList{"sections", "FILE"} << 0 << "supplies_start\nafter\n" << "" << kTrade;
    // The out column is left empty for this row because ini() does not compare it; for --help it
    // looks at the start of the usage text instead.
    QTest::newRow("help") << QStringList{"--help"} << 0 << "" << "" << kTrade;
    QTest::newRow("unknown verb") << QStringList{"put", "FILE", "a", "b"} << 2 << "" << "usage: kvelar-cli ini" << kTrade;
    QTest::newRow("too few") << QStringList{"get", "FILE", "a"} << 2 << "" << "usage: kvelar-cli ini" << kTrade;
    QTest::newRow("nothing") << QStringList{} << 2 << "" << "usage: kvelar-cli ini" << kTrade;
}

// Puts the real path in place of the word FILE, runs the command and compares everything the row
// states. Output is compared whole, errors by their beginning.
void TestCli::ini()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QByteArray, after);
    // The pattern is anchored at both ends, so only an argument that is exactly FILE is replaced
    // and not one that merely contains the word.
    args.replaceInStrings(QRegularExpression("^FILE$"), m_file);
    const CliResult result = cli(QStringList{"ini"} + args);
    QCOMPARE(result.code, code);
    if (args.value(0) == "--help")
        QVERIFY(result.out.startsWith("usage: kvelar-cli ini get"));
    else
        QCOMPARE(result.out, out);
    // An empty err column is a demand as well: the command must then have written nothing at all
    // to stderr.
    QVERIFY2(err.isEmpty() ? result.err.isEmpty() : result.err.startsWith(err), qPrintable(result.err));
    QCOMPARE(readBytes(m_file), after);
}

// Analyses a tree where one include exists and one does not. A missing include is a result to
// report, not a failure, so the exit code stays 0 and stderr stays empty.
void TestCli::analyze()
{
    const QString game = m_dir->filePath("game");
    const QString config = game + "/gamedata/configs/";
    writeBytes(config + "system.ltx", "#include \"items.ltx\"\r\n#include \"gone.ltx\"\r\n");
    writeBytes(config + "items.ltx", "[wpn_pm]:wpn_base ; pistol: yes\r\n[mod_ver]\r\ntitle = T\r\nbuild = 2\r\n");
    const CliResult result = cli({"analyze", "--game", game, "--edition", "CoP"});
    QCOMPARE(result.code, 0);
    QVERIFY(result.err.isEmpty());
    const QJsonObject report = QJsonDocument::fromJson(result.out.toUtf8()).object();
    // The keys come back in alphabetical order, and the comparison pins the complete set, so a
    // field added to the report has to be added here.
    QCOMPARE(report.keys(), (QStringList{"busy", "error", "items", "items_label", "missing", "missing_label",
                                         "processed", "processed_label", "status"}));
    const QString items = QDir::toNativeSeparators(config + "items.ltx");
    QCOMPARE(report["processed"].toArray(), QJsonArray{items});
    QCOMPARE(report["missing"].toArray(), QJsonArray{QDir::toNativeSeparators(config + "gone.ltx")});
    // The label is not the length of the list: it says 2 while the processed array above holds one
    // entry. Code that uses the report should not derive one from the other.
    QCOMPARE(report["processed_label"].toString(), QString("2"));
    QCOMPARE(report["missing_label"].toString(), QString("1"));
    QCOMPARE(report["items_label"].toString(), QString("1"));
    QCOMPARE(report["items"].toArray(), (QJsonArray{QJsonObject{{"name", "wpn_pm"}, {"display_name", ""}, {"file", items}}})); // no string tables: no name
    // Title and build from [mod_ver] are joined without a space: "T" and "2" give "T2".
    QCOMPARE(report["status"].toString(), QString("T2"));
    QCOMPARE(report["busy"].toString(), QString("Готово"));
    QVERIFY(report["error"].isNull());

    // The start file missing: the error, exit 0.
    const CliResult missing = cli({"analyze", "--game", game, "--edition", "soc"});
    QCOMPARE(missing.code, 0);
    // Edition soc looks in gamedata/config while this tree was written to gamedata/configs, so the
    // same folder serves as a game without a start file. The failure is carried in the error
    // field, and the lists stay empty.
    const QJsonObject stopped = QJsonDocument::fromJson(missing.out.toUtf8()).object();
    QCOMPARE(stopped["error"].toString(), "Ошибка открытия файла " + QDir::toNativeSeparators(game + "/gamedata/config/system.ltx"));
    QCOMPARE(stopped["busy"].toString(), QString());
    QVERIFY(stopped["processed"].toArray().isEmpty());
}

// Expected output and errors are given by their beginnings, and an empty column means the stream
// must stay silent. Help goes to stdout with code 0; the same usage text after a mistake goes to
// stderr with code 2.
void TestCli::analyzeErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("help") << QStringList{"analyze", "--help"} << 0 << "usage: kvelar-cli analyze" << "";
    QTest::newRow("no edition") << QStringList{"analyze", "--game", "x"} << 2 << "" << "usage: kvelar-cli analyze";
    QTest::newRow("unknown edition") << QStringList{"analyze", "--game", "x", "--edition", "shoc"} << 2 << "" << "usage: kvelar-cli analyze";
    QTest::newRow("unknown option") << QStringList{"analyze", "--game", "x", "--edition", "soc", "--fast"} << 2 << "" << "usage: kvelar-cli analyze";
    QTest::newRow("stray argument") << QStringList{"analyze", "--game", "x", "--edition", "soc", "y"} << 2 << "" << "usage: kvelar-cli analyze";
    QTest::newRow("top-level help") << QStringList{"--help"} << 0 << "usage: kvelar-cli ini" << "";
    // KVELAR_VERSION is a string literal from the build, joined to the text around it at compile
    // time, so this row follows the version by itself.
    QTest::newRow("version") << QStringList{"--version"} << 0 << "kvelar-cli " KVELAR_VERSION "\n" << "";
    QTest::newRow("no command") << QStringList{} << 2 << "" << "usage: kvelar-cli ini";
    QTest::newRow("section help") << QStringList{"section", "--help"} << 0 << "usage: kvelar-cli section" << "";
    QTest::newRow("section without name") << QStringList{"section", "--game", "x", "--edition", "soc"} << 2 << "" << "usage: kvelar-cli section";
    // The arguments are complete here, so the command gets as far as opening the tree. It still
    // ends with 2, because no tree was read in which the section could be looked up.
    QTest::newRow("section without tree") << QStringList{"section", "--game", "x", "--edition", "soc", "a"} << 2 << ""
                                          << "Ошибка открытия файла ";
}

void TestCli::analyzeErrors()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const CliResult result = cli(args);
    QCOMPARE(result.code, code);
    QVERIFY2(out.isEmpty() ? result.out.isEmpty() : result.out.startsWith(out), qPrintable(result.out));
    QVERIFY2(err.isEmpty() ? result.err.isEmpty() : result.err.startsWith(err), qPrintable(result.err));
}

// Builds a small tree in which one section draws on three files, then asks for it as JSON, as
// text, and under a name that does not exist.
void TestCli::section()
{
    const QString game = m_dir->filePath("dltx");
    const QString config = game + "/gamedata/configs/";
    writeBytes(config + "system.ltx", "#include \"items\\*.ltx\"\r\n");
    // The parent gives cost 10 and slot 1, and neither survives: the child sets its own cost, and
    // the mod file sets slot to 2. The expected keys therefore name two different files.
    writeBytes(config + "items/base.ltx", "[base]\r\ncost = 10 ; ten\r\nslot = 1\r\n");
    writeBytes(config + "items/pm.ltx", "[wpn_pm]:base\r\ncost = 1 500\r\n");
    writeBytes(config + "mod_system_x.ltx", "![wpn_pm]\r\nslot = 2\r\n");

    // Asked for in capitals; the answer carries the name as the file writes it, wpn_pm.
    const CliResult json = cli({"section", "--game", game, "--edition", "cop", "--json", "WPN_PM"});
    QCOMPARE(json.code, 0);
    const QJsonObject section = QJsonDocument::fromJson(json.out.toUtf8()).object();
    const QString pm = QDir::toNativeSeparators(config + "items/pm.ltx");
    QCOMPARE(section["section"].toString(), QString("wpn_pm"));
    QCOMPARE(section["file"].toString(), pm);
    QCOMPARE(section["line"].toInt(), 1);
    QCOMPARE(section["parents"].toArray(), QJsonArray{"base"});
    // No rules were passed, so the command worked out by itself that this tree follows DLTX.
    QCOMPARE(section["rules"].toString(), QString("dltx"));
    const QJsonArray keys{
        QJsonObject{{"key", "cost"}, {"value", "1500"}, {"file", pm}, {"origin", "gamedata"}, {"line", 2}, {"from", "wpn_pm"}},
        QJsonObject{{"key", "slot"}, {"value", "2"}, {"file", QDir::toNativeSeparators(config + "mod_system_x.ltx")}, {"origin", "gamedata"}, {"line", 2}, {"from", "wpn_pm"}},
    };
    QCOMPARE(section["keys"].toArray(), keys);

    const CliResult text = cli({"section", "--game", game, "--edition", "cop", "wpn_pm"});
    QCOMPARE(text.code, 0);
    QVERIFY2(text.out.contains("cost = 1500    ; from [wpn_pm] " + pm + ":2\n"), qPrintable(text.out));

    const CliResult unknown = cli({"section", "--game", game, "--edition", "cop", "wpn_none"});
    // The tree was read but has no such section, hence 1. The tree that could not be opened in the
    // table above gives 2.
    QCOMPARE(unknown.code, 1);
    QVERIFY(unknown.err.contains("wpn_none"));
}

// kvelar-cli set on a small DLTX tree: in place and into the modder's own
// addon, each with its exit code; base files byte-identical with --addon.
void TestCli::setIntoAddon()
{
    const QString game = m_dir->filePath("game");
    const QString configs = game + "/gamedata/configs/";
    // The empty [wpn_fort] is kept as the last line on purpose. A key added to it later goes to
    // the very end of the file, so the expected result is simply this text plus one line.
    const QByteArray system = "[wpn_base]\r\ncost = 100\r\nclass = WP_PM\r\nslot = 1\r\n[wpn_pm]:wpn_base\r\ninv_name = pm\r\n"
                              "[wpn_fort]:wpn_base\r\n";
    const QByteArray trade = "[trader]\r\nbuy_supplies = supplies\r\n[supplies]\r\nwpn_pm = 1, 0.5\r\n";
    writeBytes(configs + "system.ltx", system);
    writeBytes(configs + "mod_system_aa.ltx", "![wpn_base]\r\ninv_weight = 1\r\n");
    writeBytes(configs + "misc/trade_freedom.ltx", trade);
    // The second trader's name begins with the first's. That overlap is what lets an addon name be
    // ambiguous in the refusal further down.
    writeBytes(configs + "misc/trade_freedom_ashot.ltx", trade);
    const QStringList base{"set", "--game", game, "--edition", "cop"};

    // The addon file does not exist yet, so it is created: the heading comment is its first line,
    // the override section its second and the key its third, which is the ":3" in the output.
    CliResult r = cli(base + QStringList{"--addon", "my_fix", "wpn_pm", "cost", "250"});
    QCOMPARE(r.code, 0);
    QCOMPARE(readBytes(configs + "system.ltx"), system);
    QCOMPARE(readBytes(configs + "mod_system_my_fix.ltx"), QByteArray("; Kvelar addon: my_fix\r\n![wpn_pm]\r\ncost = 250\r\n"));
    QVERIFY2(r.out.contains("cost = 250") && r.out.contains("mod_system_my_fix.ltx:3"), qPrintable(r.out));
    // A later mod file hides it: written all the same, with a warning.
    writeBytes(configs + "mod_system_zz.ltx", "![wpn_pm]\r\ncost = 7\r\n");
    // mod_system_zz.ltx sets cost but not slot, so slot takes effect. It joins the section already
    // in the addon file and does not open a second one.
    r = cli(base + QStringList{"--addon", "my_fix", "wpn_pm", "slot", "3"});
    QCOMPARE(r.code, 0);
    QCOMPARE(readBytes(configs + "mod_system_my_fix.ltx"), QByteArray("; Kvelar addon: my_fix\r\n![wpn_pm]\r\ncost = 250\r\nslot = 3\r\n"));
    // Now the key is one the later file also sets, to 7 on its second line. The message points to
    // that line and mentions zzmy_fix, a name whose file would sort after mod_system_zz.ltx.
    r = cli(base + QStringList{"--addon", "my_fix", "wpn_pm", "cost", "260"});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.err.startsWith("warning:") && r.err.contains("mod_system_zz.ltx:2") && r.err.contains("zzmy_fix"),
             qPrintable(r.err));
    // The cost line is rewritten where it stands, above slot, and does not appear twice.
    QCOMPARE(readBytes(configs + "mod_system_my_fix.ltx"), QByteArray("; Kvelar addon: my_fix\r\n![wpn_pm]\r\ncost = 260\r\nslot = 3\r\n"));

    // Offers: into mod_trade_freedom_my_fix.ltx; a name the sibling rule
    // gives to trade_freedom_ashot.ltx is refused, nothing written.
    const QStringList trader{"--trader", "gamedata/configs/misc/trade_freedom.ltx", "supplies"};
    r = cli(base + QStringList{"--addon", "my_fix"} + trader + QStringList{"wpn_pm", "2, 0.75"});
    QCOMPARE(r.code, 0);
    QCOMPARE(readBytes(configs + "misc/mod_trade_freedom_my_fix.ltx"), QByteArray("; Kvelar addon: my_fix\r\n![supplies]\r\nwpn_pm = 2, 0.75\r\n"));
    // Removing an offer from an addon cannot delete the base file's line, so the addon's own line
    // for the item is replaced with "!wpn_pm", the DLTX form for dropping a key.
    r = cli(base + QStringList{"--addon", "my_fix"} + trader + QStringList{"wpn_pm", "--remove"});
    QCOMPARE(r.code, 0);
    QCOMPARE(readBytes(configs + "misc/mod_trade_freedom_my_fix.ltx"), QByteArray("; Kvelar addon: my_fix\r\n![supplies]\r\n!wpn_pm\r\n"));
    QCOMPARE(readBytes(configs + "misc/trade_freedom.ltx"), trade);
    // The file would be called mod_trade_freedom_ashot_fix.ltx. That also reads as the addon "fix"
    // for trade_freedom_ashot.ltx, so the offer would end up with the wrong trader. The error
    // names that other file.
    r = cli(base + QStringList{"--addon", "ashot_fix"} + trader + QStringList{"wpn_pm", "1, 1"});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("trade_freedom_ashot.ltx"), qPrintable(r.err));
    QVERIFY(!QFile::exists(configs + "misc/mod_trade_freedom_ashot_fix.ltx"));

    // Without --addon: where the window writes. An inherited slot gets a
    // line of its own; one the item's own override gives, that line.
    r = cli(base + QStringList{"wpn_fort", "slot", "2"});
    QCOMPARE(r.code, 0);
    // wpn_fort only inherits its slot. Changing the parent's line would change wpn_pm as well, so
    // a new line is added to wpn_fort itself.
    QCOMPARE(readBytes(configs + "system.ltx"), system + "slot=2\r\n");
    r = cli(base + QStringList{"wpn_pm", "slot", "4"});
    QCOMPARE(r.code, 0);
    // For wpn_pm the line in force is the one the addon run wrote, so this plain call edits the
    // addon file although no --addon was given.
    QCOMPARE(readBytes(configs + "mod_system_my_fix.ltx"), QByteArray("; Kvelar addon: my_fix\r\n![wpn_pm]\r\ncost = 260\r\nslot = 4\r\n"));
    // Refusals and bad arguments.
    QCOMPARE(cli(base + QStringList{"wpn_nowhere", "cost", "1"}).code, 1);
    // These four end with 2 because the arguments themselves are wrong: a space in the addon name,
    // a cost that is not a number, a key the command does not offer, and an offer with no item.
    // The unknown section above gives 1, as it takes the tree to find that out.
    QCOMPARE(cli(base + QStringList{"--addon", "bad name", "wpn_pm", "cost", "1"}).code, 2);
    QCOMPARE(cli(base + QStringList{"wpn_pm", "cost", "12a"}).code, 2);
    QCOMPARE(cli(base + QStringList{"wpn_pm", "weight", "1"}).code, 2);
    QCOMPARE(cli(QStringList{"set", "--game", game, "--edition", "cop", "--trader", "x.ltx", "s"}).code, 2);
}

namespace {

// An installed game: fsgame.ltx in Anomaly's order, the configuration in
// db/configs.db, a mod's archive overriding one of its files and a loose
// file overriding another.
QString installedFixture(const QString &dir)
{
    using namespace Kvelar::Testing;
    const QString game = dir + "/anomaly";
    writeBytes(game + "/fsgame.ltx", "$arch_dir_configs$ = false| false| $fs_root$| db\\configs\\\r\n"
                                     "$arch_dir_mods$ = false| false| $fs_root$| db\\mods\\\r\n"
                                     "$game_data$ = true| true| $fs_root$| gamedata\\\r\n");
    // This archive holds four files. The mod archive below gives a newer ak.ltx and the loose
    // folder a newer trade_x.ltx, so two of the four remain in force; the counts in the tests rest
    // on that.
    writeBytes(game + "/db/configs/configs.db",
               packArchive({{"configs/system.ltx", "#include \"items\\*.ltx\"\r\n", true},
                            {"configs/items/pm.ltx", "[wpn_pm]\r\ncost = 400 ; base\r\nslot = 1\r\n", true},
                            {"configs/items/ak.ltx", "[wpn_ak74]\r\ncost = 4000\r\n", false},
                            {"configs/misc/trade_x.ltx", "[trader]\r\n", false}}));
    writeBytes(game + "/db/mods/mod.db", packArchive({{"configs/items/ak.ltx", "[wpn_ak74]\r\ncost = 4100\r\n", true}}));
    writeBytes(game + "/gamedata/configs/misc/trade_x.ltx", "[trader]\r\n; loose\r\n");
    return game;
}

} // namespace

// Each row is one form of the files verb. A listing has one line per file, with the path, a tab
// and the source that wins, sorted by path. A file held by two sources appears once.
void TestCli::files_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::newRow("every file") << QStringList{} << 0
                                << "gamedata/configs/items/ak.ltx\tdb/mods/mod.db\n"
                                   "gamedata/configs/items/pm.ltx\tdb/configs/configs.db\n"
                                   "gamedata/configs/misc/trade_x.ltx\tgamedata\n"
                                   "gamedata/configs/system.ltx\tdb/configs/configs.db\n";
    // A pattern without a slash is matched against the file name, and letter case does not count.
    // The next row's pattern has slashes and is matched against the whole path.
    QTest::newRow("a name pattern") << QStringList{"P*.LTX"} << 0 << "gamedata/configs/items/pm.ltx\tdb/configs/configs.db\n";
    QTest::newRow("a path pattern") << QStringList{"gamedata/configs/misc/*"} << 0 << "gamedata/configs/misc/trade_x.ltx\tgamedata\n";
    // Backslashes and different letter case still lead to the file, and the bytes are those of the
    // mod's archive, 4100, not the 4000 of the game's own.
    QTest::newRow("cat a member") << QStringList{"--cat", "gamedata\\configs\\items\\AK.ltx"} << 0 << "[wpn_ak74]\r\ncost = 4100\r\n";
    QTest::newRow("cat a loose file") << QStringList{"--cat", "gamedata/configs/misc/trade_x.ltx"} << 0 << "[trader]\r\n; loose\r\n";
    QTest::newRow("cat nothing") << QStringList{"--cat", "gamedata/configs/none.ltx"} << 1 << "";
    // At most one pattern is taken, so a second is a usage mistake with code 2, while a file that
    // is not there gives 1.
    QTest::newRow("two patterns") << QStringList{"a", "b"} << 2 << "";
}

// `files`: the game's files as the game sees them, each with its origin.
void TestCli::files()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, out);
    const QString game = installedFixture(m_dir->path());
    const CliResult r = cli(QStringList{"files", "--game", game} + args);
    QCOMPARE(r.code, code);
    QCOMPARE(r.out, out);
    // The commands run in this process, so what is mounted for a game folder is state shared with
    // later tests. Mounting null for the same folder ends the test without leaving its files
    // behind.
    Kvelar::mountVirtualFiles(game, nullptr);
}

// The verbs on an installed game: JSON origins, the check and `set`, which
// copies a member out before it changes it and leaves the archives alone.
void TestCli::installedGame()
{
    // The steps build on each other: list the sources, read through them, change one file, then
    // break an archive. The listing after `set` shows that the copied file has taken over from the
    // archive.
    const QString game = installedFixture(m_dir->path());
    const CliResult json = cli({"files", "--game", game, "--json"});
    const QJsonObject doc = QJsonDocument::fromJson(json.out.toUtf8()).object();
    QCOMPARE(doc["files"].toArray().first().toObject(),
             (QJsonObject{{"path", "gamedata/configs/items/ak.ltx"}, {"origin", "db/mods/mod.db"}, {"size", 25}}));
    // The two archives and the loose gamedata folder.
    QCOMPARE(doc["sources"].toArray().size(), 3);
    QJsonObject configs;
    // The source is searched for by its origin, so the test does not depend on the order of the
    // list.
    for (const QJsonValue &source : doc["sources"].toArray())
        if (source.toObject()["origin"] == "db/configs/configs.db")
            configs = source.toObject();
    QCOMPARE(configs["kind"].toString(), QString("archive"));
    QCOMPARE(configs["files"].toInt(), 2); // ak.ltx lost to the mod, trade_x.ltx to the loose file

    const CliResult section = cli({"section", "--game", game, "--edition", "cop", "--json", "wpn_ak74"});
    QCOMPARE(QJsonDocument::fromJson(section.out.toUtf8()).object()["origin"].toString(), QString("db/mods/mod.db"));
    const CliResult sectionText = cli({"section", "--game", game, "--edition", "cop", "wpn_ak74"});
    QVERIFY2(sectionText.out.contains("ak.ltx (db/mods/mod.db):"), qPrintable(sectionText.out));
    const CliResult check = cli({"check", "--game", game, "--edition", "cop"});
    QCOMPARE(check.code, 0);

    // Kept from before the change, to be compared byte for byte afterwards.
    const QByteArray archive = readBytes(game + "/db/configs/configs.db");
    const CliResult set = cli({"set", "--game", game, "--edition", "cop", "wpn_pm", "cost", "450"});
    QCOMPARE(set.code, 0);
    QVERIFY2(set.err.contains("copied " + QDir::toNativeSeparators("gamedata/configs/items/pm.ltx") + " out of db/configs/configs.db"), qPrintable(set.err));
    // The new loose file is the whole member with one value replaced. Its comment and its slot
    // line must come along, because from now on this copy hides the archive's version entirely.
    QCOMPARE(readBytes(game + "/gamedata/configs/items/pm.ltx"), QByteArray("[wpn_pm]\r\ncost = 450 ; base\r\nslot = 1\r\n"));
    QCOMPARE(readBytes(game + "/db/configs/configs.db"), archive);
    const CliResult after = cli({"files", "--game", game, "pm.ltx"});
    QCOMPARE(after.out, QString("gamedata/configs/items/pm.ltx\tgamedata\n"));

    // A broken archive: a warning, and the tree read from the others.
    writeBytes(game + "/db/mods/mod.db", "not an archive");
    // With mod.db unreadable, the next source down gives the section, and the cost falls back from
    // 4100 to 4000. Reading goes on with code 0 and a warning, whereas the check below counts the
    // same archive as an error and returns 1.
    const CliResult broken = cli({"section", "--game", game, "--edition", "cop", "wpn_ak74"});
    QCOMPARE(broken.code, 0);
    QVERIFY(broken.err.contains("warning: db/mods/mod.db"));
    QVERIFY(broken.out.contains("4000"));
    const CliResult checked = cli({"check", "--game", game, "--edition", "cop"});
    QCOMPARE(checked.code, 1);
    QVERIFY2(checked.out.contains("db/mods/mod.db (") || checked.out.contains("archive-unreadable"), qPrintable(checked.out));
    Kvelar::mountVirtualFiles(game, nullptr);
}

// The last three arguments of every row are section, key and value. mo2Writes picks them out by
// position from the end, so an option has to come before them.
void TestCli::mo2Writes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("written"); // below the instance; the only file that changes
    QTest::addColumn<QString>("copied");  // said on stderr; empty: nothing copied
    // The copy keeps the capital A of the original file name, so it takes the place of the mod's
    // file even where the file system tells A.ltx from a.ltx.
    QTest::newRow("a mod's file, into overwrite/") << QStringList{"a", "slot", "3"} << "overwrite/gamedata/configs/items/A.ltx"
                                                   << "out of mods/Weapon Pack";
    QTest::newRow("an archive's file, into overwrite/") << QStringList{"c", "cost", "7"} << "overwrite/gamedata/configs/items/c.ltx"
                                                        << "out of mods/Archive Mod/db/mods/am.db";
    QTest::newRow("overwrite's own file, in place") << QStringList{"b", "cost", "8"} << "overwrite/gamedata/configs/items/b.ltx" << "";
    // The instance has a mod called my_fix, so the addon file goes into that mod's folder. The
    // next row's name matches no mod, and its file goes to overwrite/ instead.
    QTest::newRow("the modder's mod") << QStringList{"--addon", "my_fix", "a", "cost", "9"}
                                      << "mods/my_fix/gamedata/configs/mod_system_my_fix.ltx" << "";
    QTest::newRow("an addon no mod is named for") << QStringList{"--addon", "other", "a", "cost", "9"}
                                                  << "overwrite/gamedata/configs/mod_system_other.ltx" << "";
}

// In a Mod Organizer 2 instance a change goes to the modder's own mod or to
// overwrite/; another mod's folder, the game and modlist.txt keep every byte.
void TestCli::mo2Writes()
{
    QFETCH(QStringList, args);
    QFETCH(QString, written);
    QFETCH(QString, copied);
    const Kvelar::Testing::Mo2Fixture f = Kvelar::Testing::writeMo2Fixture(m_dir->filePath("instance"), m_dir->filePath("game"));
    // Takes in the instance and the game folder together, so a write to either shows up in the
    // comparison. It is called once before and once after the command.
    const auto snapshot = [&] { return filesBelow(QStringList{f.instance, f.game}); };
    const auto before = snapshot();
    const CliResult set = cli(QStringList{"set", "--game", f.instance, "--edition", "cop"} + args);
    QCOMPARE(set.code, 0);
    QVERIFY2(set.err.contains("Missing Mod"), qPrintable(set.err)); // the missing mod, a warning
    if (!copied.isEmpty())
        QVERIFY2(set.err.contains(copied), qPrintable(set.err));
    const auto after = snapshot();
    // The list must hold exactly the one expected path. A second changed file anywhere in the two
    // trees fails the row, whichever mod it belongs to.
    QCOMPARE(changedFiles(before, after, f.instance), QStringList{written});
    // The game reads the change.
    const CliResult section = cli({"section", "--game", f.instance, "--edition", "cop", "--json", args[args.size() - 3]});
    const QJsonObject json = QJsonDocument::fromJson(section.out.toUtf8()).object();
    for (const QJsonValue &key : json["keys"].toArray()) {
        if (key.toObject()["key"] == args[args.size() - 2])
            QCOMPARE(key.toObject()["value"].toString(), args.last());
    }
    Kvelar::mountVirtualFiles(f.instance, nullptr);
}

// An instance in a Wine prefix whose ModOrganizer.ini names the game as
// Windows does lists the same files as one naming it by its Linux path.
void TestCli::mo2UnderWine()
{
#ifdef Q_OS_WIN
    QSKIP("drive letters are Windows' own");
#endif
    // Rebuilds what Wine keeps in a prefix: a dosdevices folder whose links stand for drive
    // letters. The first argument of QFile::link is the target, so c: leads to drive_c beside
    // dosdevices and z: to the root.
    const QString prefix = m_dir->filePath("prefix");
    QDir().mkpath(prefix + "/dosdevices");
    QVERIFY(QFile::link("../drive_c", prefix + "/dosdevices/c:"));
    QVERIFY(QFile::link("/", prefix + "/dosdevices/z:"));
    const QString game = prefix + "/drive_c/Games/Anomaly";
    const auto linux = Kvelar::Testing::writeMo2Fixture(m_dir->filePath("linux"), game);
    // Both instances use the same game folder; they differ in where they lie and in how their ini
    // names it. "C:\Games\Anomaly" has to be followed through the c: link to the folder the other
    // one names directly.
    const auto windows = Kvelar::Testing::writeMo2Fixture(prefix + "/drive_c/GAMMA", game, "C:\\Games\\Anomaly");
    const CliResult a = cli({"files", "--game", linux.instance, "--json"});
    const CliResult b = cli({"files", "--game", windows.instance, "--json"});
    QCOMPARE(a.code, 0);
    QVERIFY(a.out.contains("mods/Weapon Pack"));
    // The complete JSON is compared, so paths, origins, sizes and sources must all agree, with no
    // trace of the drive letter in them.
    QCOMPARE(b.out, a.out);
    // A drive the prefix has no link for: the path as written and what was tried.
    writeBytes(windows.instance + "/ModOrganizer.ini", "[General]\r\ngamePath=@ByteArray(D:\\\\Games\\\\Anomaly)\r\n");
    const CliResult missing = cli({"files", "--game", windows.instance});
    QVERIFY2(missing.err.contains("D:\\Games\\Anomaly") && missing.err.contains("dosdevices"), qPrintable(missing.err));
    Kvelar::mountVirtualFiles(linux.instance, nullptr);
    Kvelar::mountVirtualFiles(windows.instance, nullptr);
}

// `conflicts`: the files several sources give, and exactly the keys two
// mods set, with the winner the game reads.
void TestCli::conflicts()
{
    // Checks the report's three parts, files, keys and mods, and then the text form. A file counts
    // as contested even when its rival is the game's own archive, while a key needs two mods, so
    // three files are listed but one key.
    const auto f = Kvelar::Testing::writeMo2Fixture(m_dir->filePath("instance"), m_dir->filePath("game"));
    const CliResult json = cli({"conflicts", "--game", f.instance, "--edition", "cop", "--json"});
    QCOMPARE(json.code, 0);
    const QJsonObject doc = QJsonDocument::fromJson(json.out.toUtf8()).object();
    QStringList files;
    // Flattened to "path: winner > loser", with the source the game reads first, so the comparison
    // also fixes the order of the sources.
    for (const QJsonValue &v : doc["files"].toArray())
        files << v.toObject()["path"].toString() + ": " + v.toObject()["sources"].toVariant().toStringList().join(" > ");
    QCOMPARE(files, (QStringList{"gamedata/configs/items/A.ltx: mods/Weapon Pack > db/configs/configs.db",
                                 "gamedata/configs/items/b.ltx: overwrite > db/configs/configs.db",
                                 "gamedata/configs/items/c.ltx: mods/Archive Mod/db/mods/am.db > db/configs/configs.db"}));
    const QJsonArray keys = doc["keys"].toArray();
    QCOMPARE(keys.size(), 1);
    const QJsonObject cost = keys[0].toObject();
    QCOMPARE(cost["section"].toString(), QString("a"));
    QCOMPARE(cost["key"].toString(), QString("cost"));
    // Economy wins with its mod file's second line, value 5, over the 2 that Weapon Pack sets. The
    // loser is kept in the report with its own origin and value.
    QCOMPARE(cost["winner"].toObject(), (QJsonObject{{"origin", "mods/Economy"}, {"mod", "mods/Economy"},
                                                     {"file", QDir::toNativeSeparators("gamedata/configs/mod_system_economy.ltx")},
                                                     {"line", 2}, {"value", "5"}}));
    QCOMPARE(cost["losers"].toArray().size(), 1);
    QCOMPARE(cost["losers"].toArray()[0].toObject()["origin"].toString(), QString("mods/Weapon Pack"));
    QCOMPARE(cost["losers"].toArray()[0].toObject()["value"].toString(), QString("2"));
    // Per mod, the highest first.
    const QJsonArray mods = doc["mods"].toArray();
    QCOMPARE(mods[0].toObject()["mod"].toString(), QString("overwrite"));
    QCOMPARE(mods[2].toObject()["name"].toString(), QString("Economy"));
    // One key is contested, so it counts once on each side: as an override for Economy, and as
    // overridden for the mod in the next place.
    QCOMPARE(mods[2].toObject()["overrides"].toInt(), 1);
    QCOMPARE(mods[3].toObject()["overridden"].toInt(), 1);

    const CliResult text = cli({"conflicts", "--game", f.instance, "--edition", "cop"});
    QVERIFY2(text.out.contains("[a] cost = 5    ; mods/Economy"), qPrintable(text.out));
    QVERIFY(text.out.contains("    over 2    ; mods/Weapon Pack"));
    Kvelar::mountVirtualFiles(f.instance, nullptr);
}

// `diff` lists exactly what three changed files change; `dltxify` writes
// the addon that gives the untouched base the same view, and only it.
void TestCli::diffAndDltxify()
{
    // The base is the example mod in the source tree, which must not be changed, so the edits are
    // made in a copy in the temporary folder.
    const QString base = QStringLiteral(KVELAR_SOURCE "/examples/demo-mod");
    const QString mod = m_dir->filePath("mod"), out = m_dir->filePath("addon");
    copyTree(base, mod);
    const QString config = mod + "/gamedata/configs/";
    // Adds a comment and changes the spacing along with the price, but just the new value 9500 may
    // show up as a difference. The text to replace must match the example file exactly, spaces
    // included; otherwise nothing changes and the comparison below fails.
    writeBytes(config + "items/weapons.ltx", readBytes(config + "items/weapons.ltx").replace("cost            = 9000", "cost = 9500 ; dearer"));
    writeBytes(config + "items/ammo.ltx", readBytes(config + "items/ammo.ltx") + "\r\n[wpn_demo_new]:wpn_demo_base\r\ncost = 777\r\n");
    writeBytes(config + "misc/trade_sidorovich.ltx", readBytes(config + "misc/trade_sidorovich.ltx").replace("wpn_pm              = 0.5, 0.3", "wpn_pm = 9, 0.9"));
    const QStringList trader{"--trader", "gamedata/configs/misc/trade_sidorovich.ltx"};
    const CliResult diff = cli(QStringList{"diff", "--base", base, "--game", mod, "--edition", "cop", "--json"} + trader);
    // As with the usual diff tools, 1 means that differences were found and 0, a few lines down,
    // that there were none.
    QCOMPARE(diff.code, 1);
    QStringList changed;
    for (const QJsonValue &v : QJsonDocument::fromJson(diff.out.toUtf8()).object()["sections"].toArray()) {
        const QJsonObject o = v.toObject();
        for (const QJsonValue &k : o["keys"].toArray())
            changed << o["section"].toString() + " " + o["change"].toString() + " " + k.toObject()["key"].toString() + " " + k.toObject()["new"].toString();
    }
    // Values are compared in the form the game reads, so "9, 0.9" is reported as "9,0.9". The
    // section the mod added lists its own key, cost, and not what it inherits.
    QCOMPARE(changed, (QStringList{"wpn_ak74 changed cost 9500", "wpn_demo_new added cost 777", "sidorovich_generic_buy changed wpn_pm 9,0.9"}));
    QCOMPARE(cli({"diff", "--base", base, "--game", base, "--edition", "cop"}).code, 0);

    // Taken before dltxify runs, to show that it writes nothing into either of the trees it
    // compares.
    const auto trees = filesBelow({base, mod});
    const CliResult dltx = cli(QStringList{"dltxify", "--base", base, "--game", mod, "--edition", "cop", "--addon", "my_port", "--out", out} + trader);
    QCOMPARE(filesBelow({base, mod}), trees);
    // The last line of the output tells whether base plus addon gives the mod's view; "same" is
    // the proof that the written files do their job.
    QVERIFY2(dltx.code == 0 && dltx.out.endsWith("same\n"), qPrintable(dltx.out + dltx.err));
    QStringList files;
    for (const QString &file : filesBelow({out}).keys())
        files << QDir(out).relativeFilePath(file);
    QCOMPARE(files, (QStringList{"gamedata/configs/misc/mod_trade_sidorovich_my_port.ltx", "gamedata/configs/mod_system_my_port.ltx"}));
    // A section the base already has is overridden with "![...]", while a new one is written as an
    // ordinary section with its parent. The trader's change goes to a file of its own, since
    // offers are read from the trade file and not from system.ltx.
    QCOMPARE(readBytes(out + "/gamedata/configs/mod_system_my_port.ltx"),
             QByteArray("; Kvelar addon: my_port\r\n; what the mod changes, as DLTX overrides of its base\r\n\r\n![wpn_ak74]\r\ncost = 9500\r\n"
                        "\r\n[wpn_demo_new]:wpn_demo_base\r\ncost = 777\r\n"));
    QCOMPARE(readBytes(out + "/gamedata/configs/misc/mod_trade_sidorovich_my_port.ltx"),
             QByteArray("; Kvelar addon: my_port\r\n; what the mod changes, as DLTX overrides of its base\r\n\r\n![sidorovich_generic_buy]\r\n"
                        "wpn_pm = 9,0.9\r\n"));
}

// A section the base deletes in a mod file of its own, which the mod brings
// back: no DLTX line can (a deletion is applied after everything), so the
// mod's version of that file is written as an overwrite, and only it.
void TestCli::dltxifyOverwrite()
{
    const QString base = m_dir->filePath("base"), mod = m_dir->filePath("mod"), out = m_dir->filePath("addon");
    for (const QString &game : {base, mod}) {
        writeBytes(game + "/gamedata/configs/system.ltx", "[x]\r\nk = 1\r\n[y]\r\nk = 1\r\n[z]\r\nk = 1\r\n");
        // The base's file deletes x and sets y; the mod's version only sets y. So x is gone in the
        // base and present in the mod, and y is equal in both and must not turn up in the addon.
        writeBytes(game + "/gamedata/configs/mod_system_del.ltx", game == base ? "!![x]\r\n![y]\r\nk = 2\r\n" : "![y]\r\nk = 2\r\n");
    }
    // An ordinary change beside the difficult one: z can be said as an override, so it must go to
    // the addon file and not cause another overwrite.
    writeBytes(mod + "/gamedata/configs/mod_system_more.ltx", "![z]\r\nk = 3\r\n");
    const auto trees = filesBelow({base, mod});
    const CliResult dltx = cli({"dltxify", "--base", base, "--game", mod, "--edition", "cop", "--addon", "back", "--out", out});
    QCOMPARE(filesBelow({base, mod}), trees); // the overwrite is written under --out alone
    QVERIFY2(dltx.code == 0 && dltx.out.endsWith("same\n"), qPrintable(dltx.out + dltx.err));
    // The whole text of stderr is compared, so this is the one thing reported. It names both the
    // section and the file that will be replaced.
    QCOMPARE(dltx.err, QDir::toNativeSeparators("cannot be said in DLTX: [x]; written as an overwrite of gamedata/configs/mod_system_del.ltx\n"));
    QStringList files;
    for (const QString &file : filesBelow({out}).keys())
        files << QDir(out).relativeFilePath(file);
    QCOMPARE(files, (QStringList{"gamedata/configs/mod_system_back.ltx", "gamedata/configs/mod_system_del.ltx"}));
    // The mod's file as it stands. It has the same path as the base's, so it takes that file's
    // place and the deletion of x goes with it.
    QCOMPARE(readBytes(out + "/gamedata/configs/mod_system_del.ltx"), QByteArray("![y]\r\nk = 2\r\n"));
    QCOMPARE(readBytes(out + "/gamedata/configs/mod_system_back.ltx"),
             QByteArray("; Kvelar addon: back\r\n; what the mod changes, as DLTX overrides of its base\r\n\r\n![z]\r\nk = 3\r\n"));
}

// The command line needs no window, so these tests run with a plain core application. The two
// slots defined below the macro are run as well, because the class already declares them.
QTEST_GUILESS_MAIN(TestCli)
// What reaches a Windows console: whole characters, however the UTF-8
// bytes were split between writes; a pipe (as here) gets the bytes.
void TestCli::consoleOutput()
{
    QString shown;
    // The device hands finished text to this callback instead of a real console, which lets the
    // test see what would be shown and in what state.
    Kvelar::Cli::Utf16Device console([&](const QString &text) { shown += text; });
    // Unbuffered, so each write reaches the device as it is. A buffer would join the small pieces
    // again and the split characters would not be tested.
    QVERIFY(console.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray bytes = QString("1 ошибка, “0” предупреждений\n").toUtf8();
    // The first piece is "1", a space and the first byte of "о". That byte alone is no character,
    // so the device has to keep it until the next piece brings the second. The curly quotes take
    // three bytes each and are put together in the same way.
    for (qsizetype i = 0; i < bytes.size(); i += 3) // splits every two-byte letter somewhere
        console.write(bytes.mid(i, 3));
    QCOMPARE(shown, QString("1 ошибка, “0” предупреждений\n"));
    QTextStream stream(&console);
    stream << "Проверка" << Qt::flush;
    // A text stream on top of the device must work too; the flush is needed because the stream has
    // a buffer of its own.
    QVERIFY(shown.endsWith("Проверка"));
    // With output going to a pipe there is no console device, and the bytes are written unchanged.
    // The variable lets the test pass when it is started by hand from a real console.
    QVERIFY(!Kvelar::Cli::consoleDevice(1) || qEnvironmentVariableIsSet("KVELAR_CONSOLE")); // ctest's output is a pipe
}

// The Windows programs declare per-monitor DPI awareness and long paths,
// and no UTF-8 code page (the games' files are in the system's).
void TestCli::windowsManifest()
{
#ifndef Q_OS_WIN
    QSKIP("a manifest is a Windows program's");
#else
    // Looks at the finished program and not at the manifest's source, so a manifest that was not
    // linked in would fail too. The path assumes that cli and the tests are built in neighbouring
    // folders.
    const QString cli = QCoreApplication::applicationDirPath() + "/../cli/kvelar-cli.exe";
    if (!QFileInfo::exists(cli))
        QSKIP("kvelar-cli.exe is not built beside the tests");
    const QByteArray bytes = readBytes(cli);
    // The manifest is stored in the program as plain text, so it can be found by its opening and
    // closing tags without the Windows resource functions.
    const qsizetype at = bytes.indexOf("<assembly");
    QVERIFY(at >= 0);
    const QByteArray manifest = bytes.mid(at, bytes.indexOf("</assembly>", at) - at);
    QVERIFY(manifest.contains("PerMonitorV2"));
    QVERIFY(manifest.contains("<longPathAware"));
    // Searched within the cut-out manifest and not in the whole program, where the same word could
    // stand for some other reason.
    QVERIFY(!manifest.contains("activeCodePage"));
#endif
}

#include "test_cli.moc"
