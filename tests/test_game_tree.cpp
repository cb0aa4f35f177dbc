// The game-tree model: the tree as the engines load it, what the loader
// meets on the way, and the values the game finally uses.
#include "analysis/GameTree.h"
#include "analysis/StringTables.h"
#include "core/TextCodec.h"
#include "core/Language.h"
#include "tests/TestFiles.h"
#include "tests/ReferenceTree.h"

#include <QtTest>

using namespace Kvelar;

// Small trees of ini and XML files are written to a temporary folder, loaded through GameTree and
// StringTables, and the results compared with hand-written or independently computed ones. Most
// checks are table-driven: a function ending in _data fills rows and Qt Test runs the function of
// the same name once for each row. Expected values carry the file and line they come from, so the
// rows also pin down line counting. The tests share the temporary folder and a counter that gives
// every made tree its own subfolder, so they need no order among themselves. One further test
// compares random trees with a second reader, and another loads a real game tree if it is present.
Q_DECLARE_METATYPE(RulesChoice)

namespace {

// Turns an event into the word that the expected notes begin with. The switch has no default, so a
// compiler that warns about unhandled enumerators points here when one is added; a value outside
// the list gives a null string, and its note would then start with a blank.
QString eventName(LoadEvent event)
{
    switch (event) {
    case LoadEvent::MissingInclude: return "missing-include";
    case LoadEvent::IncludeCycle: return "include-cycle";
    case LoadEvent::WildcardInclude: return "wildcard-include";
    case LoadEvent::BadHeader: return "bad-header";
    case LoadEvent::DuplicateSection: return "duplicate-section";
    case LoadEvent::ParentNotDefined: return "parent-not-defined";
    case LoadEvent::ParentCycle: return "parent-cycle";
    case LoadEvent::LineTooLong: return "line-too-long";
    case LoadEvent::UnclosedQuote: return "unclosed-quote";
    case LoadEvent::ParentsDropped: return "parents-dropped";
    case LoadEvent::Utf8Bom: return "utf8-bom";
    case LoadEvent::KeyBeforeSection: return "key-before-section";
    case LoadEvent::OverrideMissing: return "override-missing";
    }
    return {};
}

// A file of the tree relative to the tree's folder, with '/' on every system.
QString relative(const QString &root, const QString &file)
{
    // Relative to the folder that holds the root, not to the root file: for t1/system.ltx, the
    // file t1/items/a.ltx becomes "items/a.ltx". This keeps the temporary path out of the expected
    // strings.
    return QDir::fromNativeSeparators(QFileInfo(root).absoluteDir().relativeFilePath(file));
}

} // namespace

// The private slots are what Qt Test finds and runs; makeTree is no slot, so it isn't taken for a
// test. A _data slot must keep the exact name of its test plus the suffix, or the test runs
// without its rows.
class TestGameTree : public QObject
{
    Q_OBJECT

private slots:
    void stringTables_data();
    void stringTables();
    void stringTableFiles();
    void notes_data();
    void notes();
    void values_data();
    void values();
    void rulesByTree_data();
    void rulesByTree();
    void loadOrder();
    void largeTree();
    void realTree();
    void quotedValuesByEdition();
    void agreesWithReference_data();
    void agreesWithReference();

private:
    // Writes "path\tcontent" files below a fresh folder; returns system.ltx.
    QString makeTree(const QStringList &files);
    // Removed with all its contents when the test object is destroyed. Subfolders t1, t2, ...,
    // ref-..., st-cop and st-soc live side by side in it.
    QTemporaryDir m_dir;
    // Number of the last tree made. It is raised before use, so the first folder is t1.
    int m_trees = 0;
};

QString TestGameTree::makeTree(const QStringList &files)
{
    // A fresh folder matters beyond tidiness: a mod_system_x.ltx left over from an earlier row
    // would switch the next tree to DLTX rules and change its notes and values.
    const QString root = m_dir.filePath(QString("t%1").arg(++m_trees));
    // "cp1251:" before a name writes the file in the games' own code page.
    for (QString file : files) {
        // The loop takes each entry by copy so that the seven characters of the prefix can be cut
        // off here without touching the row's data.
        const bool cp1251 = file.startsWith("cp1251:");
        if (cp1251)
            file.remove(0, 7);
        // Everything after the first tab is content, so the content itself may hold tabs. The path
        // is the part before that tab.
        const QString text = file.section('\t', 1);
        // A name with '/' lands in a subfolder of the tree. Text marked for the code page must
        // consist of characters that page has, since the encoded result is used directly; other
        // text is written as UTF-8.
        writeBytes(root + "/" + file.section('\t', 0, 0), cp1251 ? *encodeText(text, Encoding::Cp1251) : text.toUtf8());
    }
    return root + "/system.ltx";
}

