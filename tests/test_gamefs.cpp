// The game's file system: its archives' forms and decoders, fsgame.ltx,
// and the game folder seen as the engine assembles it.
#include "analysis/GameTree.h"
#include "core/GamePaths.h"
#include "gamefs/Archive.h"
#include "gamefs/GameFileSystem.h"
#include "gamefs/Lzhuf.h"
#include "gamefs/Lzo1x.h"
#include "tests/ArchivePacker.h"
#include "tests/Mo2Fixture.h"
#include "gamefs/Mo2Instance.h"
#include "tests/TestFiles.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace Kvelar;
using namespace Kvelar::Testing;

Q_DECLARE_METATYPE(Kvelar::TableKey)

namespace {

// Text as hard as real configuration files: comments on most lines, long
// lines, Cyrillic in the game's code page.
QByteArray configText(int lines)
{
    QByteArray text;
    for (int i = 0; i < lines; ++i) {
        text += "[wpn_item_" + QByteArray::number(i) + "]:identity_immunities ; ";
        text += cp1251(QStringLiteral("оружие номер %1").arg(i)) + "\r\n";
        text += "cost = " + QByteArray::number(i * 37 % 9000) + "        ; " + QByteArray(i % 200, 'x') + "\r\n";
        text += "inv_name = st_wpn_" + QByteArray::number(i) + "\r\n";
    }
    return text;
}

QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

// A tree as the game folder holds it, for one GameTree to read: every
// section with its effective keys, in load order.
QString treeDump(const GameTree &tree)
{
    QString dump;
    QSet<QString> seen;
    for (const TreeBlock &block : tree.blocks()) {
        if (!tree.isDefinition(block) || seen.contains(block.name.toLower()))
            continue;
        seen.insert(block.name.toLower());
        dump += QLatin1Char('[') + block.name + QStringLiteral("]:") + tree.parentsOf(block.name).join(QLatin1Char(',')) + QLatin1Char('\n');
        for (const EffectiveKey &key : tree.effectiveKeys(block.name))
            dump += key.key + QLatin1Char('=') + key.value.value + QLatin1Char('\n');
    }
    return dump;
}

} // namespace

class TestGameFs : public QObject
{
    Q_OBJECT

private slots:
    // The tables this test unpacks are kept in a folder of its own.
    void initTestCase() { Archive::setTableCache(m_cache.path()); }
    void init() { m_dir.reset(new QTemporaryDir); }

    void roundTrip_data();
    void roundTrip();
    void badStreams_data();
    void badStreams();
    void archiveForms_data();
    void archiveForms();
    void tableCache();
    void badArchives_data();
    void badArchives();
    void fsgameOrder();
    void fsgameLines();
    void realTreePacked();
    void qtIniValues_data();
    void qtIniValues();
    void mo2Instance();
    void mo2Tree();
    void winePaths_data();
    void winePaths();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
    QTemporaryDir m_cache;
};

void TestGameFs::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << QByteArray("x");
    QTest::newRow("short text") << QByteArray("[a]\r\nb = 1\r\n");
    QTest::newRow("one byte repeated") << QByteArray(100000, 'a'); // long matches, the tree rebuilt often
    QTest::newRow("configuration text") << configText(3000);
    QTest::newRow("random bytes") << randomBytes(70000, 7);
    // Matches that reach before the first byte, into the blanks the
    // window starts with.
    QTest::newRow("blanks first") << QByteArray(200, ' ') + "[a]\r\n" + QByteArray(4000, ' ') + "b";
    QTest::newRow("blanks up to the window's end") << QByteArray(4095, ' ') + "x" + QByteArray(70, ' ');
}

// What the packers write, the decoders give back byte for byte.
void TestGameFs::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QByteArray out;
    QString error;
    const QByteArray lzhuf = lzhufEncode(bytes);
    QVERIFY2(lzhufDecode(lzhuf, out, &error), qPrintable(error));
    QCOMPARE(out, bytes);
    const QByteArray lzo = lzo1xEncode(bytes);
    QVERIFY2(lzo1xDecode(lzo, bytes.size(), out, &error), qPrintable(error));
    QCOMPARE(out, bytes);
    // 60 blanks are one match into the starting window (23 bits), shorter
    // than a letter and a match after it (27 bits): that match is made.
    QVERIFY(lzhufEncode(QByteArray(60, ' ')).size() < lzhufEncode(QByteArray(60, 'a')).size());
    if (bytes.size() > 10000 && bytes != randomBytes(70000, 7)) {
        QVERIFY(lzhuf.size() < bytes.size() / 2);
        QVERIFY(lzo.size() < bytes.size() / 2);
    }
}

