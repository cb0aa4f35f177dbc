// The analysis: line rules, the include walk and the item catalogue.
#include "analysis/AnalysisReport.h"
#include "cli/Commands.h"
#include "analysis/ConfigScan.h"
#include "core/FixedTexts.h"
#include "core/LineReader.h"
#include "tests/TestFiles.h"
#include "analysis/LineRules.h"
#include "analysis/ModAnalysis.h"
#include "tests/ScriptedPlatform.h"
#include "app/TForm1.h"
#include "app/AnalysisPage.h"
#include "core/TextCodec.h"
#include "core/WorkingState.h"
#include "ui_TForm1.h"

#include <QtTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace Kvelar;

namespace {

// An analysis whose files named "locked*" exist but cannot be opened.
struct LockingAnalysis : ModAnalysis
{
    using ModAnalysis::ModAnalysis;
    // Returning false before the base call leaves bytes and identity untouched. Only the opening
    // is intercepted, so the walk can still find the file on disk and list it. That is how a test
    // tells an unreadable file from a missing one.
    bool openForReading(const QString &path, QByteArray &bytes, QString &identity) override
    {
        // Tests the file name alone, case-sensitively: "locked_b.ltx" is refused, while
        // "Locked.ltx" or a file inside a folder named "locked" would open normally.
        if (QFileInfo(path).fileName().startsWith("locked"))
            return false;
        return ModAnalysis::openForReading(path, bytes, identity);
    }
};

using Tree = QList<QPair<QString, QByteArray>>;

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot named like another
// plus "_data" supplies the rows for it. Helpers therefore stay under the plain private section,
// where they are not taken for tests.
class TestAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void includeLines_data();
    void includeLines();
    void includeTableGrows();
    void headerLines_data();
    void headerLines();
    void configFolders();
    void configScan_data();
    void configScan();
    void walkLevels();
    void walkNoIncludes();
    void walkFileTwiceAndLocked();
    void walkCycleEnds();
    void walkToday_data();
    void walkToday();
#ifndef Q_OS_WIN
    // Needs mkfifo and /dev/zero. The declaration and the definition below must stay under the
    // same condition, or one platform fails to link.
    void walkSpecialFiles();
#endif
    void walkCaseAndDecoding();
    void catalogue();
    void modVersionFromLastFile();
    void catalogueGrows();
    void lockedFileStopsCatalogue();
    void startFileMissing();
    void windowAnalysis();
    void windowMatchesCommandLine();
    void realTree();

private:
    QString makeTree(const Tree &files);
    // What an analysis leaves behind: the working state and the recorded view. Each test makes its
    // own, so counters and lists from one tree cannot leak into the next.
    struct Run
    {
        WorkingState state;
        AnalysisReport view;
    };
    // The edition picks the config folder, so the tree must match it: edition 0 reads
    // gamedata/config, editions 1 and 2 read gamedata/configs.
    void analyse(Run &run, const QString &game, int edition = 0);
    // One temporary folder holds the trees of all tests and is deleted together with the test
    // object.
    QTemporaryDir m_dir;
    int m_trees = 0;
};

// Writes a game tree from pairs of relative path and content and returns its root. The root uses
// forward slashes, so tests pass expected paths through toNativeSeparators before comparing them
// with what the analysis reports.
QString TestAnalysis::makeTree(const Tree &files)
{
    // The counter is raised before use, so the trees are game1, game2 and so on, and no test sees
    // files of an earlier one.
    const QString root = m_dir.filePath(QString("game%1").arg(++m_trees));
    for (const auto &[path, bytes] : files) {
        const QString full = root + "/" + path;
        // Opening a file for writing does not create its folders. mkpath makes all missing parents
        // and also succeeds when they already exist.
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile file(full);
        // QVERIFY leaves a function by a plain return, which does not fit a helper that returns a
        // value. Aborting also keeps a half-written tree from showing up later as a puzzling
        // analysis failure.
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write fixture");
        // Written without text mode, so CRLF, lone CR, byte order marks and Ctrl-Z reach the disk
        // exactly as the test spells them. The file is flushed and closed when it goes out of
        // scope at the end of each round.
        file.write(bytes);
    }
    return root;
}

void TestAnalysis::analyse(Run &run, const QString &game, int edition)
{
    run.state.GamePath = game;
    LockingAnalysis(run.state, run.view).run(edition);
}

// The including folder is "F" in each row, so a stored path is "F/" plus the name taken from the
// line. The raw strings end at the delimiter )" and not at a quote inside them: the row "quote
// ends the line" holds a directive followed by a single quote.
void TestAnalysis::includeLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("path"); // empty: ignored

    // The backslash of the include and the slash after the folder both end up as native
    // separators; the expected value is converted the same way in the test.
    QTest::newRow("plain") << R"(#include "sub\file.ltx")" << "F/sub/file.ltx";
    QTest::newRow("tab separator") << "#include\t\"sub\\file.ltx\"" << "F/sub/file.ltx";
    QTest::newRow("commented out") << R"(;#include "a.ltx")" << "";
    QTest::newRow("comment after") << R"(#include "a.ltx" ; note)" << "F/a.ltx";
    QTest::newRow("blanks and spaces in quotes") << R"(#include   "  a.ltx")" << "F/a.ltx";
    // Blanks are treated by position: those after the opening quote go, those before the closing
    // quote belong to the name. Without quotes, as in the "no quote" row, trailing blanks go too.
    QTest::newRow("spaces before closing quote kept") << R"(#include "a.ltx  ")" << "F/a.ltx  ";
    QTest::newRow("no closing quote") << R"(#include "a.ltx)" << "F/a.ltx";
    // A directive without a name is still stored, as the bare folder "F/". Ignored is reserved for
    // lines that have no live directive.
    QTest::newRow("quote ends the line") << R"(#include ")" << "F/";
    QTest::newRow("empty quotes") << R"(#include "")" << "F/";
    QTest::newRow("text behind ignored") << R"(#include "a.ltx"b.ltx")" << "F/a.ltx";
    QTest::newRow("indented") << R"(  #include "a.ltx")" << "F/a.ltx";
    QTest::newRow("glued to quote") << R"(#include"a.ltx")" << "F/a.ltx";
    QTest::newRow("no quote") << "#include  a.ltx  " << "F/a.ltx";
    QTest::newRow("bare directive") << "#include" << "F/";
    QTest::newRow("case matters") << R"(#INCLUDE "a.ltx")" << "";
    QTest::newRow("comment later in line") << R"(x = 1 ; #include "a.ltx")" << "";
    QTest::newRow("no directive") << "[section]" << "";
}