void TestGameTree::notes_data()
{
    // The columns fix the order and types in which each row below streams its values. Qt Test
    // checks the types only at run time, so a new column has to be added to every row.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<RulesChoice>("rules");
    // The blank after the place is written even if the subject is empty. That is why some expected
    // notes end in a blank and others show two blanks before the detail.
    QTest::addColumn<QStringList>("notes"); // "event file:line subject[ detail]"

    // The constant leaves the choice to the tree. Rows that use it are read by vanilla rules
    // because they hold no mod file, override header or include mask; adding one of these to such
    // a row would change what it tests.
    const auto vanilla = RulesChoice::ByTree;
    QTest::newRow("a clean tree")
        << QStringList{"system.ltx\t#include \"a.ltx\"\n[b]:a\nk = 1 ; x\n", "a.ltx\t[a]\n"} << vanilla << QStringList{};
    // "A.LTX" finds a.ltx, so only the second include is noted. The subject is the path as
    // written, backslash included.
    QTest::newRow("missing include, letter case found")
        << QStringList{"system.ltx\t#include \"A.LTX\"\n#include \"sub\\gone.ltx\"\n", "a.ltx\t[a]"} << vanilla
        << QStringList{"missing-include system.ltx:2 sub\\gone.ltx"};
    QTest::newRow("include cycle")
        << QStringList{"system.ltx\t#include \"a.ltx\"\n", "a.ltx\t#include \"b.ltx\"\n", "b.ltx\t\n#include \"a.ltx\"\n"}
        << vanilla << QStringList{"include-cycle b.ltx:2 a.ltx"};
    // Each missing parent gets its own note, in the order of the header's list. Both sections
    // exist further down, which doesn't help: these rules look only at what was defined before the
    // child.
    QTest::newRow("parent defined later (vanilla)")
        << QStringList{"system.ltx\t[child]:base, other\n[base]\n[other]\n"} << vanilla
        << QStringList{"parent-not-defined system.ltx:1 child base", "parent-not-defined system.ltx:1 child other"};
    QTest::newRow("a section open around an include is not yet defined")
        << QStringList{"system.ltx\t[base]\nk = 1\n#include \"inc.ltx\"\nj = 2\n", "inc.ltx\t[child]:base\n"} << vanilla
        << QStringList{"parent-not-defined inc.ltx:1 child base"};
    // [X] and [x] are one section, as section names ignore letter case. The note stands at the
    // second header and ends with the place of the first.
    QTest::newRow("duplicate across files, names both places")
        << QStringList{"system.ltx\t#include \"a.ltx\"\n#include \"b.ltx\"\n", "a.ltx\t[X]\n", "b.ltx\t\n[x]\n"} << vanilla
        << QStringList{"duplicate-section b.ltx:2 x a.ltx:1"};
    // The [a] of inc.ltx is complete when [c] begins, while the outer [a] stays open until [b].
    // The outer one therefore counts as the duplicate although its header was read first, and
    // [c]:a finds its parent in the included one.
    QTest::newRow("a section open around an include enters the table after it")
        << QStringList{"system.ltx\t[a]\nk = 1\n#include \"inc.ltx\"\n[b]:a\n", "inc.ltx\t[a]\n[c]:a\n"} << vanilla
        << QStringList{"duplicate-section system.ltx:1 a inc.ltx:1"};
    // Including a file a second time is no cycle, because the first reading had ended. Its section
    // is simply defined twice, so both places in the note are the same.
    QTest::newRow("the same file twice")
        << QStringList{"system.ltx\t#include \"a.ltx\"\n#include \"a.ltx\"\n", "a.ltx\t[x]\n"} << vanilla
        << QStringList{"duplicate-section a.ltx:1 x a.ltx:1"};
    QTest::newRow("line syntax")
        << QStringList{"system.ltx\tk = 1\n[a\n[b] :c\n[c]\nname = \"open ; still\n"} << vanilla
        << QStringList{"key-before-section system.ltx:1 k", "bad-header system.ltx:2 [a", "parents-dropped system.ltx:3 b",
                       "unclosed-quote system.ltx:5 name"};
    // Pins the limit from both sides: "k = " plus 4091 characters makes 4095 and is noted, "j = "
    // plus 4090 makes 4094 and passes. The subject is empty and the detail is the length, hence
    // the two blanks.
    QTest::newRow("line too long")
        << QStringList{"system.ltx\t[a]\nk = " + QString(4091, 'x') + "\nj = " + QString(4090, 'x') + "\n"} << vanilla
        << QStringList{"line-too-long system.ltx:2  4095"};
    // The mark sticks to the first line, so "[a]" isn't taken for a header but for a key outside
    // any section, and [b] finds no parent. The list is compared in order, which also fixes the
    // parent's note ahead of the two about the mark.
    QTest::newRow("byte order mark hides the first line from vanilla")
        << QStringList{"system.ltx\t#include \"a.ltx\"\n[b]:a\n", "a.ltx\t\xEF\xBB\xBF[a]\n"} << vanilla
        << QStringList{"parent-not-defined system.ltx:2 b a", "utf8-bom a.ltx:1 ", "key-before-section a.ltx:1 [a]"};
    // Read once by DLTX rules where the first line after each mark holds
    // nothing; read again where it does: both as the released engines read.
    QTest::newRow("byte order mark before a comment")
        << QStringList{"system.ltx\t#include \"a.ltx\"\n[b]:a\n", "a.ltx\t\xEF\xBB\xBF; a note\n[a]\nk = \"x\n"} << vanilla
        << QStringList{"utf8-bom a.ltx:1 ", "key-before-section a.ltx:1 ", "unclosed-quote a.ltx:3 k"};
    // In system.ltx the mark spoils only a blank line, so the includes after it work. In a.ltx it
    // hides the include itself: c.ltx is not loaded, and [b]:c in the next file lacks its parent.
    QTest::newRow("byte order marks before a blank line and before an include")
        << QStringList{"system.ltx\t\xEF\xBB\xBF\n#include \"a.ltx\"\n#include \"b.ltx\"\n", "a.ltx\t\xEF\xBB\xBF#include \"c.ltx\"\n",
                       "b.ltx\t[b]:c\n", "c.ltx\t[c]\n"} << vanilla
        << QStringList{"utf8-bom system.ltx:1 ", "key-before-section system.ltx:1 ", "utf8-bom a.ltx:1 ",
                       "key-before-section a.ltx:1 #include \"c.ltx\"", "parent-not-defined b.ltx:1 b c"};
    // The mask is noted as it was written and w_a.ltx stays unread, although it would match.
    QTest::newRow("wildcard under vanilla rules")
        << QStringList{"system.ltx\t#include \"w_*.ltx\"\n", "w_a.ltx\t[a]\n"} << RulesChoice::Vanilla
        << QStringList{"wildcard-include system.ltx:1 w_*.ltx"};
    QTest::newRow("vanilla rules asked for a tree with DLTX features: parents before their child")
        << QStringList{"system.ltx\t#include \"w_*.ltx\"\n[child]:base\n[base]\n", "w_a.ltx\t[a]\n"} << RulesChoice::Vanilla
        << QStringList{"wildcard-include system.ltx:1 w_*.ltx", "parent-not-defined system.ltx:2 child base"};
    // Left to the tree, the mod file would bring in DLTX rules, under which a parent may stand
    // after its child, and this note would vanish. The explicit choice has to win over what lies
    // in the folder.
    QTest::newRow("vanilla rules asked for a tree with mod files")
        << QStringList{"system.ltx\t[child]:base\n[base]\n", "mod_system_x.ltx\t[m]\n"} << RulesChoice::Vanilla
        << QStringList{"parent-not-defined system.ltx:1 child base"};
    // [child] is fine because [base] follows somewhere in the tree. The other cases each give
    // their note: a parent that exists nowhere, both members of a loop at their own headers, and
    // an override of a section that was not defined.
    QTest::newRow("DLTX: parents anywhere, but somewhere; no self inheritance")
        << QStringList{"system.ltx\t[child]:base\n[base]\n[orphan]:nowhere\n[loop]:loop2\n[loop2]:loop\n", "mod_system_x.ltx\t![ghost]\nk = 1\n"}
        << RulesChoice::ByTree
        << QStringList{"parent-not-defined system.ltx:3 orphan nowhere", "parent-cycle system.ltx:4 loop",
                       "parent-cycle system.ltx:5 loop2", "override-missing mod_system_x.ltx:1 ghost"};
    // Without the leading '!' a header in a mod file defines a section, it doesn't override one.
    // Here [a] already exists, so the note names the mod file first and the earlier definition
    // after it.
    QTest::newRow("DLTX: a plain header twice stops the game")
        << QStringList{"system.ltx\t[a]\n", "mod_system_x.ltx\t[a]\n"} << RulesChoice::ByTree
        << QStringList{"duplicate-section mod_system_x.ltx:1 a system.ltx:1"};
    // xray-monolith's CInifile::Load: a mask that matches no file loads nothing.
    QTest::newRow("DLTX: a mask that matches nothing")
        << QStringList{"system.ltx\t#include \"weapons\\w_*.ltx\"\n[a]\n", "mod_system_x.ltx\t![a]\n"} << RulesChoice::ByTree
        << QStringList{};
    // The engine evaluates every section before it deletes any: what
    // inherits from a deleted section keeps its keys, and loads.
    QTest::newRow("DLTX: a deleted parent is no missing parent")
        << QStringList{"system.ltx\t[base]\ncost = 10\n[child]:base\n", "mod_system_x.ltx\t!![base]\n"} << RulesChoice::ByTree
        << QStringList{};
    // A loop with a shortcut: each section of it reported once, at once.
    QTest::newRow("DLTX: looping parents with a shortcut")
        << QStringList{"system.ltx\t[c]:a\n[b]:c\n[a]:b,c\nk = 1\n", "mod_system_x.ltx\t![a]\n"} << RulesChoice::ByTree
        << QStringList{"parent-cycle system.ltx:1 c", "parent-cycle system.ltx:2 b", "parent-cycle system.ltx:3 a"};
    // CoP reads a value whose quote stays open on through the next lines.
    QTest::newRow("a quote that closes on a later line")
        << QStringList{"system.ltx\t[a]\ndescription = \"first line\nsecond; line\"\n[b]\n"} << vanilla << QStringList{};
    // The mask is resolved from the folder of the file that includes it, so "*.ltx" in items/a.ltx
    // matches a.ltx, which is open. The subject is the mask, not the file it led to.
    QTest::newRow("DLTX: a mask naming its own file recurses")
        << QStringList{"system.ltx\t#include \"items\\*.ltx\"\n", "items/a.ltx\t#include \"*.ltx\"\n"} << RulesChoice::ByTree
        << QStringList{"include-cycle items/a.ltx:1 *.ltx"};
}