void TestGameFs::badStreams_data()
{
    QTest::addColumn<QByteArray>("packed");
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("lzo");
    const QByteArray text = configText(200);
    const QByteArray lzo = lzo1xEncode(text);
    const QByteArray lzhuf = lzhufEncode(text);
    QTest::newRow("lzo cut in half") << lzo.left(lzo.size() / 2) << text.size() << true;
    QTest::newRow("lzo into a smaller buffer") << lzo << text.size() - 1 << true;
    QTest::newRow("lzo into a larger buffer") << lzo << text.size() + 1 << true;
    QTest::newRow("lzo match before the start") << QByteArray("\x15" "abcd" "\x20\xff\xff" "\x11\x00\x00", 12) << qsizetype(100) << true;
    QTest::newRow("lzo random bytes") << randomBytes(5000, 3) << qsizetype(20000) << true;
    QTest::newRow("lzo long zero run") << QByteArray(4000, '\0') << qsizetype(100) << true;
    QTest::newRow("lzo nothing") << QByteArray() << qsizetype(10) << true;
    QTest::newRow("lzo stating 3 GB") << lzo << qsizetype(3690987538) << true; // found by the fuzzer
    QTest::newRow("lzhuf cut short") << lzhuf.left(lzhuf.size() / 3) << qsizetype(0) << false;
    QTest::newRow("lzhuf no size") << QByteArray("\x01\x02", 2) << qsizetype(0) << false;
    QByteArray huge = lzhuf;
    huge[3] = char(0x7f); // states 2 GB
    QTest::newRow("lzhuf size it cannot hold") << huge << qsizetype(0) << false;
}

// A broken stream is refused with a reason: never read or written out of
// bounds, never a buffer of the size it states.
void TestGameFs::badStreams()
{
    QFETCH(QByteArray, packed);
    QFETCH(qsizetype, size);
    QFETCH(bool, lzo);
    QByteArray out;
    QString error;
    const bool ok = lzo ? lzo1xDecode(packed, size, out, &error) : lzhufDecode(packed, out, &error);
    QVERIFY(!ok);
    QVERIFY(!error.isEmpty());
    QVERIFY(out.isEmpty());
}

void TestGameFs::archiveForms_data()
{
    QTest::addColumn<bool>("header");
    QTest::addColumn<QString>("entryPoint");
    QTest::addColumn<TableKey>("key");
    QTest::addColumn<bool>("compress");
    QTest::addColumn<QString>("expectedPrefix");
    QTest::newRow("header, stored") << true << "gamedata" << TableKey::None << false << "gamedata/";
    QTest::newRow("header, LZO members") << true << "gamedata" << TableKey::None << true << "gamedata/";
    QTest::newRow("entry point through an alias") << true << "$fs_root$\\gamedata\\" << TableKey::None << true << "gamedata/";
    QTest::newRow("first game, worldwide key") << false << "" << TableKey::Worldwide << false << "gamedata/";
    QTest::newRow("first game, Russian key") << false << "" << TableKey::Russian << true << "gamedata/";
    QTest::newRow("no header, plain table") << false << "" << TableKey::None << false << "gamedata/";
}