// An empty expected path stands for Ignored. That is unambiguous because a stored path holds at
// least "F/".
void TestAnalysis::includeLines()
{
    QFETCH(QString, line);
    QFETCH(QString, path);
    WorkingState state;
    state.CurrentLine = line;
    const IncludeResult result = CollectInclude(state.CurrentLine, Texts::Include, 1, "F", state);
    QCOMPARE(result, path.isEmpty() ? IncludeResult::Ignored : IncludeResult::Stored);
    QCOMPARE(state.IncludeCount, path.isEmpty() ? 0 : 1);
    // Stored includes start at index 1. An ignored line may leave the list without that entry, so
    // the size is checked before indexing.
    QCOMPARE(state.FileList.size() > 1 ? state.FileList[1] : QString(), QDir::toNativeSeparators(path));
    QCOMPARE(state.CurrentLine, line); // the caller's line is kept
}

// Stores 600 includes in a row to show that the list grows as needed, then checks where the next
// level begins.
void TestAnalysis::includeTableGrows()
{
    WorkingState state;
    for (int i = 1; i <= 600; ++i)
        QCOMPARE(CollectInclude(QString(R"(#include "%1.ltx")").arg(i), Texts::Include, 1, "F", state),
                 IncludeResult::Stored);
    QCOMPARE(state.FileList[600], QDir::toNativeSeparators("F/600.ltx"));
    // Sets the counters as they stand when a new level starts: 600 files listed and no includes
    // collected yet. The next include must land behind the listed ones, at 600 + 1 = 601, and not
    // overwrite entry 1.
    state.FileCount = 600;
    state.IncludeCount = 0;
    QCOMPARE(CollectInclude(R"(#include "next.ltx")", Texts::Include, 0, "F", state), IncludeResult::Stored);
    QCOMPARE(state.FileList[601], QDir::toNativeSeparators("F/next.ltx"));
}

// Two columns encode three outcomes: a name with false is an item, true is an excluded header with
// or without a name, and an empty name with false means the line is no header.
void TestAnalysis::headerLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name"); // the header's name; empty and not excluded: no header
    QTest::addColumn<bool>("excluded");

    QTest::newRow("plain") << "[item_x]:af_base" << "item_x" << false;
    QTest::newRow("excluded name") << "[item_x_base]:af_base" << "item_x_base" << true;
    // The exclusion looks at the name in front of the marker only. The "_base" here belongs to the
    // parent, so item_x stays an item, unlike item_x_base in the row above.
    QTest::newRow("parent not tested") << "[item_x]:wpn_y_base" << "item_x" << false;
    QTest::newRow("hud") << "[wpn_x_hud]:wpn_hud" << "wpn_x_hud" << true;
    QTest::newRow("arena") << "[x_arena]:outfit_base" << "x_arena" << true;
    // Only the left side is trimmed: "[ item_x ]" loses its first blank and keeps the one before
    // the bracket. The next row keeps a blank that stands between bracket and marker in the same
    // way.
    QTest::newRow("inner spaces") << "[ item_x ]:af_base" << "item_x " << false;
    QTest::newRow("space before marker") << "[item_x] :af_base" << "item_x " << false;
    QTest::newRow("commented marker skipped") << "[item_x]:wpn_y ; was :stalker_outfit" << "item_x" << false;
    QTest::newRow("case matters") << "[Item_X]:WPN_Y" << "" << false;
    QTest::newRow("commented header") << "; [item_x]:af_base" << "" << false;
    // The marker needs its colon directly before the parent. Here :af_base matches first in the
    // parent list; in the next row wpn_y follows a comma, so nothing matches and the line is no
    // header.
    QTest::newRow("second parent") << "[item_x]:af_base,wpn_y" << "item_x" << false;
    QTest::newRow("parent behind comma") << "[item_x]:identity,wpn_y" << "" << false;
    QTest::newRow("space after colon") << "[item_x]: wpn_y" << "" << false;
    QTest::newRow("no bracket") << "  item_x:wpn_y" << "item_x" << false;
    // Nameless headers count as excluded: no row, but a header all the same.
    QTest::newRow("line starts with marker") << ":wpn_y" << "" << true;
    QTest::newRow("empty brackets") << "[]:wpn_x" << "" << true;
    QTest::newRow("blank in brackets") << "[ ]:af_base" << "" << true;
    QTest::newRow("blanks before marker") << "  :ammo_base" << "" << true;
}

// Applies the parent marks one after another to the same text, as the catalogue does, and checks
// that a line yields at most one header however many marks there are.
void TestAnalysis::headerLines()
{
    QFETCH(QString, line);
    QFETCH(QString, name);
    QFETCH(bool, excluded);
    // The catalogue applies all markers, in order, to one variable.
    QString text = line;
    int headers = 0;
    ItemHeader last = ItemHeader::None;
    for (const QString &mark : ItemParentMarks) {
        const ItemHeader found = ExtractItemName(text, mark);
        if (found != ItemHeader::None) {
            ++headers;
            last = found;
        }
    }
    const bool header = !name.isEmpty() || excluded;
    // More than one hit would mean that a mark matched again in the already extracted name, and
    // the item would be listed twice.
    QCOMPARE(headers, header ? 1 : 0);
    // For a nameless header such as ":wpn_y" the text becomes empty; for a line that is no header
    // it must come back unchanged.
    QCOMPARE(text, header ? name : line);
    if (header)
        QCOMPARE(last, excluded ? ItemHeader::Excluded : ItemHeader::Item);
}