void TestGameTree::notes()
{
    QFETCH(QStringList, files);
    QFETCH(RulesChoice, rules);
    QFETCH(QStringList, notes);
    const QString root = makeTree(files);
    const GameTree tree = GameTree::load(root, rules);
    // Notes alone don't make a tree fail: nearly every row expects some and still requires ok()
    // here.
    QVERIFY(tree.ok());
    // value() with an index gives an empty string when the index is out of range, so a wrong file
    // number shows up as a differing note and not as a crash.
    const auto rel = [&](int file) { return relative(root, tree.files().value(file)); };
    QStringList seen;
    for (const LoadNote &note : tree.notes()) {
        QString text = eventName(note.event) + " " + rel(note.file) + ":" + QString::number(note.line) + " " + note.subject;
        if (!note.detail.isEmpty())
            text += " " + note.detail;
        // Files are numbered from 0 and the root is number 0, so a second place in the root must
        // count as one. Only a negative number means there is none.
        if (note.otherFile >= 0)
            text += " " + rel(note.otherFile) + ":" + QString::number(note.otherLine);
        seen << text;
    }
    // Compares the whole list, so extra notes, missing ones and a changed order fail alike.
    QCOMPARE(seen, notes);
}

void TestGameTree::values_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    // The mark for "none" is needed because an empty value is a valid find: "empty =" and the bare
    // key below are found with "".
    QTest::addColumn<QString>("value"); // "-": the game has none
    QTest::addColumn<QString>("source"); // [from] file:line

    const QStringList parents{"system.ltx\t[a]\ncost = 1\nslot = 1\n[b]\ncost = 2\n[grand]\nq = 5 ; five\n[parent]:grand\n"
                              "[c]:a, b\n[d]:b, a\n[e]:parent\n[f]:a\ncost = 7\ncost = 8\n"};
    // [f] has no slot, so its parent [a] answers. The source names the section that holds the key,
    // not the one that was asked.
    QTest::newRow("own") << parents << "f" << "slot" << "1" << "[a] system.ltx:3";
    QTest::newRow("repeated key: the later wins") << parents << "F" << "cost" << "8" << "[f] system.ltx:14";
    // [c]:a, b is searched from the end of the list: [b] is asked first and gives 2, so the 1 of
    // [a] is not reached. The next row swaps the parents and gets 1.
    QTest::newRow("last parent first") << parents << "c" << "cost" << "2" << "[b] system.ltx:5";
    QTest::newRow("last parent first, other order") << parents << "d" << "cost" << "1" << "[a] system.ltx:2";
    QTest::newRow("through two parents") << parents << "e" << "q" << "5" << "[grand] system.ltx:7";
    QTest::newRow("absent everywhere") << parents << "e" << "cost" << "-" << "";
    QTest::newRow("no such section") << parents << "zz" << "cost" << "-" << "";
    // Unlike section names, keys are matched by exact letter case.
    QTest::newRow("key names keep their case") << QStringList{"system.ltx\t[a]\nCost = 5\n"} << "a" << "cost" << "-" << "";

    const QStringList forms{"system.ltx\t[a]\ncost = 12 500 ; old\nslot = 2 // pistol\nname = \"a b\" ; c\nsupply = 1, 0.5\n"
                            "empty =\nbare\nurl = \"x;y\"\npath = ui/icon // note\nboth = \"a;b\" ; c\n"};
    // Blanks outside quotes are removed altogether, not just at the ends: "12 500" becomes "12500"
    // and, in a row below, "1, 0.5" becomes "1,0.5". Quotes protect their blanks and remain part
    // of the value.
    QTest::newRow("whitespace in numbers") << forms << "a" << "cost" << "12500" << "[a] system.ltx:2";
    QTest::newRow("// comment") << forms << "a" << "slot" << "2" << "[a] system.ltx:3";
    QTest::newRow("blanks kept in quotes") << forms << "a" << "name" << "\"a b\"" << "[a] system.ltx:4";
    QTest::newRow("list") << forms << "a" << "supply" << "1,0.5" << "[a] system.ltx:5";
    QTest::newRow("empty value") << forms << "a" << "empty" << "" << "[a] system.ltx:6";
    QTest::newRow("line without =") << forms << "a" << "bare" << "" << "[a] system.ltx:7";
    QTest::newRow("; inside quotes") << forms << "a" << "url" << "\"x;y\"" << "[a] system.ltx:8";
    // The released engines look at the first '/' only (xrCore's CInifile::Load).
    QTest::newRow("// after another '/'") << forms << "a" << "path" << "ui/icon//note" << "[a] system.ltx:9";
    // ...and keep the whole line when the first quotes enclose the first ';'.
    QTest::newRow("; in quotes, another after") << forms << "a" << "both" << "\"a;b\";c" << "[a] system.ltx:10";

    // Lines read in one pass: what follows a line's end, and a file's last
    // line without one, must not change how it reads.
    QTest::newRow("last line without a line end")
        << QStringList{"system.ltx\t[a]\nk = \"x y\" ; c"} << "a" << "k" << "\"x y\"" << "[a] system.ltx:2";
    QTest::newRow("a comment on the next line is not this line's")
        << QStringList{"system.ltx\t[a]\nk = v\nzzzzzzz = \"q ; w\" // x\n"} << "a" << "k" << "v" << "[a] system.ltx:2";
    QTest::newRow("lines ended by CR alone")
        << QStringList{"system.ltx\t[a]\r; a note\rk = 1 ; one\rlong_key_name_here = \"2 ; two\"\r"} << "a" << "long_key_name_here"
        << "\"2 ; two\"" << "[a] system.ltx:4";
    QTest::newRow("Windows-1251 value, comment in Russian")
        << QStringList{"cp1251:system.ltx\t[a]\nname = Водка ; напиток: крепкий\n"} << "a" << "name" << "Водка"
        << "[a] system.ltx:2";
    QTest::newRow("Windows-1251 comment after an ASCII value")
        << QStringList{"cp1251:system.ltx\t[a]\ninv_weight          = 2.5   ; вес: килограммы, долго-долго\n"} << "a"
        << "inv_weight" << "2.5" << "[a] system.ltx:2";

    // Mod files are applied in name order, a before b. The cost of [item] goes from 100 to 200 and
    // is then removed, which leaves the 10 of [base], and the list in turn is inherited, extended
    // and cut.
    const QStringList dltx{"system.ltx\t[base]\ncost = 10\nammo = a,b\n[item]:base\ncost = 100\n[gone]\n",
                           "mod_system_a.ltx\t![item]\ncost = 200\n>ammo = c\n",
                           "mod_system_b.ltx\t![item]\n!cost\n<ammo = a\n!![gone]\n@[fresh]:base\nslot = 3\n"};
    QTest::newRow("DLTX: !key lets the parent show through") << dltx << "item" << "cost" << "10" << "[base] system.ltx:2";
    // Starts from the inherited "a,b", gets "a,b,c" from the first mod file and loses "a" in the
    // second. The source is the last operation that touched the list, not the line where the list
    // began.
    QTest::newRow("DLTX: list appended and cut") << dltx << "item" << "ammo" << "b,c" << "[item] mod_system_b.ltx:3";
    QTest::newRow("DLTX: deleted section") << dltx << "gone" << "cost" << "-" << "";
    QTest::newRow("DLTX: @ creates") << dltx << "fresh" << "slot" << "3" << "[fresh] mod_system_b.ltx:6";
    // List operations come last, after own keys, overrides and parents,
    // and never make a list that is absent or empty (xray-monolith's
    // CInifile::Load, OverrideModifyListData).
    const QStringList lists{"system.ltx\t[base]\nammo = a\n[child]:base\n[grand]:child\n>ammo = z\n[empty]\nammo =\n[none]\n",
                            "mod_system_a.ltx\t![base]\n>ammo = b\n![child]\n>ammo = d\n![empty]\n>ammo = c\n![none]\n>ammo = c\n",
                            "mod_system_b.ltx\t![base]\nammo = x\n"};
    // mod_system_b replaces "a" by "x" although it is read after the append in mod_system_a; the
    // append still comes last and gives "x,b". The source follows the append too, so it names the
    // earlier file.
    QTest::newRow("DLTX: a later plain value, the list operation after it")
        << lists << "base" << "ammo" << "x,b" << "[base] mod_system_a.ltx:2";
    QTest::newRow("DLTX: a child inherits the final list and adds its own")
        << lists << "child" << "ammo" << "x,b,d" << "[child] mod_system_a.ltx:4";
    // [none] has no ammo of its own and no parent, so the append has nothing to work on and the
    // key stays unfound. [empty] in the next row does have the key, so it is found with an empty
    // value and its original line.
    QTest::newRow("DLTX: no list made where there is none") << lists << "none" << "ammo" << "-" << "";
    QTest::newRow("DLTX: an empty list stays empty") << lists << "empty" << "ammo" << "" << "[empty] system.ltx:7";
    // The DLTX engine reads '>' as a list operation in a plain section too.
    QTest::newRow("DLTX: '>' in a plain section appends") << lists << "grand" << "ammo" << "x,b,d,z" << "[grand] system.ltx:5";
    QTest::newRow("DLTX: '>' in a plain section names no key") << lists << "grand" << ">ammo" << "-" << "";
    // The mod file changes only keep, but its presence is what puts the tree under DLTX rules,
    // where a leading '!' in the plain [child] is a removal.
    const QStringList plainRemoval{"system.ltx\t[base]\nsnd = x\nkeep = 1\n[child]:base\n!snd\n", "mod_system_a.ltx\t![base]\nkeep = 2\n"};
    QTest::newRow("DLTX: '!' in a plain section takes the inherited key away") << plainRemoval << "child" << "snd" << "-" << "";
    QTest::newRow("DLTX: and no key named '!snd'") << plainRemoval << "child" << "!snd" << "-" << "";
    QTest::newRow("DLTX: the others still inherited") << plainRemoval << "child" << "keep" << "2" << "[base] mod_system_a.ltx:2";
    const QStringList deleted{"system.ltx\t[base]\ncost = 10\n[child]:base\n", "mod_system_x.ltx\t![base]\ncost = 20\n!![base]\n"};
    QTest::newRow("DLTX: a deleted parent's keys, overrides applied") << deleted << "child" << "cost" << "20"
                                                                      << "[base] mod_system_x.ltx:2";
    QTest::newRow("DLTX: the deleted section itself") << deleted << "base" << "cost" << "-" << "";
    // [c], [b] and [a] inherit from each other in a ring, and [d] enters it from outside. The
    // search goes d, b, c, a and finds k; for the absent q it must end as well, and not circle.
    const QStringList loop{"system.ltx\t[c]:a\n[b]:c\n[a]:b,c\nk = 1\n[d]:b\n", "mod_system_x.ltx\t![a]\n"};
    QTest::newRow("DLTX: a loop answers at once") << loop << "d" << "k" << "1" << "[a] system.ltx:4";
    QTest::newRow("DLTX: a loop answers at once, key absent") << loop << "d" << "q" << "-" << "";
    const QStringList quoted{"system.ltx\t[a]\ndescription = \"first line\nsecond; line\" ; a note\nk = 1\n"};
    // The lines are joined by CR LF though the file has plain LF. Inside the quotes blanks and ';'
    // survive; after them the ';' is no comment here either, and only the blanks are dropped,
    // giving ";anote". The source is the line where the value began.
    QTest::newRow("a quote that closes on a later line") << quoted << "a" << "description"
                                                         << "\"first line\r\nsecond; line\";anote" << "[a] system.ltx:2";
    QTest::newRow("the line after it") << quoted << "a" << "k" << "1" << "[a] system.ltx:4";
    QTest::newRow("DLTX: last override wins")
        << QStringList{"system.ltx\t[item]\ncost = 1\n", "mod_system_a.ltx\t![item]\ncost = 2\n", "mod_system_b.ltx\t![item]\ncost = 3\n"}
        << "item" << "cost" << "3" << "[item] mod_system_b.ltx:2";
}