// Each form the engines read opens by its table and gives its members back.
void TestGameFs::archiveForms()
{
    QFETCH(bool, header);
    QFETCH(QString, entryPoint);
    QFETCH(TableKey, key);
    QFETCH(bool, compress);
    QFETCH(QString, expectedPrefix);
    const QByteArray system = configText(50);
    const QByteArray weapon = cp1251(QStringLiteral("[wpn_ak74]\r\ncost = 4000 ; АК\r\n"));
    PackOptions options;
    options.header = header;
    options.entryPoint = entryPoint;
    options.key = key;
    writeBytes(path("game/gamedata.db0"), packArchive({{"config/system.ltx", system, compress},
                                                       {"config/weapons/w_ak74.ltx", weapon, compress},
                                                       {"textures/act/act_stalker.dds", "DDS", compress},
                                                       {"textures/../CONFIG/odd.ltx", "[odd]", compress}}, options));
    QString error;
    // Opened for the configuration, the textures' names are passed over;
    // whatever may lead into it is kept, in any letter case.
    const auto configuration = Archive::open(path("game/gamedata.db0"), &error, Archive::Keep::Configuration);
    QVERIFY2(configuration, qPrintable(error));
    QStringList kept;
    for (const Archive::Member &m : configuration->members())
        kept.append(m.name);
    QCOMPARE(kept, QStringList({"config/system.ltx", "config/weapons/w_ak74.ltx", "textures/../CONFIG/odd.ltx"}));
    const auto archive = Archive::open(path("game/gamedata.db0"), &error);
    QVERIFY2(archive, qPrintable(error));
    QCOMPARE(archive->members().size(), 4);
    QCOMPARE(archive->members()[1].name, QString("config/weapons/w_ak74.ltx"));
    QCOMPARE(archive->members()[0].stored(), !compress);
    QCOMPARE(archive->tableKey().isEmpty(), key == TableKey::None);
    QByteArray bytes;
    bool crc = false;
    QVERIFY(archive->read(archive->members()[0], bytes, &error, &crc));
    QCOMPARE(bytes, system);
    QVERIFY(crc);

    writeBytes(path("game/fsgame.ltx"), "$game_data$ = true| true| $fs_root$| gamedata\\\r\n$arch_dir$ = false| false| $fs_root$\r\n");
    const auto fs = GameFileSystem::open(path("game"));
    QVERIFY(fs);
    QCOMPARE(fs->findFile(expectedPrefix + "CONFIG/Weapons/W_AK74.ltx"), expectedPrefix + "config/weapons/w_ak74.ltx");
    QVERIFY(fs->isFolder("gamedata/config/weapons"));
    QCOMPARE(fs->origin("gamedata/config/system.ltx"), QString("gamedata.db0"));
}

// A table that had to be unpacked is kept under the name of its stored
// bytes and read from there next time: the same members, the same key; a
// kept table that does not read, or an archive whose table changed, is
// unpacked again; no folder, nothing kept.
void TestGameFs::tableCache()
{
    QTemporaryDir cache;
    Archive::setTableCache(cache.filePath("tables"));
    const auto kept = [&] { return QDir(cache.filePath("tables")).entryList(QDir::Files); };
    const auto names = [](const Archive &a) {
        QStringList list;
        for (const Archive::Member &m : a.members())
            list << QStringLiteral("%1 %2 %3 %4").arg(m.name).arg(m.offset).arg(m.size).arg(m.crc);
        return list;
    };
    PackOptions options;
    options.header = false;
    options.key = TableKey::Russian;
    writeBytes(path("game/gamedata.db0"), packArchive({{"config/system.ltx", configText(20), true},
                                                       {"textures/a.dds", "DDS", false},
                                                       {"config/misc/trade.ltx", "[trader]", false}}, options));
    QString error;
    const auto first = Archive::open(path("game/gamedata.db0"), &error, Archive::Keep::Configuration);
    QVERIFY2(first, qPrintable(error));
    QCOMPARE(kept().size(), 1);
    const auto again = Archive::open(path("game/gamedata.db0"), &error, Archive::Keep::Configuration);
    QVERIFY(again);
    QCOMPARE(names(*again), names(*first));
    QCOMPARE(names(*again).size(), 2);
    QCOMPARE(again->tableKey(), QString("Russian"));
    QByteArray bytes;
    QVERIFY(again->read(again->members()[0], bytes, &error));
    QCOMPARE(bytes, configText(20));
    // Each choice of members is kept apart.
    QCOMPARE(Archive::open(path("game/gamedata.db0"), &error)->members().size(), 3);
    QCOMPARE(kept().size(), 2);

    // A kept table cut short: unpacked again, and kept whole again.
    const QString file = cache.filePath("tables/") + kept().first();
    QFile cut(file);
    QVERIFY(cut.open(QIODevice::ReadWrite));
    QVERIFY(cut.resize(cut.size() / 2));
    cut.close();
    for (int i = 0; i < 2; ++i) {
        const auto a = Archive::open(path("game/gamedata.db0"), &error, Archive::Keep::Configuration);
        const auto b = Archive::open(path("game/gamedata.db0"), &error);
        QVERIFY(a && b);
        QCOMPARE(names(*a), names(*first));
        QCOMPARE(b->members().size(), 3);
    }

    // Another table, another name: the old one is not taken for it.
    writeBytes(path("game/gamedata.db0"), packArchive({{"config/system.ltx", configText(30), true}}, options));
    const auto changed = Archive::open(path("game/gamedata.db0"), &error, Archive::Keep::Configuration);
    QVERIFY(changed);
    QCOMPARE(changed->members().size(), 1);
    QVERIFY(changed->read(changed->members()[0], bytes, &error));
    QCOMPARE(bytes, configText(30));
    QCOMPARE(kept().size(), 3);

    Archive::setTableCache({});
    QVERIFY(Archive::open(path("game/gamedata.db0"), &error, Archive::Keep::All));
    QCOMPARE(kept().size(), 3);
    Archive::setTableCache(m_cache.path());
}