// Expected lines are whole lines including their comments, without line ends. Includes and headers
// count only before a semicolon, while mod_ver counts anywhere in the line.
void TestAnalysis::configScan_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("includes");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<bool>("modVer");

    const QByteArray colons(10000, ':');
    QTest::newRow("LF") << QByteArray("a\n#include x\nb:c\n[h]:wpn_x\n") << QStringList{"#include x"} << QStringList{"[h]:wpn_x"} << false;
    QTest::newRow("CRLF, mod_ver") << QByteArray("a\r\n[x]:af_base\r\nmod_ver\r\n") << QStringList{} << QStringList{"[x]:af_base"} << true;
    QTest::newRow("marker after ;") << QByteArray("x = 1 ; [b]:wpn_base\r\n") << QStringList{} << QStringList{} << false;
    QTest::newRow(": before ;, marker after") << QByteArray("y:z ; :wpn_base\r\n") << QStringList{} << QStringList{} << false;
    QTest::newRow("#include after ;") << QByteArray("k = v ; #include \"a.ltx\"\r\n;#include \"b.ltx\"\r\n") << QStringList{} << QStringList{} << false;
    // This differs from the marker rules: mod_ver inside a comment still sets the flag.
    QTest::newRow("mod_ver only in a comment") << QByteArray("note ; mod_ver here\r\n") << QStringList{} << QStringList{} << true;
    QTest::newRow("10000 colons in a comment") << QByteArray("[many]:af_base ; " + colons + "\r\n") << QStringList{} << QStringList{"[many]:af_base ; " + colons} << false;
    QTest::newRow("10 MB line") << QByteArray("[long]:ammo_base " + QByteArray(10 * 1024 * 1024, 'x') + "\r\nk=1\r\n") << QStringList{}
                                << QStringList{"[long]:ammo_base " + QString(10 * 1024 * 1024, 'x')} << false;
    QTest::newRow("include and header on one line") << QByteArray("#include \"a\" [x]:wpn_y\n") << QStringList{"#include \"a\" [x]:wpn_y"}
                                                    << QStringList{"#include \"a\" [x]:wpn_y"} << false;
    // The reader drops a lone CR, so "#inc", CR, "lude y" reads as "#include y". A search over the
    // raw bytes alone would miss all three needles in this row.
    QTest::newRow("needle split by lone CR") << QByteArray("x\n#inc\rlude y\nmod\r_ver\n[a\rb]:wpn_x\n") << QStringList{"#include y"}
                                             << QStringList{"[ab]:wpn_x"} << true;
    // Ctrl-Z ends the text: the second header and mod_ver stand behind it and must not be found.
    QTest::newRow("after ctrl-z") << QByteArray("[a]:wpn_x\n\x1A[b]:wpn_x\nmod_ver\n") << QStringList{} << QStringList{"[a]:wpn_x"} << false;
    // The literal is split because a hex escape takes every hex digit that follows; without the
    // break the "e" of "er" would become part of the escape.
    QTest::newRow("mod_ver cut by ctrl-z") << QByteArray("mod_v\x1A" "er\n") << QStringList{} << QStringList{} << false;
    QTest::newRow("no final newline") << QByteArray("a\n[k]:wpn_v") << QStringList{} << QStringList{"[k]:wpn_v"} << false;
    QTest::newRow("cp1251") << cp1251("[Цена]:wpn_x ; цена: 5\r\n") << QStringList{} << QStringList{"[Цена]:wpn_x ; цена: 5"} << false;
    // Only the mark at the start of the file is dropped. The same three bytes at the start of line
    // two stay in the text as U+FEFF.
    QTest::newRow("utf-8, U+FEFF inside") << QByteArray("\xEF\xBB\xBF[a]:wpn_x\r\n\xEF\xBB\xBF[b]:af_base\r\n") << QStringList{}
                                          << QStringList{"[a]:wpn_x", QString(QChar(0xFEFF)) + "[b]:af_base"} << false;
    QTest::newRow("utf-16") << QByteArray("\xFF\xFE") + *encodeText("a\r\n[b]:wpn_c ; mod_ver\r\n", Encoding::Utf16LE)
                            << QStringList{} << QStringList{"[b]:wpn_c ; mod_ver"} << true;
    // Lines that cross the 64-byte blocks the byte search works in.
    QByteArray blocks;
    QStringList blockHeaders;
    // Every third line is a header behind i % 70 filler letters, the others are comments of
    // varying length with a colon that must not count. Round 3 gives "kkk[h3]:wpn_x", round 4
    // gives "cccc ; x:y", and round 69 puts 69 letters in front, so its bracket lies more than one
    // block after the line start.
    for (int i = 0; i < 200; ++i) {
        const QByteArray header = QByteArray(i % 70, 'k') + "[h" + QByteArray::number(i) + "]:wpn_x";
        blocks += (i % 3 ? QByteArray(i % 90, 'c') + " ; x:y\n" : header + "\n");
        if (i % 3 == 0)
            blockHeaders << QString::fromLatin1(header);
    }
    QTest::newRow("block edges") << blocks << QStringList{} << blockHeaders << false;
}

// Checks the scan twice: against the expected values of the row, and against a plain line-by-line
// reading of the same bytes. The second check catches a row whose expectation was written wrongly.
void TestAnalysis::configScan()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, includes);
    QFETCH(QStringList, headers);
    QFETCH(bool, modVer);
    // Every vector width the byte search can take finds the same.
    for (ScanVectors vectors : availableScanVectors()) {
        const ConfigScan scan = scanConfigFile(bytes, vectors);
        QCOMPARE(scan.includeLines, includes);
        QCOMPARE(scan.headerLines, headers);
        QCOMPARE(scan.mentionsModVer, modVer);
    }
    // The call without a width uses the default choice, so its result is compared separately
    // below.
    const ConfigScan scan = scanConfigFile(bytes);

    // The same as judging every line the reader reads.
    LineReader reader;
    reader.openBytes(bytes);
    QStringList readIncludes, readHeaders;
    bool readModVer = false;
    while (!reader.atEnd()) {
        const QString line = reader.readLine();
        // Cuts the comment off for includes and parent marks; a line without a semicolon is judged
        // whole.
        const QString code = line.left(line.indexOf(';') < 0 ? line.size() : line.indexOf(';'));
        if (code.contains(Texts::Include))
            readIncludes << line;
        if (std::any_of(ItemParentMarks.begin(), ItemParentMarks.end(), [&](const QString &m) { return code.contains(m); }))
            readHeaders << line;
        // Tests the full line, not the cut one, and keeps the flag once it is set.
        readModVer = readModVer || line.contains(Texts::ModVer);
    }
    QCOMPARE(scan.includeLines, readIncludes);
    QCOMPARE(scan.headerLines, readHeaders);
    QCOMPARE(scan.mentionsModVer, readModVer);
}