void TestGameTree::values()
{
    QFETCH(QStringList, files);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, source);
    const QString root = makeTree(files);
    // No rules are named, so the files of each row decide between vanilla and DLTX.
    const GameTree tree = GameTree::load(root);
    const EffectiveValue found = tree.value(section, key);
    // The found flag is asked before the value; comparing the value alone could not tell an absent
    // key from an empty one.
    QCOMPARE(found.found ? found.value : QString("-"), value);
    // For an absent key both sides are empty: a null QString equals the "" of the row.
    QCOMPARE(found.found ? "[" + found.from + "] " + relative(root, tree.files().value(found.file)) + ":"
                               + QString::number(found.line)
                         : QString(),
             source);
}

// The first game reads a quoted value on its line only (SoC's xrCore
// CInifile::Load has no multi-line reading): the next line is a key.
void TestGameTree::quotedValuesByEdition()
{
    const QString root = makeTree({"system.ltx\t[a]\nspawn = \"weapons\\x\nk = 1\n"});
    // Edition 0 ends the value with its line. It keeps the opening quote, k on the next line is an
    // ordinary key, and the open quote is noted once.
    const GameTree soc = GameTree::load(root, RulesChoice::ByTree, quotedValuesOf(0));
    QCOMPARE(soc.value("a", "spawn").value, QString("\"weapons\\x"));
    QCOMPARE(soc.value("a", "k").value, QString("1"));
    QCOMPARE(soc.notes().size(), size_t(1));
    // Reading the first note is fine because the size was compared just before, and a failed
    // QCOMPARE leaves the function.
    QCOMPARE(soc.notes().front().event, LoadEvent::UnclosedQuote);
    // Edition 2 goes on looking for the closing quote to the end of the file, so "k = 1" is
    // swallowed as text and k is no key.
    const GameTree cop = GameTree::load(root, RulesChoice::ByTree, quotedValuesOf(2));
    QVERIFY(!cop.value("a", "k").found);
    QCOMPARE(cop.notes().size(), size_t(1)); // never closed: the game stops
}