void TestGameFs::badArchives_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("opens");
    const QByteArray good = packArchive({{"configs/system.ltx", configText(100), true}, {"configs/a.ltx", "[a]\r\n", false}});
    QTest::newRow("truncated") << good.left(good.size() / 2) << false;
    QTest::newRow("random bytes") << randomBytes(4096, 11) << false;
    QTest::newRow("empty") << QByteArray() << false;
    // The data chunk's size made larger than the file.
    QByteArray header = good;
    const qsizetype headerSize = 8 + qsizetype(quint8(good[4]) | quint8(good[5]) << 8);
    header[headerSize + 4] = char(0xff);
    header[headerSize + 5] = char(0xff);
    header[headerSize + 6] = char(0xff);
    QTest::newRow("a chunk past the end") << header << false;
    QByteArray table = good;
    for (qsizetype i = table.size() - 20; i < table.size(); ++i)
        table[i] = char(table[i] ^ 0x5a);
    QTest::newRow("a table that does not decompress") << table << false;
    // An entry whose bytes lie past the end: the table of a longer archive.
    const QByteArray longer = packArchive({{"configs/system.ltx", randomBytes(9000, 5), false}});
    QByteArray cut = longer.left(headerSize);
    putChunk(cut, 0, {}); // the member's bytes taken out, its table kept
    QTest::newRow("an entry outside the file") << cut + longer.mid(headerSize + 8 + 9000) << false;
    // An LZO member whose stream unpacks longer than the table says: the
    // archive opens, the member does not read.
    const QByteArray text = configText(100);
    const QByteArray member = packArchive({{"configs/system.ltx", text.left(text.size() - 10), true, lzo1xEncode(text)}});
    QTest::newRow("an LZO stream that overruns") << member << true;
}

// A bad archive is refused with a reason naming the trouble, or opens and
// refuses the member; never a crash, a hang or a huge allocation.
void TestGameFs::badArchives()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, opens);
    writeBytes(path("game/db/bad.db"), bytes);
    QString error;
    const auto archive = Archive::open(path("game/db/bad.db"), &error);
    QCOMPARE(bool(archive), opens);
    if (!archive) {
        QVERIFY(!error.isEmpty());
    } else {
        QByteArray out;
        QVERIFY(!archive->read(archive->members()[0], out, &error));
        QVERIFY(error.contains("system.ltx"));
    }
    // The tree reads from the other sources; the archive is named.
    writeBytes(path("game/fsgame.ltx"), "$arch_dir$ = false| false| $fs_root$| db\\\r\n$game_data$ = true| true| $fs_root$| gamedata\\\r\n");
    writeBytes(path("game/gamedata/configs/system.ltx"), "[loose]\r\n");
    const auto fs = GameFileSystem::open(path("game"));
    QVERIFY(fs);
    const QList<VirtualFileProblem> problems = fs->problems(true);
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems[0].origin, QString("db/bad.db"));
    QVERIFY(problems[0].error);
    QCOMPARE(fs->filesBelow("gamedata/configs").last().path, QString("gamedata/configs/system.ltx"));
    QCOMPARE(fs->origin("gamedata/configs/system.ltx"), QString("gamedata"));
}