// The folders carry backslashes on every platform, as these constants show. The two marks pin
// positions in the list, since the marks are tried in list order.
void TestAnalysis::configFolders()
{
    QCOMPARE(ModAnalysis::ConfigFolder(0), QString("\\gamedata\\config\\"));
    QCOMPARE(ModAnalysis::ConfigFolder(1), QString("\\gamedata\\configs\\"));
    QCOMPARE(ModAnalysis::ConfigFolder(2), QString("\\gamedata\\configs\\"));
    QCOMPARE(ItemParentMarks[4], QString(":wpn_"));
    QCOMPARE(ItemParentMarks[19], QString(":ammo_16x70_"));
}

// The walk goes level by level: the includes of system.ltx come first, then those of a.ltx, so
// a1.ltx follows c.ltx although a.ltx names it earlier.
void TestAnalysis::walkLevels()
{
    // system includes a, b and c; b is missing; a includes a1.
    const QString game = makeTree({
        {"gamedata/config/system.ltx", "#include \"a.ltx\"\r\n#include \"b.ltx\"\r\n#include \"c.ltx\"\r\n"},
        {"gamedata/config/a.ltx", "#include \"a1.ltx\"\r\n"},
        {"gamedata/config/c.ltx", "; nothing\r\n"},
        {"gamedata/config/a1.ltx", ""},
    });
    Run run;
    analyse(run, game);
    const QString cfg = QDir::toNativeSeparators(game + "/gamedata/config/");
    // A missing file keeps its slot in FileList, marked with "$", so the numbering of the files
    // after it does not shift.
    QCOMPARE((QStringList{run.state.FileList[1], run.state.FileList[2], run.state.FileList[3], run.state.FileList[4]}),
             (QStringList{cfg + "a.ltx", "$", cfg + "c.ltx", cfg + "a1.ltx"}));
    QCOMPARE(run.view.missing, QStringList{cfg + "b.ltx"});
    // The processed label counts listed includes, the missing one too: a, b, c and a1 make 4.
    QCOMPARE(run.view.processedLabel, QString("4"));
    QCOMPARE(run.view.missingLabel, QString("1"));
    // MissingCount holds the number of files found: 4 listed less 1 missing gives 3. FoundFiles
    // has one entry more, because its index 0 stays empty.
    QCOMPARE(run.state.MissingCount, 3);
    QCOMPARE(run.state.FoundFiles, (std::vector<QString>{"", cfg + "a.ltx", cfg + "c.ltx", cfg + "a1.ltx"}));
    QCOMPARE(run.view.processed, (QStringList{cfg + "a.ltx", cfg + "c.ltx", cfg + "a1.ltx"}));
    QVERIFY(run.view.errors.isEmpty());
}

// A root without includes ends the run early. The stale entry and the "-" set beforehand show what
// is reset and what is left alone: the found list shrinks to its empty first entry, the status
// keeps its text.
void TestAnalysis::walkNoIncludes()
{
    const QString game = makeTree({{"gamedata/configs/system.ltx", "[sect]\r\nk = v\r\n"}});
    Run run;
    run.state.FoundFiles.push_back("stale");
    run.view.status = "-";
    analyse(run, game, 2);
    QCOMPARE(run.view.processedLabel, QString("0")); // never written
    QCOMPARE(run.view.missingLabel, QString("0"));
    QCOMPARE(run.state.FoundFiles.size(), size_t(1));
    QVERIFY(run.view.processed.isEmpty());
    QCOMPARE(run.view.busy, QString("Ждите...")); // the catalogue pass wrote nothing
    QCOMPARE(run.view.status, QString("-"));
}

// The list becomes w, locked, x and, through x, w again: 4 found files, and w is at index 4 as
// well as at 1.
void TestAnalysis::walkFileTwiceAndLocked()
{
    const QString game = makeTree({
        {"gamedata/config/system.ltx", "#include \"w.ltx\"\n#include \"locked.ltx\"\n#include \"x.ltx\"\n"},
        {"gamedata/config/x.ltx", "#include \"w.ltx\"\n"},
        {"gamedata/config/w.ltx", "[wpn_a]:wpn_base\n"},
        {"gamedata/config/locked.ltx", "#include \"never.ltx\"\n"},
    });
    Run run;
    analyse(run, game);
    const QString cfg = QDir::toNativeSeparators(game + "/gamedata/config/");
    // It also proves that the locked file's includes were not followed: never.ltx does not exist
    // and would otherwise be listed here.
    QVERIFY(run.view.missing.isEmpty()); // the locked file is not missing
    QCOMPARE(run.state.MissingCount, 4);
    QCOMPARE(run.state.FoundFiles[2], cfg + "locked.ltx");
    QCOMPARE(run.state.FoundFiles[4], cfg + "w.ltx");
    // ...and the catalogue pass stops at it.
    QCOMPARE(run.view.errors, QStringList{"Ошибка открытия файла " + cfg + "locked.ltx"});
    // A file is listed before it is opened, so the locked one still appears. The pass ends there,
    // so x and the second w are not listed and wpn_a is found once.
    QCOMPARE(run.view.processed, (QStringList{cfg + "w.ltx", cfg + "locked.ltx"}));
    QCOMPARE(run.view.items, QStringList{"wpn_a"});
}