// Random trees read by the model and by the reference reader of
// tests/ReferenceTree.h: every key of every section agrees, value and line.
// KVELAR_REFERENCE_SEEDS=N runs N seeds of each kind (scripts/differential).
void TestGameTree::agreesWithReference_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("dltx");
    QTest::addColumn<bool>("spanLines");
    // An unset or non-numeric variable reads as 0, which qMax raises to 1. The loop takes 1 as the
    // sign for its default of 60 seeds, so setting 1 gives 60 as well.
    const int seeds = qMax(1, qEnvironmentVariableIntValue("KVELAR_REFERENCE_SEEDS"));
    for (quint32 seed = 1; seed <= quint32(seeds == 1 ? 60 : seeds); ++seed) {
        // Three rows for each seed, 180 by default. The seed is part of the row's name, so a
        // failing tree can be run again by that name alone.
        QTest::newRow(qPrintable(QString("vanilla CoP %1").arg(seed))) << seed << false << true;
        QTest::newRow(qPrintable(QString("vanilla SoC %1").arg(seed))) << seed << false << false;
        QTest::newRow(qPrintable(QString("DLTX %1").arg(seed))) << seed << true << true;
    }
}

void TestGameTree::agreesWithReference()
{
    QFETCH(quint32, seed);
    QFETCH(bool, dltx);
    QFETCH(bool, spanLines);
    // The generator isn't told about spanLines, so both vanilla kinds call it with the same seed.
    // The folder name carries all three values, such as ref-5-0-1, to keep their files apart.
    const QString folder = m_dir.filePath(QString("ref-%1-%2-%3").arg(seed).arg(dltx).arg(spanLines));
    // write() gives the root's name relative to the folder; the model's path is built from the two
    // below.
    const QString root = Reference::Generator(seed, folder, dltx).write();
    const Reference::Tree expected = Reference::Reader(folder, dltx, spanLines).read(root);
    // The rules are forced here, not left to the tree: a random tree may happen to show no DLTX
    // feature, and both readers must then still follow the same rules.
    const GameTree tree = GameTree::load(folder + "/" + root, dltx ? RulesChoice::Dltx : RulesChoice::Vanilla,
                                         spanLines ? QuotedValues::SpanLines : QuotedValues::OneLine);
    QVERIFY(tree.ok());
    QMap<QString, QMap<QString, Reference::Value>> seen;
    for (const TreeBlock &block : tree.blocks()) {
        // Blocks that don't define a section are passed over. Keys are asked by section name
        // below, so the result is the section's final state, not the content of this one block.
        if (!tree.isDefinition(block))
            continue;
        // The access creates the entry even if the section turns out to have no keys. Without it,
        // an empty section would be missing from the comparison of section names.
        QMap<QString, Reference::Value> &keys = seen[block.name];
        for (const EffectiveKey &key : tree.effectiveKeys(block.name)) {
            const EffectiveValue &v = key.value;
            keys.insert(key.key, {v.value, v.from, relative(folder + "/" + root, tree.files().value(v.file)), v.line});
        }
    }
    // Both maps are sorted by key, so their key lists can be compared directly. Doing this first
    // means that every section looked up below exists on both sides.
    QCOMPARE(seen.keys(), expected.sections.keys());
    for (auto it = expected.sections.cbegin(); it != expected.sections.cend(); ++it) {
        for (auto key = it->cbegin(); key != it->cend(); ++key) {
            const Reference::Value got = seen[it.key()].value(key.key(), {"<absent>", {}, {}, 0});
            QVERIFY2(got == *key, qPrintable(QString("[%1] %2: model %3 [%4] %5:%6, reference %7 [%8] %9:%10")
                                                 .arg(it.key(), key.key(), got.value, got.from, got.file)
                                                 .arg(got.line)
                                                 .arg(key->value, key->from, key->file)
                                                 .arg(key->line)));
        }
        // The loop above starts from the reference's keys and so can't see extra ones in the
        // model; this catches them. It comes last because a value mismatch gives the more telling
        // message.
        QCOMPARE(seen[it.key()].keys(), it->keys());
    }
}