// Later fsgame.ltx lines beat earlier ones, a later archive name beats an
// earlier one, loose files beat every archive, and every lookup of the
// game's paths sees the result.
void TestGameFs::fsgameOrder()
{
    writeBytes(path("game/fsgame.ltx"),
               "; Anomaly's order\r\n"
               "$arch_dir_configs$ = false| false| $fs_root$| db\\configs\\\r\n"
               "$arch_dir_mods$ = false| false| $fs_root$| db\\mods\\\r\n"
               "$game_data$ = true| true| $fs_root$| gamedata\\\r\n"
               "$game_config$ = true| false| $game_data$| configs\\\r\n");
    writeBytes(path("game/db/configs/configs.db"),
               packArchive({{"configs/system.ltx", "#include \"items\\*.ltx\"\r\n", true},
                            {"configs/items/a.ltx", "[a]\r\ncost = 1\r\n", true},
                            {"configs/items/b.ltx", "[b]\r\ncost = 1\r\n", false},
                            {"configs/items/c.ltx", "[c]\r\ncost = 1\r\n", false}}));
    writeBytes(path("game/db/mods/mod_b.db"), packArchive({{"configs/items/b.ltx", "[b]\r\ncost = 2\r\n", true}}));
    writeBytes(path("game/db/mods/mod_a.db"), packArchive({{"configs/items/B.ltx", "[b]\r\ncost = 3\r\n", true}}));
    writeBytes(path("game/gamedata/configs/items/c.ltx"), "[c]\r\ncost = 4\r\n");

    const auto fs = mountGameFolder(path("game"));
    QVERIFY(fs);
    QStringList listed;
    for (const GameFileSystem::File &file : fs->filesBelow("gamedata/configs"))
        listed << file.path + " " + fs->sources()[file.source].origin;
    QCOMPARE(listed, (QStringList{"gamedata/configs/items/a.ltx db/configs/configs.db",
                                  "gamedata/configs/items/b.ltx db/mods/mod_b.db",
                                  "gamedata/configs/items/c.ltx gamedata",
                                  "gamedata/configs/system.ltx db/configs/configs.db"}));

    const QString system = path("game/gamedata/configs/system.ltx");
    QVERIFY(gameFileExists(system));
    QCOMPARE(gameFileOrigin(system), QString("db/configs/configs.db"));
    QCOMPARE(gameFileOrigin(path("game/gamedata/configs/items/c.ltx")), QString());
    QCOMPARE(gameFilesIn(path("game/gamedata/configs/items")), (QStringList{"a.ltx", "b.ltx", "c.ltx"}));
    const GameTree tree = GameTree::load(system);
    QVERIFY(tree.ok());
    QCOMPARE(tree.value("a", "cost").value, QString("1"));
    QCOMPARE(tree.value("b", "cost").value, QString("2")); // mod_b.db comes after mod_a.db
    QCOMPARE(tree.value("c", "cost").value, QString("4")); // the loose file
    // No file of the archives is written by reading them.
    QCOMPARE(QDir(path("game/gamedata/configs")).entryList(QDir::Files), QStringList());

    mountVirtualFiles(path("game"), nullptr);
    QVERIFY(!gameFileExists(system));
}

// fsgame.ltx as the engine reads it: aliases resolved through the lines
// before, fields trimmed, comments and short lines skipped.
void TestGameFs::fsgameLines()
{
    const QList<FsGameLine> lines = parseFsGame("$app_data_root$ = false | false | $fs_root$| appdata\\\r\n"
                                                "; $commented$ = true|true|$fs_root$\r\n"
                                                "$BUILD_COPY$ = true|true|$fs_root$|copy\\\r\n"
                                                "$short$ = true|true\r\n"
                                                "$game_data$ = yes| true| $fs_root$| gamedata\\\r\n"
                                                "$game_config$ = On| false| $game_data$| configs\\\r\n",
                                                "/g");
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].folder, QString("/g/appdata"));
    QVERIFY(!lines[0].recurse);
    QCOMPARE(lines[1].alias, QString("$game_data$"));
    QVERIFY(lines[1].recurse);
    QCOMPARE(lines[2].folder, QString("/g/gamedata/configs"));
    QVERIFY(!lines[2].recurse); // "On" is no "on"
}