// Level one is a and self; level two is b from a, then self and system from self; level three is A
// from b. The repeated self, system and A add no further includes, so the walk ends with 6
// entries.
void TestAnalysis::walkCycleEnds()
{
    // A file named again is listed again, but its includes are walked once.
    const QString game = makeTree({
        {"gamedata/config/system.ltx", "#include \"a.ltx\"\n#include \"self.ltx\"\n"},
        {"gamedata/config/a.ltx", "#include \"b.ltx\"\n[wpn_a]:wpn_base\n"},
        {"gamedata/config/b.ltx", "#include \"A.ltx\"\n"},
        {"gamedata/config/self.ltx", "#include \"self.ltx\"\n#include \"../config/system.ltx\"\n"},
    });
    Run run;
    analyse(run, game);
    const QString cfg = QDir::toNativeSeparators(game + "/gamedata/config/");
    QVERIFY(run.view.errors.isEmpty());
    QVERIFY(run.view.missing.isEmpty());
    // Paths as the includes write them.
    QCOMPARE(run.view.processed, (QStringList{cfg + "a.ltx", cfg + "self.ltx", cfg + "b.ltx", cfg + "self.ltx",
                                               cfg + "../config/system.ltx", cfg + "A.ltx"}));
    QCOMPARE(run.view.processedLabel, QString("6"));
    // A.ltx is a.ltx on a case-insensitive lookup: its items count again.
    QCOMPARE(run.view.items, (QStringList{"wpn_a", "wpn_a"}));
    QCOMPARE(run.view.busy, QString("Готово"));
}

// Each file is given as path, tab and content. Expected lists are relative to the config folder
// and in the order the analysis must report them.
void TestAnalysis::walkToday_data()
{
    QTest::addColumn<QStringList>("files");     // "path\tcontent", below the config folder
    QTest::addColumn<QStringList>("processed"); // below the config folder
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<int>("count");             // "Обработанные файлы" label

    // The mask takes W_A.ltx before w_b.ltx since names are compared in lower case. It leaves out
    // w_c.txt by its ending, x.ltx by its name and sub/w_d.ltx because subfolders are not
    // searched. The files take the mask's place, so last.ltx comes after them.
    QTest::newRow("mask: files of its folder in lower-cased name order")
        << QStringList{"system.ltx\t#include \"weapons\\w_*.ltx\"\n#include \"last.ltx\"", "weapons/w_b.ltx\t",
                       "weapons/W_A.ltx\t", "weapons/w_c.txt\t", "weapons/sub/w_d.ltx\t", "weapons/x.ltx\t", "last.ltx\t"}
        << QStringList{"weapons/W_A.ltx", "weapons/w_b.ltx", "last.ltx"} << QStringList{} << 3;
    // The folder keeps the spelling of the include, "Weapons", while the file name comes from the
    // disk, "w_a.ltx".
    QTest::newRow("mask and folder in another letter case")
        << QStringList{"system.ltx\t#include \"Weapons\\W_*.LTX\"", "weapons/w_a.ltx\t"}
        << QStringList{"Weapons/w_a.ltx"} << QStringList{} << 1;
    // A mask without a match counts as one missing include under its own text, whether the folder
    // has no such file or does not exist, so the label says 2.
    QTest::newRow("mask that fits nothing is missing")
        << QStringList{"system.ltx\t#include \"none_*.ltx\"\n#include \"gone\\*.ltx\""}
        << QStringList{} << QStringList{"none_*.ltx", "gone/*.ltx"} << 2;
    // "*.ltx" in all.ltx gives a and x but not all.ltx itself. "x*.ltx" in x.ltx fits only x.ltx,
    // so it ends up missing. Four files and one missing mask make 5.
    QTest::newRow("the including file is skipped")
        << QStringList{"system.ltx\t#include \"items\\all.ltx\"\n#include \"items\\x.ltx\"", "items/all.ltx\t#include \"*.ltx\"",
                       "items/a.ltx\t", "items/x.ltx\t#include \"x*.ltx\""}
        << QStringList{"items/all.ltx", "items/x.ltx", "items/a.ltx", "items/x.ltx"} << QStringList{"items/x*.ltx"} << 5;
    QTest::newRow("nested masks")
        << QStringList{"system.ltx\t#include \"a\\*.ltx\"", "a/one.ltx\t#include \"b\\*.ltx\"", "a/b/two.ltx\t"}
        << QStringList{"a/one.ltx", "a/b/two.ltx"} << QStringList{} << 2;
    // Only files directly in the config folder whose names begin with "mod_system_" in any letter
    // case are taken, and mod_system_test_x.ltx is left out. They come after base and deep, sorted
    // in lower case, and extra.ltx follows them all.
    QTest::newRow("mod files after the root's tree, their includes after them")
        << QStringList{"system.ltx\t#include \"base.ltx\"", "base.ltx\t#include \"deep.ltx\"", "deep.ltx\t",
                       "mod_system_zz.ltx\t", "MOD_SYSTEM_aa.ltx\t#include \"extra.ltx\"", "extra.ltx\t",
                       "system_test.ltx\t", "mod_system_test_x.ltx\t", "mod_system_other_y.ltx\t",
                       "mods/mod_system_sub.ltx\t", "mod_trade_x.ltx\t"}
        << QStringList{"base.ltx", "deep.ltx", "MOD_SYSTEM_aa.ltx", "mod_system_other_y.ltx", "mod_system_zz.ltx", "extra.ltx"}
        << QStringList{} << 6;
    // The root has no includes here, yet the mod file must still be walked and counted.
    QTest::newRow("mod files without includes in the root")
        << QStringList{"system.ltx\t[x]", "mod_system_a.ltx\t"} << QStringList{"mod_system_a.ltx"} << QStringList{} << 1;
}

void TestAnalysis::walkToday()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, processed);
    QFETCH(QStringList, missing);
    QFETCH(int, count);
    Tree tree;
    // Splits at the first tab only, so a content that contains tabs would survive whole.
    for (const QString &file : files)
        tree.append({"gamedata/configs/" + file.section('\t', 0, 0), file.section('\t', 1).toUtf8()});
    const QString game = makeTree(tree);
    Run run;
    analyse(run, game, 2);
    const QString cfg = game + "/gamedata/configs/";
    const auto native = [&](const QStringList &list) {
        QStringList paths;
        for (const QString &p : list)
            paths << QDir::toNativeSeparators(cfg + p);
        return paths;
    };
    QCOMPARE(run.view.processed, native(processed));
    QCOMPARE(run.view.missing, native(missing));
    QCOMPARE(run.view.processedLabel, QString::number(count));
    QVERIFY(run.view.errors.isEmpty());
}