void TestGameTree::rulesByTree_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("dltx");
    QTest::newRow("plain") << QStringList{"system.ltx\t[a]\n"} << false;
    // An empty mod file is enough: its name decides, not its content.
    QTest::newRow("mod file") << QStringList{"system.ltx\t[a]\n", "mod_system_x.ltx\t"} << true;
    // The header is indented to show that blanks before '!' don't hide it.
    QTest::newRow("override header") << QStringList{"system.ltx\t[a]\n  ![a]\n"} << true;
    // There is no folder x, so the mask matches nothing; writing a mask is already a sign of DLTX.
    QTest::newRow("wildcard include") << QStringList{"system.ltx\t#include \"x\\*.ltx\"\n"} << true;
    // mod_system_a_x.ltx also begins with "mod_system_", but system_a.ltx stands beside the root
    // and the file belongs to that one. It must not switch system.ltx to DLTX.
    QTest::newRow("a sibling root's mod file only") << QStringList{"system.ltx\t", "system_a.ltx\t", "mod_system_a_x.ltx\t"} << false;
}

void TestGameTree::rulesByTree()
{
    QFETCH(QStringList, files);
    QFETCH(bool, dltx);
    QCOMPARE(GameTree::load(makeTree(files)).rules(), dltx ? TreeRules::Dltx : TreeRules::Vanilla);
}

void TestGameTree::loadOrder()
{
    // Depth first in include order; masks in lower-cased name order; mod
    // files after the root's tree.
    const QString root = makeTree({"system.ltx\t#include \"a.ltx\"\n#include \"w\\*.ltx\"\n[s]\n", "a.ltx\t#include \"a1.ltx\"\n",
                                   "a1.ltx\t", "w/B.ltx\t", "w/a.ltx\t", "mod_system_b.ltx\t", "Mod_System_A.ltx\t#include \"m.ltx\"\n",
                                   "m.ltx\t"});
    const GameTree tree = GameTree::load(root);
    QStringList files;
    for (const QString &file : tree.files())
        files << relative(root, file);
    // a1.ltx comes directly after a.ltx, before the mask of the root. By raw character codes
    // w/B.ltx would precede w/a.ltx; lower-cased it follows. In the same way Mod_System_A.ltx goes
    // first, with its include m.ltx read before the next mod file.
    QCOMPARE(files, (QStringList{"system.ltx", "a.ltx", "a1.ltx", "w/a.ltx", "w/B.ltx", "Mod_System_A.ltx", "m.ltx",
                                 "mod_system_b.ltx"}));
    QCOMPARE(tree.sectionCount(), 1);
    // Only a root that can't be read makes ok() false.
    QVERIFY(!GameTree::load(QFileInfo(root).absolutePath() + "/none/system.ltx").ok());
}

void TestGameTree::largeTree()
{
    // Large trees link their sections in parts side by side: every part
    // must resolve its parents, overrides and missing parents alike.
    QString system = "[base_0]\ncost = 10\n[base_1]\ncost = 11\nslot = 1\n";
    // Item 7001 is odd, so its own parent is base_1; the override adds base_0 as a second one.
    QString mod = "![item_7001]:base_0\ncost = 99\n";
    for (int i = 0; i < 8000; ++i) {
        // Even items inherit from base_0 and odd ones from base_1, so the expected cost follows
        // from the number. Item 4321 alone names a parent that doesn't exist.
        system += QString("[item_%1]:%2\nweight = %1\n").arg(i).arg(i == 4321 ? "gone" : i % 2 ? "base_1" : "base_0");
        // Eight items get a slot from the mod file: 7 gets 2, 1007 gets 3, and so on to 7007 with
        // 9.
        if (i % 1000 == 7)
            mod += QString("![item_%1]\nslot = %2\n").arg(i).arg(i / 1000 + 2);
    }
    const QString root = makeTree({"system.ltx\t" + system, "mod_system_big.ltx\t" + mod});
    const GameTree tree = GameTree::load(root);
    // 8000 items and two bases. Overrides extend sections and add none to the count.
    QCOMPARE(tree.sectionCount(), 8002);
    // Steps of 77 sample 104 items spread over the whole range. 7007 is 91 times 77 and one of
    // those with an override, so its slot is 9 and not the 1 of base_1.
    for (int i = 0; i < 8000; i += 77) {
        const QString item = QString("item_%1").arg(i);
        QCOMPARE(tree.value(item, "weight").value, QString::number(i));
        if (i != 7001)
            QCOMPARE(tree.value(item, "cost").value, i == 4321 ? QString() : QString::number(i % 2 ? 11 : 10));
        const EffectiveValue slot = tree.value(item, "slot");
        // The mod file's slot wins, other odd items get 1 from base_1, and even ones have none
        // because base_0 has no slot.
        QCOMPARE(slot.value, i % 1000 == 7 ? QString::number(i / 1000 + 2) : i % 2 && i != 4321 ? "1" : "");
    }
    // An override's parents join the section's own.
    QCOMPARE(tree.parentsOf("item_7001"), (QStringList{"base_1", "base_0"}));
    QCOMPARE(tree.value("item_7001", "cost").value, QString("99"));
    // base_0 is asked first as the last parent but has no slot, so base_1 answers with 1. The cost
    // of 99 comes from the override itself.
    QCOMPARE(tree.value("item_7001", "slot").value, QString("1"));
    QStringList notes;
    for (const LoadNote &note : tree.notes())
        notes << eventName(note.event) + " " + note.subject + " " + note.detail;
    // One note in all: each part of the work must report its own missing parent once and must not
    // take a base or item handled by another part for missing.
    QCOMPARE(notes, QStringList{"parent-not-defined item_4321 gone"});
}

void TestGameTree::realTree()
{
    const QString root = QStringLiteral(KVELAR_REALDATA "/soc/gamedata/config/system.ltx");
    // The real data need not be there, so its absence skips the test and doesn't fail it.
    if (!QFile::exists(root))
        QSKIP("the real game tree is not here");
    const GameTree tree = GameTree::load(root);
    QCOMPARE(tree.rules(), TreeRules::Vanilla);
    QVERIFY(tree.sectionCount() > 1000);
    QCOMPARE(tree.value("wpn_pm", "cost").value, QString("280"));
    QCOMPARE(tree.value("wpn_val", "slot").value, QString("2"));
    // The game loads this tree: nothing on the way stops it.
    for (const LoadNote &note : tree.notes())
        QVERIFY2(note.event != LoadEvent::MissingInclude && note.event != LoadEvent::DuplicateSection
                     && note.event != LoadEvent::BadHeader && note.event != LoadEvent::ParentNotDefined,
                 qPrintable(eventName(note.event) + " " + tree.files().value(note.file) + ":" + QString::number(note.line)));
}