// The first game's real tree packed into one archive beside fsgame.ltx,
// two loose files overriding members, reads as the unpacked tree with them.
void TestGameFs::realTreePacked()
{
    const QString real = QStringLiteral(KVELAR_REALDATA "/soc");
    if (!QFile::exists(real + "/gamedata/config/system.ltx"))
        QSKIP("the real game tree is not here");
    installedGame(real, path("packed"));
    const QByteArray ak = readBytes(real + "/gamedata/config/weapons/w_ak74.ltx").replace("cost", "cost = 1234\r\n;");
    writeBytes(path("packed/gamedata/config/weapons/w_ak74.ltx"), ak);
    copyTree(real, path("unpacked"));
    writeBytes(path("unpacked/gamedata/config/weapons/w_ak74.ltx"), ak);
    const QByteArray trade = readBytes(real + "/gamedata/config/misc/trade_trader.ltx") + "\r\n[kvelar_added]\r\n";
    writeBytes(path("packed/gamedata/config/misc/trade_trader.ltx"), trade);
    writeBytes(path("unpacked/gamedata/config/misc/trade_trader.ltx"), trade);

    QVERIFY(mountGameFolder(path("packed")));
    QVERIFY(!mountGameFolder(path("unpacked")));
    const GameTree packed = GameTree::load(path("packed/gamedata/config/system.ltx"));
    const GameTree unpacked = GameTree::load(path("unpacked/gamedata/config/system.ltx"));
    QVERIFY(packed.ok());
    QCOMPARE(packed.files().size(), unpacked.files().size());
    QVERIFY(packed.sectionCount() > 1000);
    QCOMPARE(treeDump(packed), treeDump(unpacked));
    QCOMPARE(packed.value("wpn_ak74", "cost").value, QString("1234"));
    QCOMPARE(GameTree::load(path("packed/gamedata/config/misc/trade_trader.ltx")).section("kvelar_added") != nullptr, true);
    mountVirtualFiles(path("packed"), nullptr);
}

void TestGameFs::qtIniValues_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("value");
    QTest::newRow("byte array path") << "@ByteArray(C:\\\\Games\\\\Anomaly)" << "C:\\Games\\Anomaly";
    QTest::newRow("UTF-8 bytes") << "@ByteArray(\\xd0\\x98\\xd0\\xb3\\xd1\\x80\\xd0\\xb0)" << QStringLiteral("Игра");
    QTest::newRow("a quote") << "@ByteArray(a\\\"b)" << "a\"b";
    QTest::newRow("plain") << "Default" << "Default";
    QTest::newRow("quoted with blanks") << "\"My Profile\"" << "My Profile";
    QTest::newRow("plain with a UTF-16 escape") << "\\x418\\x433\\x440\\x430" << QStringLiteral("Игра");
}

void TestGameFs::qtIniValues()
{
    QFETCH(QString, written);
    QFETCH(QString, value);
    QCOMPARE(qtIniValue(written), value);
}

// The instance's layers: the game, the profile's enabled mods from the
// lowest priority up, overwrite/; disabled mods, separators and unmanaged
// entries give nothing; a mod without a folder is a warning.
void TestGameFs::mo2Instance()
{
    const Mo2Fixture f = writeMo2Fixture(path("instance"), path("game"));
    QVERIFY(isMo2Instance(f.instance));
    const Mo2Instance instance = readMo2Instance(f.instance);
    QVERIFY2(instance.error.isEmpty(), qPrintable(instance.error));
    QCOMPARE(instance.profile, QStringLiteral("Мой профиль 1"));
    QStringList origins;
    for (const Mo2Layer &layer : instance.layers)
        origins << layer.origin;
    QCOMPARE(origins, (QStringList{"", "mods/Archive Mod", "mods/Weapon Pack", "mods/Economy", "mods/my_fix", "overwrite"}));
    QCOMPARE(instance.warnings.size(), 1);
    QVERIFY(instance.warnings[0].contains("Missing Mod"));
    QVERIFY(readMo2Instance(f.instance, "No Such Profile").error.contains("No Such Profile"));
}