#ifndef Q_OS_WIN
// The folder dir.ltx comes into being as the parent of inner.ltx. w.ltx stands last to show that
// the walk gets past the three entries that are no regular files.
void TestAnalysis::walkSpecialFiles()
{
    // A FIFO would block the reader for good and /dev/zero never ends: no
    // regular file, so missing.
    const QString game = makeTree({
        {"gamedata/config/system.ltx", "#include \"fifo.ltx\"\n#include \"zero.ltx\"\n#include \"dir.ltx\"\n#include \"w.ltx\"\n"},
        {"gamedata/config/w.ltx", "[wpn_a]:wpn_base\n"},
        {"gamedata/config/dir.ltx/inner.ltx", ""},
    });
    const QString cfg = game + "/gamedata/config/";
    QCOMPARE(::mkfifo(QFile::encodeName(cfg + "fifo.ltx").constData(), 0600), 0);
    QVERIFY(QFile::link("/dev/zero", cfg + "zero.ltx"));
    Run run;
    analyse(run, game);
    QCOMPARE(run.view.missing, (QStringList{cfg + "fifo.ltx", cfg + "zero.ltx", cfg + "dir.ltx"}));
    QCOMPARE(run.view.items, QStringList{"wpn_a"});
    // The ini reader and the line reader open files on their own, so each must refuse such a path
    // too instead of blocking or reading without end.
    QVERIFY(!TIniFile(cfg + "fifo.ltx").SectionExists("x"));
    LineReader reader;
    QVERIFY(!reader.open(cfg + "zero.ltx"));
}
#endif

// Covers a wrongly cased path, three text encodings of the fixtures' lines and the Ctrl-Z end of a
// file in one walk.
void TestAnalysis::walkCaseAndDecoding()
{
    const QByteArray weapons = *encodeText("; Оружие\r\n[wpn_ak]:wpn_base\r\n", Encoding::Cp1251);
    const QString game = makeTree({
        {"gamedata/config/system.ltx", "#include \"Weapons\\W_Main.ltx\"\r\n#include \"utf.ltx\"\x1A#include \"cut.ltx\"\r\n"},
        {"gamedata/config/weapons/w_main.ltx", weapons + "#include \"ammo.ltx\"\r\n"},
        {"gamedata/config/weapons/ammo.ltx", "[ammo_x]:ammo_base\r[ammo_y]:ammo_base\n"},
        {"gamedata/config/utf.ltx", "\xEF\xBB\xBF[\xD0\xB0\xD0\xBA]:wpn_x\r\n"},
    });
    Run run;
    analyse(run, game);
    const QString cfg = QDir::toNativeSeparators(game + "/gamedata/config/");
    // The include of cut.ltx stands behind a Ctrl-Z in system.ltx. No such file exists, so it
    // would be listed here if the reader went on.
    QVERIFY(run.view.missing.isEmpty());
    // Paths as the includes spell them, not as the disk does.
    QCOMPARE(run.view.processed, (QStringList{QDir::toNativeSeparators(cfg + "Weapons/W_Main.ltx"), cfg + "utf.ltx",
                                               QDir::toNativeSeparators(cfg + "Weapons/ammo.ltx")}));
    // The lone CR is dropped, so both ammo headers are one line: one header.
    QCOMPARE(run.view.items, (QStringList{"wpn_ak", "ак", "ammo_x"}));
}

// a.ltx offers item_x and af_y; its hud name is excluded and its two nameless headers give no row.
// b.ltx repeats item_x, which is listed again with b.ltx as its file, and adds wpn_z.
void TestAnalysis::catalogue()
{
    const QString game = makeTree({
        {"gamedata/config/system.ltx", "#include \"a.ltx\"\n#include \"b.ltx\"\n"},
        {"gamedata/config/a.ltx", "[item_x]:af_base\n[wpn_hud_x]:wpn_hud\n[]:wpn_x\n  :ammo_base\n[af_y]:af_base ; art\n"
                                  "![wpn_o]:wpn_base\n \t!![wpn_d]:wpn_base\n"},
        {"gamedata/config/b.ltx", "[item_x]:af_base\n[mod_ver]\ntitle = T\nbuild = B\nfix = F\n@[wpn_z]:wpn_base\n"},
    });
    Run run;
    analyse(run, game);
    const QString cfg = QDir::toNativeSeparators(game + "/gamedata/config/");
    // Overrides ("!", "!!") define nothing; "@[...]" keeps the header rule.
    QCOMPARE(run.view.items, (QStringList{"item_x", "af_y", "item_x", "wpn_z"}));
    QCOMPARE(run.state.ItemCount, 4);
    // The catalogue counts from 0, unlike FileList and FoundFiles. Entries 0 and 2 are the two
    // item_x rows, told apart only by their file.
    QCOMPARE(run.state.ItemCatalogue[0].IFName, cfg + "a.ltx");
    QCOMPARE(run.state.ItemCatalogue[2].IFName, cfg + "b.ltx");
    QVERIFY(!run.state.ItemCatalogue[2].ISelect);
    QCOMPARE(run.view.itemsLabel, QString("4"));
    // The status joins title, build and fix without separators: T, B and F.
    QCOMPARE(run.view.status, QString("TBF"));
    QCOMPARE(run.view.busy, QString("Готово"));
    QCOMPARE(run.state.ModVerFile, cfg + "b.ltx");
}

// The last file that mentions mod_ver wins, even if it does so only in a comment. The version is
// then read from b.ltx, which has no such section, so the title in a.ltx is not shown.
void TestAnalysis::modVersionFromLastFile()
{
    const QString game = makeTree({
        {"gamedata/config/system.ltx", "#include \"a.ltx\"\n#include \"b.ltx\"\n"},
        {"gamedata/config/a.ltx", "[mod_ver]\ntitle = Old\n"},
        {"gamedata/config/b.ltx", "; see mod_ver in a.ltx\n"},
    });
    Run run;
    analyse(run, game);
    QCOMPARE(run.state.ModVerFile, QDir::toNativeSeparators(game + "/gamedata/config/b.ltx"));
    QCOMPARE(run.view.status, QString()); // b has no such section
}