void TestGameTree::stringTables_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("id");
    // Asking for an unknown id returns the id. A row whose text equals its id, "a" for "a",
    // therefore says that no string was found.
    QTest::addColumn<QString>("text"); // as the game shows it; the id itself where it has none
    QTest::addColumn<bool>("read");    // false: the parser stops on the file, nothing of it is read
    // Leaves the root element open, so each row has to close it unless the missing end is what it
    // tests.
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"windows-1251\" ?>\r\n<string_table>\r\n";
    // Blanks, tabs and line ends at both ends go away, and each run inside becomes one blank.
    QTest::newRow("condensed") << head + "<string id=\"a\">\r\n\t<text>  Akm\r\n   74/2  </text>\r\n</string></string_table>" << "a" << "Akm 74/2" << true;
    // "&D" starts no known entity, so the '&' is dropped and "R&D" reads "RD". The named and
    // numeric entities are replaced, the last one by a Cyrillic letter.
    QTest::newRow("entities, an unknown & dropped") << head + "<string id=\"a\"><text>R&D &amp; &lt;b&gt; &#1040;</text></string></string_table>" << "a"
                                                    << QStringLiteral("RD & <b> А") << true;
    QTest::newRow("CDATA as written") << head + "<string id=\"a\"><text><![CDATA[a  <b>]]></text></string></string_table>" << "a" << "a  <b>" << true;
    QTest::newRow("colour codes and \\n kept") << head + "<string id=\"a\"><text>%c[255,1,1,1]x\\ny</text></string></string_table>" << "a"
                                             << "%c[255,1,1,1]x\\ny" << true;
    QTest::newRow("the last of an id wins") << head + "<string id=\"a\"><text>one</text></string><string id=\"a\"><text>two</text></string></string_table>"
                                            << "a" << "two" << true;
    QTest::newRow("ids tell letter case apart") << head + "<string id=\"A\"><text>one</text></string></string_table>" << "a" << "a" << true;
    QTest::newRow("only the first text") << head + "<string id=\"a\"><text>one</text><text>two</text></string></string_table>" << "a" << "one" << true;
    // Reading is over at the root's end tag, so broken text after it is no error.
    QTest::newRow("junk after the root") << head + "<string id=\"a\"><text>one</text></string></string_table>\r\n<junk" << "a" << "one" << true;
    // The declared encoding has no effect: the bytes D0 90 are one letter in UTF-8 but are read as
    // two Windows-1251 letters.
    QTest::newRow("declared UTF-8, drawn as the game draws it") << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><t><string id=\"a\"><text>\xD0\x90</text></string></t>")
                                                                << "a" << QStringLiteral("Рђ") << true;
    QTest::newRow("Windows-1251") << head + "<string id=\"a\"><text>\xC0\xCA-74</text></string></string_table>" << "a" << QStringLiteral("АК-74") << true;
    // The string was complete up to the bad tag, and still it isn't kept: a file that fails gives
    // no strings at all.
    QTest::newRow("a wrong end tag") << head + "<string id=\"a\"><text>one</txet></string></string_table>" << "a" << "a" << false;
    QTest::newRow("an end tag missing") << head + "<string id=\"a\"><text>one</text>" << "a" << "a" << false;
    QTest::newRow("an empty file") << QByteArray("\r\n") << "a" << "a" << false;
    QTest::newRow("an id written with entities") << head + "<string id=\"&#1040;&amp;b\"><text>one</text></string></string_table>"
                                                 << QStringLiteral("А&b") << "one" << true;
    // The file is read without a problem, but its string can't be found under that id, so the
    // lookup returns the id.
    QTest::newRow("an id beyond the code page: no ini names it") << head + "<string id=\"&#20013;\"><text>one</text></string></string_table>"
                                                                 << QStringLiteral("中") << QStringLiteral("中") << true;
    QTest::newRow("single spaces: as it stands") << head + "<string id=\"a\"><text>Akm 74/2</text></string></string_table>" << "a" << "Akm 74/2" << true;
    QTest::newRow("two spaces run into one") << head + "<string id=\"a\"><text>a  b</text></string></string_table>" << "a" << "a b" << true;
    QTest::newRow("a tab is a blank") << head + "<string id=\"a\"><text>a\tb </text></string></string_table>" << "a" << "a b" << true;
    QTest::newRow("a comment before the text") << head + "<string id=\"a\"><text><!-- c -->Akm</text></string></string_table>" << "a" << "Akm" << true;
    QTest::newRow("an element inside") << head + "<string id=\"a\"><text>a<b/>c</text></string></string_table>" << "a" << "ac" << true;
    // The comment adds nothing and the blanks around it count as one, giving "x y ". The CDATA
    // then adds " z " untouched, hence two blanks before the z and one after it.
    QTest::newRow("a text with a comment and CDATA, read when asked")
        << head + "<string id=\"a\"><text> x <!-- no --> y <![CDATA[ z ]]></text></string></string_table>" << "a" << "x y  z " << true;
}

// One file as the engine's parser reads it.
void TestGameTree::stringTables()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, id);
    QFETCH(QString, text);
    QFETCH(bool, read);
    StringTables tables;
    QCOMPARE(tables.addFile("st.xml", xml), read);
    QCOMPARE(tables.text(id), text);
    // A problem is recorded exactly when addFile reports failure.
    QCOMPARE(tables.problems().isEmpty(), read);
}