// The game as the instance lays it out: the highest mod gives each whole
// file, a mod's archive joins the game's db/mods/, overwrite/ wins over all,
// DLTX names decide the keys; every origin a mod.
void TestGameFs::mo2Tree()
{
    const Mo2Fixture f = writeMo2Fixture(path("instance"), path("game"));
    const auto fs = mountGameFolder(f.instance);
    QVERIFY(fs && fs->isMo2());
    const QString config = f.instance + "/gamedata/configs/";
    const GameTree tree = GameTree::load(config + "system.ltx");
    QVERIFY(tree.ok());
    QCOMPARE(tree.value("a", "cost").value, QString("5"));
    QCOMPARE(gameFileOrigin(tree.files().value(tree.value("a", "cost").file)), QString("mods/Economy"));
    QCOMPARE(tree.value("a", "slot").value, QString("2"));
    QCOMPARE(gameFileOrigin(tree.files().value(tree.value("a", "slot").file)), QString("mods/Weapon Pack"));
    QCOMPARE(tree.value("b", "cost").value, QString("4"));
    QCOMPARE(gameFileOrigin(config + "items/b.ltx"), QString("overwrite"));
    QCOMPARE(tree.value("c", "cost").value, QString("3"));
    QCOMPARE(gameFileOrigin(config + "items/c.ltx"), QString("mods/Archive Mod/db/mods/am.db"));
    QCOMPARE(gameFileOrigin(config + "system.ltx"), QString("db/configs/configs.db"));
    QStringList losers;
    for (const GameFileSystem::File &file : fs->losersOf("gamedata/configs/items/a.ltx"))
        losers << fs->originOf(file);
    QCOMPARE(losers, QStringList{"db/configs/configs.db"});
    QCOMPARE(fs->writeFolder("my_fix"), f.instance + "/mods/my_fix");
    QCOMPARE(fs->writeFolder("not_listed"), f.instance + "/overwrite");
    // Nothing is written into the instance by reading it.
    QVERIFY(!QFileInfo::exists(f.instance + "/gamedata"));
    mountVirtualFiles(f.instance, nullptr);
}

void TestGameFs::winePaths_data()
{
    QTest::addColumn<QString>("gamePath"); // as ModOrganizer.ini writes it; <game>: the Linux path
    QTest::addColumn<QString>("error");    // in the message; empty: reads
    QTest::newRow("a Linux path") << "<game>" << "";
    QTest::newRow("drive C:") << "C:\\Games\\Anomaly" << "";
    QTest::newRow("drive C:, letter case as Windows has it") << "c:\\GAMES\\anomaly" << "";
    QTest::newRow("drive Z: to the host's root") << "Z:<game>" << "";
    QTest::newRow("a drive without a link") << "D:\\Games\\Anomaly" << "D:";
}

// An instance inside a Wine prefix names its game with a drive letter: on
// Linux the prefix's dosdevices links say where that is.
void TestGameFs::winePaths()
{
    QFETCH(QString, gamePath);
    QFETCH(QString, error);
#ifdef Q_OS_WIN
    QSKIP("drive letters are Windows' own");
#endif
    const QString prefix = path("prefix");
    const QString game = prefix + "/drive_c/Games/Anomaly";
    QDir().mkpath(prefix + "/dosdevices");
    QVERIFY(QFile::link("../drive_c", prefix + "/dosdevices/c:"));
    QVERIFY(QFile::link("/", prefix + "/dosdevices/z:"));
    gamePath.replace("Z:<game>", "Z:" + QString(game).replace('/', '\\'));
    gamePath.replace("<game>", game);
    const Mo2Fixture f = writeMo2Fixture(prefix + "/drive_c/GAMMA", game, gamePath);
    const Mo2Instance instance = readMo2Instance(f.instance);
    if (!error.isEmpty()) {
        QVERIFY2(instance.error.contains(error) && instance.error.contains(gamePath), qPrintable(instance.error));
        return;
    }
    QVERIFY2(instance.error.isEmpty(), qPrintable(instance.error));
    QCOMPARE(QFileInfo(instance.gameFolder).canonicalFilePath(), QFileInfo(game).canonicalFilePath());
    QCOMPARE(instance.layers.size(), 6);
}

QTEST_GUILESS_MAIN(TestGameFs)
#include "test_gamefs.moc"