void TestAnalysis::catalogueGrows()
{
    // 700 files of 4 items each: more than the old tables held, no stop.
    Tree files;
    QByteArray system;
    for (int i = 1; i <= 700; ++i) {
        system += QString("#include \"f%1.ltx\"\n").arg(i).toLatin1();
        QByteArray headers;
        for (int k = 0; k < 4; ++k)
            headers += QString("[item_%1_%2]:af_base\n").arg(i).arg(k).toLatin1();
        files.append({QString("gamedata/config/f%1.ltx").arg(i), headers});
    }
    // Added last because its includes are collected in the loop. The order of writing does not
    // matter: the walk follows the lines of system.ltx.
    files.append({"gamedata/config/system.ltx", system});
    Run run;
    analyse(run, makeTree(files));
    QVERIFY(run.view.errors.isEmpty());
    QCOMPARE(run.state.MissingCount, 700);
    // 700 files with 4 items each give 2800 rows, so the last one has index 2799 and is item 3 of
    // file 700.
    QCOMPARE(run.view.items.size(), 2800);
    QCOMPARE(run.view.items.last(), QString("item_700_3"));
    QCOMPARE(run.state.ItemCatalogue[2799].IFName, QDir::toNativeSeparators(run.state.GamePath + "/gamedata/config/f700.ltx"));
    QCOMPARE(run.view.itemsLabel, QString("2800"));
}

// The pass lists a and the locked file, then ends: c.ltx is neither listed nor read, and the item
// found before the stop stays in the view and in the label.
void TestAnalysis::lockedFileStopsCatalogue()
{
    const QString game = makeTree({
        {"gamedata/config/system.ltx", "#include \"a.ltx\"\n#include \"locked_b.ltx\"\n#include \"c.ltx\"\n"},
        {"gamedata/config/a.ltx", "[wpn_a]:wpn_base\n"},
        {"gamedata/config/locked_b.ltx", "[wpn_b]:wpn_base\n"},
        {"gamedata/config/c.ltx", "[wpn_c]:wpn_base\n"},
    });
    Run run;
    analyse(run, game);
    const QString cfg = QDir::toNativeSeparators(game + "/gamedata/config/");
    QCOMPARE(run.view.processed, (QStringList{cfg + "a.ltx", cfg + "locked_b.ltx"}));
    QCOMPARE(run.view.items, QStringList{"wpn_a"});
    QCOMPARE(run.view.itemsLabel, QString("1"));
    QCOMPARE(run.view.busy, QString("Готово")); // from the file before
}

// The tree has only gamedata/configs, but edition 0 looks in gamedata/config, so the start file
// cannot be opened.
void TestAnalysis::startFileMissing()
{
    Run run;
    const QString game = makeTree({{"gamedata/configs/system.ltx", ""}});
    analyse(run, game, 0);
    // The message names the whole path it tried.
    QCOMPARE(run.view.errors, QStringList{"Ошибка открытия файла " + QDir::toNativeSeparators(game + "/gamedata/config/system.ltx")});
    QVERIFY(run.view.processed.isEmpty());
}