// Which files, in what order: the later editions every text\<lang>\*.xml by
// the lower-cased path, the first game those [string_table] files names;
// the window's language where the tree has it, else the other one; an
// item's name by its inv_name as the ini keeps it, quotes and all.
void TestGameTree::stringTableFiles()
{
    const QString cop = m_dir.filePath("st-cop/gamedata/configs/");
    // The four sections cover a plain id, an id in quotes, an id no table has and an empty one.
    writeBytes(cop + "system.ltx", "[wpn_a]\r\ninv_name = st_a\r\n[wpn_b]\r\ninv_name = \"st_b\"\r\n[wpn_c]\r\ninv_name = st_missing\r\n[wpn_d]\r\ninv_name =\r\n");
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<string_table>\r\n";
    writeBytes(cop + "text/eng/st_items_ammo.xml", head + "<string id=\"st_a\"><text>first</text></string></string_table>");
    // By raw character codes this name would sort before the lower-case one. Lower-cased, the two
    // differ after "ammo", where '.' comes before '_', so this file is read second and its st_a
    // wins. The other id is written with its quotes because the ini value keeps them.
    writeBytes(cop + "text/eng/ST_ITEMS_AMMO_bas.xml", head + "<string id=\"st_a\"><text>second</text></string><string id=\"&quot;st_b&quot;\"><text>quoted</text></string></string_table>");
    writeBytes(cop + "text/eng/broken.xml", head + "<string id=\"st_a\"><text>broken</string_table>");
    writeBytes(cop + "text/rus/st.xml", head + cp1251(QStringLiteral("<string id=\"st_a\"><text>Первый</text></string></string_table>")));
    const GameTree tree = GameTree::load(cop + "system.ltx");
    const StringTables english = StringTables::load(tree, 2, Language::English);
    QCOMPARE(english.folder(), QString("eng"));
    QCOMPARE(english.nameOf(tree, "wpn_a"), QString("second")); // st_items_ammo.xml before st_items_ammo_bas.xml
    QCOMPARE(english.nameOf(tree, "wpn_b"), QString("quoted"));
    // An id without a string is shown as it is; an empty inv_name below gives an empty name.
    QCOMPARE(english.nameOf(tree, "wpn_c"), QString("st_missing"));
    QCOMPARE(english.nameOf(tree, "wpn_d"), QString());
    QCOMPARE(english.problems().size(), 1);
    QVERIFY(english.problems()[0].file.endsWith("broken.xml"));
    // A list's names at once (on helpers, past a thousand), each in its row.
    QStringList items;
    // 700 rounds of five make 3500 items, enough to go past the thousand at which the work is
    // shared out.
    for (int i = 0; i < 700; ++i)
        items << "wpn_d" << "wpn_c" << "wpn_b" << "wpn_a" << "no_such_item";
    const QStringList names = english.namesOf(tree, items);
    QCOMPARE(names.size(), items.size());
    // 499 shares no factor with 5, so the eight samples meet all five kinds of item and not the
    // same one each time.
    for (qsizetype i = 0; i < items.size(); i += 499)
        QCOMPARE(names[i], english.nameOf(tree, items[i]));
    QCOMPARE(names.mid(0, 5), QStringList({"", "st_missing", "quoted", "second", ""}));
    QCOMPARE(names.mid(names.size() - 5), names.mid(0, 5));
    QCOMPARE(english.texts({"st_a", "\"st_b\"", "st_none"}), QStringList({"second", "quoted", "st_none"}));
    // Thousands of ids, the table growing under them; a later file's id wins.
    StringTables many;
    QByteArray big = head, again = head;
    for (int i = 0; i < 3000; ++i)
        big += "<string id=\"id_" + QByteArray::number(i) + "\"><text>t" + QByteArray::number(i) + "</text></string>";
    // Overwrites ids 0, 1000 and 2000. The size must stay 3000, since a repeated id replaces its
    // string and adds no entry.
    for (int i = 0; i < 3000; i += 1000)
        again += "<string id=\"id_" + QByteArray::number(i) + "\"><text>later</text></string>";
    QVERIFY(many.addFile("big.xml", big + "</string_table>"));
    QVERIFY(many.addFile("later.xml", again + "</string_table>"));
    QCOMPARE(many.size(), 3000);
    QCOMPARE(many.texts({"id_0", "id_1", "id_1999", "id_2000", "id_2999", "id_3000"}),
             QStringList({"later", "t1", "t1999", "later", "t2999", "id_3000"}));
    // Files are numbered in the order they were added, so 1 is later.xml, the one whose string
    // won.
    QCOMPARE(many.find("id_1000")->file, 1);
    // Each string's line, however long the lines before it.
    StringTables lines;
    QVERIFY(lines.addFile("lines.xml", head + "<string id=\"l1\"><text>a</text></string>\r\n\r\n\n<string id=\"l2\">\r\n<text>b</text></string>\n"
                                           + QByteArray(37, ' ') + "\n<string id=\"l3\"><text>c</text></string></string_table>"));
    // The head takes two lines, so l1 is on 3. Two empty lines, one ended by CR LF and one by LF,
    // put l2 on 6; its text and the line of 37 blanks put l3 on 9.
    QCOMPARE(lines.find("l1")->line, 3);
    QCOMPARE(lines.find("l2")->line, 6);
    QCOMPARE(lines.find("l3")->line, 9);
    QCOMPARE(StringTables::load(tree, 2, Language::Russian).nameOf(tree, "wpn_a"), QStringLiteral("Первый"));
    // Read beside the tree, the same tables.
    const StringTables later = StringTables::loadLater(cop + "system.ltx", 2, Language::English).get();
    QCOMPARE(later.size(), english.size());
    QCOMPARE(later.nameOf(tree, "wpn_a"), QString("second"));
    QCOMPARE(later.files(), english.files());
    // Must come after the check that needs the Russian text. The tables are read from disk at each
    // load, so the next one finds no such folder and falls back.
    QDir(cop + "text/rus").removeRecursively();
    QCOMPARE(StringTables::load(tree, 2, Language::Russian).nameOf(tree, "wpn_a"), QString("second")); // no Russian tables: the English

    const QString soc = m_dir.filePath("st-soc/gamedata/config/");
    // The order of the list is what counts: "one" is named last and wins, though by file name
    // two.xml would come later. Names stand without folder or extension.
    writeBytes(soc + "system.ltx", "[string_table]\r\nfiles = two, one, absent\r\n[wpn_a]\r\ninv_name = st_a\r\n");
    writeBytes(soc + "text/eng/one.xml", head + "<string id=\"st_a\"><text>one</text></string></string_table>");
    writeBytes(soc + "text/eng/two.xml", head + "<string id=\"st_a\"><text>two</text></string></string_table>");
    writeBytes(soc + "text/eng/three.xml", head + "<string id=\"st_a\"><text>three, never listed</text></string></string_table>");
    const GameTree first = GameTree::load(soc + "system.ltx");
    const StringTables listed = StringTables::load(first, 0, Language::English);
    QCOMPARE(listed.nameOf(first, "wpn_a"), QString("one")); // the files' order, not their names'
    // three.xml lies in the same folder but isn't listed, and "absent" has no file, which leaves
    // two files and one problem.
    QCOMPARE(listed.files().size(), 2);
    QCOMPARE(listed.problems().size(), 1); // "absent" stops the game
    // For this edition the list of files is itself in the tree, so the tables can't be read beside
    // it and no future is handed out.
    QVERIFY(!StringTables::loadLater(soc + "system.ltx", 0, Language::English).valid()); // read with the tree
}

QTEST_GUILESS_MAIN(TestGameTree)
#include "test_game_tree.moc"