// Runs the analysis through the real window, with a scripted platform in place of waits and
// message boxes. The settings file and exeDir must be in place before the form is built.
void TestAnalysis::windowAnalysis()
{
    const QString game = makeTree({
        {"gamedata/configs/system.ltx", "#include \"items.ltx\"\n#include \"gone.ltx\"\n"},
        {"gamedata/configs/items.ltx", "[wpn_pm]:wpn_base\n[mod_ver]\ntitle = Demo \nbuild = 1\n"},
    });
    QTemporaryDir exe;
    QFile settings(exe.filePath("Kvelar.ini"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(("[CoP]\r\nGamePath=" + game + "\r\n").toUtf8());
    settings.close();
    ScriptedPlatform platform;
    platform.exeDir = exe.path();
    TForm1 form(platform);
    Ui::TForm1 &ui = *form.controls();
    ui.RadioGroup1->setItemIndex(2);
    // Leftovers of an earlier analysis; both lists must be empty at the end.
    ui.CheckListBox2->addEntry("old offer");
    ui.ComboBoxEx2->addItem("old section");
    // During the wait the user tries another edition and a second analysis:
    // neither happens, and the analysis ends on the edition it took.
    int editionDuringWait = -1;
    platform.duringWait = [&] {
        editionDuringWait = ui.RadioGroup1->isEnabled() ? -2 : ui.RadioGroup1->itemIndex();
        ui.RadioGroup1->setItemIndex(0);
        form.analysis().BitBtn1Click();
    };
    ui.BitBtn1->click();
    // The button is clicked again further down; the callback must not run during that second
    // analysis.
    platform.duringWait = nullptr;
    // Exactly one wait: the click made from inside the callback did not start an analysis with a
    // wait of its own.
    QCOMPARE(platform.waits, QList<quint16>{1});
    QCOMPARE(editionDuringWait, 2);
    QCOMPARE(ui.RadioGroup1->itemIndex(), 2);
    QVERIFY(ui.RadioGroup1->isEnabled());
    const QString cfg = QDir::toNativeSeparators(game + "/gamedata/configs/");
    QVERIFY(platform.messages.isEmpty());
    QCOMPARE(ui.ListBox1->texts(), QStringList{cfg + "items.ltx"});
    QCOMPARE(ui.ListBox2->texts(), QStringList{cfg + "gone.ltx"});
    QCOMPARE(ui.Label2->text(), QString("2"));
    QCOMPARE(ui.Label4->text(), QString("1"));
    QCOMPARE(ui.CheckListBox1->texts(), QStringList{"wpn_pm"});
    QCOMPARE(ui.Label9->text(), QString("1"));
    QCOMPARE(ui.StatusBar1->simpleText(), QString("Demo1")); // values are trimmed
    QCOMPARE(ui.Label29->text(), QString("Готово"));
    QCOMPARE(ui.CheckListBox2->count(), 0);
    QCOMPARE(ui.ComboBoxEx2->count(), 0);
    QVERIFY(ui.BitBtn1->isEnabled()); // the tree can be read anew
    QVERIFY(ui.Edit7->isEnabled() && ui.UpDown1->isEnabled() && ui.UpDown2->isEnabled());

    // An edition switch enables the button again; a missing start file
    // shows its message and leaves the button enabled.
    ui.RadioGroup1->setItemIndex(0);
    QVERIFY(ui.BitBtn1->isEnabled());
    ui.BitBtn1->click();
    // The settings hold a path for [CoP] only, so after the switch the game path is empty and the
    // message starts at /gamedata.
    QCOMPARE(platform.texts(), QStringList{"Ошибка открытия файла " + QDir::toNativeSeparators("/gamedata/config/system.ltx")});
    QVERIFY(ui.BitBtn1->isEnabled());
}

// Feeds one tree to the window and to the command line and compares every list and label, so the
// two front ends cannot drift apart unnoticed.
void TestAnalysis::windowMatchesCommandLine()
{
    // A small tree of the hard shapes: comments with colons, nested and
    // wrongly cased includes, a missing file, nameless headers, CP1251.
    const QString game = makeTree({
        {"gamedata/configs/system.ltx", "; start: here\r\n#include \"Items\\Weapons.ltx\" ; note: 1\r\n#include \"gone.ltx\"\r\n"},
        {"gamedata/configs/items/weapons.ltx", "#include \"ammo.ltx\"\r\n[wpn_pm]:wpn_base ; pistol: yes\r\ncost = 1500 ; price: old\r\n"
                                               "[]:wpn_x\r\nk = v ; [wpn_no]:wpn_base\r\n"},
        {"gamedata/configs/items/ammo.ltx", cp1251("[патрон]:ammo_base ; калибр: 9\r\n[mod_ver]\r\ntitle = Demo \r\nbuild = 2\r\n")},
        // Today's forms: a weapons folder by mask, a DLTX mod file.
        {"gamedata/configs/items/weapons/w_ak74.ltx", "[wpn_ak74]:wpn_base\r\n"},
        {"gamedata/configs/items/weapons/W_Abakan.ltx", "[wpn_abakan]:wpn_base\r\n![wpn_pm]\r\ncost = 1\r\n"},
        {"gamedata/configs/mod_system_gun.ltx", "#include \"items\\weapons\\w_*.ltx\"\r\n[wpn_new]:wpn_ak74\r\n"},
    });
    QTemporaryDir exe;
    writeBytes(exe.filePath("Kvelar.ini"), ("[CoP]\r\nGamePath=" + game + "\r\n").toUtf8());
    ScriptedPlatform platform;
    platform.exeDir = exe.path();
    TForm1 form(platform);
    Ui::TForm1 &ui = *form.controls();
    ui.RadioGroup1->setItemIndex(2);
    ui.BitBtn1->click();

    QString printed, errors;
    QTextStream out(&printed), err(&errors);
    QCOMPARE(Cli::run({"analyze", "--game", game, "--edition", "cop"}, out, err), 0);
    out.flush();
    const QJsonObject report = QJsonDocument::fromJson(printed.toUtf8()).object();
    // Items are objects with a name, processed and missing files are plain strings; the lambda
    // accepts both forms.
    const auto texts = [&](const char *key) {
        QStringList list;
        for (const QJsonValue &v : report.value(key).toArray())
            list << (v.isObject() ? v.toObject().value("name").toString() : v.toString());
        return list;
    };
    QCOMPARE(ui.ListBox1->texts(), texts("processed"));
    QCOMPARE(ui.ListBox2->texts(), texts("missing"));
    QCOMPARE(ui.CheckListBox1->texts(), texts("items"));
    // Also fixes the result itself, since two equally wrong outputs would match. The order is
    // weapons, ammo, the mod file, then its mask with W_Abakan before w_ak74. The commented
    // header, the empty brackets and the "!" override add no rows.
    QCOMPARE(ui.CheckListBox1->texts(), (QStringList{"wpn_pm", "патрон", "wpn_new", "wpn_abakan", "wpn_ak74"}));
    QCOMPARE(ui.ListBox1->count(), 5);
    QCOMPARE(ui.Label2->text(), report.value("processed_label").toString());
    QCOMPARE(ui.Label4->text(), report.value("missing_label").toString());
    QCOMPARE(ui.Label9->text(), report.value("items_label").toString());
    QCOMPARE(ui.StatusBar1->simpleText(), report.value("status").toString());
    QCOMPARE(ui.StatusBar1->simpleText(), QString("Demo2"));
    QCOMPARE(ui.Label29->text(), report.value("busy").toString());
    // isNull is false for an absent key, so the report must contain "error" with an explicit null.
    QVERIFY(report.value("error").isNull());
}

// Runs against a full game tree if one is present and is skipped otherwise. It checks single known
// entries instead of whole lists.
void TestAnalysis::realTree()
{
    const QString game = QStringLiteral(KVELAR_REALDATA "/soc");
    if (!QFile::exists(game + "/gamedata/config/system.ltx"))
        QSKIP("the real game tree is not here");
    Run run;
    analyse(run, game);
    QVERIFY(run.view.errors.isEmpty());
    QVERIFY(run.view.missing.isEmpty());
    QVERIFY(run.view.processed.contains(QDir::toNativeSeparators(game + "/gamedata/config/creatures/M_flesh.ltx")));
    QVERIFY(run.view.items.contains("wpn_ak74"));
    QVERIFY(run.view.items.contains("af_medusa"));
    // The hud section of the same weapon must be excluded by its name.
    QVERIFY(!run.view.items.contains("wpn_ak74_hud"));
    QCOMPARE(run.view.busy, QString("Готово"));
}

// Creates the application object that the windows in these tests need. As the class is declared in
// a .cpp file, its moc output has to be included after it, here at the end.
QTEST_MAIN(TestAnalysis)
#include "test_analysis.moc"
