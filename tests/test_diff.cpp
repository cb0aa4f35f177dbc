// What a mod changes: two trees compared as the game reads them.
#include "analysis/GameTree.h"
#include "diff/TreeDiff.h"
#include "tests/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Kvelar;

// Checks the tree comparison and the addon made from it, one table row at a time. Each row's base
// and mod are written to disk, loaded as game trees and compared, and the changes are rendered as
// text to match the expected list. The same changes are then written as a DLTX addon beside a
// fresh copy of the base. That tree is loaded and compared with the mod's, and no difference may
// remain.
class TestDiff : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the _data slot first and then runs changes() once for each row.
    void changes_data();
    void changes();
};

void TestDiff::changes_data()
{
    QTest::addColumn<QByteArray>("base");  // system.ltx of the base
    QTest::addColumn<QByteArray>("mod");   // of the mod; "+name=bytes" lines add files
    QTest::addColumn<QStringList>("diff"); // "section change; key old -> new" per change
    QTest::addColumn<QByteArray>("addon"); // the addon's lines after its two of comment
    // Section a inherits x = 1 from p, while q offers y = 2 as another parent; b stands alone, so
    // it can be removed without touching the rest.
    const QByteArray base = "[p]\r\nx = 1\r\n[q]\r\ny = 2\r\n[a]:p\r\ncost = 10 ; price\r\nslot = 1\r\n[b]\r\nk = v\r\n";
    QTest::newRow("nothing: a comment and spacing") << base << QByteArray(base).replace("cost = 10 ; price", "cost\t=10 ; a new comment") << QStringList() << QByteArray("");
    QTest::newRow("a changed key") << base << QByteArray(base).replace("cost = 10", "cost = 12")
                                   << QStringList{"a changed; cost 10 -> 12"} << QByteArray("\r\n![a]\r\ncost = 12\r\n");
    // A lone "-" stands for a value that is absent on that side.
    QTest::newRow("an added key") << base << QByteArray(base).replace("slot = 1", "slot = 1\r\nquest_item = true")
                                  << QStringList{"a changed; quest_item - -> true"} << QByteArray("\r\n![a]\r\nquest_item = true\r\n");
    QTest::newRow("a removed key") << base << QByteArray(base).replace("slot = 1\r\n", "") << QStringList{"a changed; slot 1 -> -"} << QByteArray("\r\n![a]\r\n!slot\r\n");
    // Only the section's own z is listed; the x it inherits is carried by the :p in its header.
    QTest::newRow("a new section") << base << base + "[c]:p\r\nz = 3\r\n" << QStringList{"c added; z - -> 3"} << QByteArray("\r\n[c]:p\r\nz = 3\r\n");
    QTest::newRow("a removed section") << base << QByteArray(base).replace("[b]\r\nk = v\r\n", "") << QStringList{"b removed; k v -> -"} << QByteArray("\r\n!![b]\r\n");
    // The addon drops p and adds q in the header alone: y appears and x goes through inheritance,
    // so neither needs a line.
    QTest::newRow("a changed parent") << base << QByteArray(base).replace("[a]:p", "[a]:q")
                                      << QStringList{"a changed; parents p -> q; y - -> 2; x 1 -> -"} // the mod's keys, then the lost ones
                                      << QByteArray("\r\n![a]:!p,q\r\n");
    QTest::newRow("a DLTX override") << base << base + "+mod_system_fix.ltx=![a]\r\ncost = 20\r\n" << QStringList{"a changed; cost 10 -> 20"} << QByteArray("\r\n![a]\r\ncost = 20\r\n");
    // The addon holds the section itself, not the include that brought it in.
    QTest::newRow("an added include") << base << base + "#include \"more.ltx\"\r\n+more.ltx=[d]\r\nw = 1\r\n" << QStringList{"d added; w - -> 1"} << QByteArray("\r\n[d]\r\nw = 1\r\n");
    // The mod appends one entry, but the change carries the final list and the addon writes it
    // whole.
    QTest::newRow("a changed list, DLTX") << base + "[l]\r\nammo = a, b\r\n" << base + "[l]\r\nammo = a, b\r\n+mod_system_fix.ltx=![l]\r\n>ammo = c\r\n"
                                          << QStringList{"l changed; ammo a,b -> a,b,c"} << QByteArray("\r\n![l]\r\nammo = a,b,c\r\n");
    // A section whose own lines are as in the base still changes with its parent.
    QTest::newRow("a parent's key: its child reads it too") << base << QByteArray(base).replace("x = 1", "x = 5")
                                                            << QStringList{"p changed; x 1 -> 5", "a changed; x 1 -> 5"} << QByteArray("\r\n![p]\r\nx = 5\r\n");
    // Two sections change, yet only p is written: a reads the new x through its parent.
    QTest::newRow("a parent's DLTX override: its child too") << base << base + "+mod_system_fix.ltx=![p]\r\nx = 6\r\n"
                                                             << QStringList{"p changed; x 1 -> 6", "a changed; x 1 -> 6"} << QByteArray("\r\n![p]\r\nx = 6\r\n");
    QTest::newRow("the same lines further down: nothing") << base << "; a header\r\n\r\n" + base << QStringList() << QByteArray("");
    QTest::newRow("keys in another order: nothing") << base << QByteArray(base).replace("cost = 10 ; price\r\nslot = 1", "slot = 1\r\ncost = 10")
                                                    << QStringList() << QByteArray("");
}

// Each change as the game ends with it, and nothing else.
void TestDiff::changes()
{
    QFETCH(QByteArray, base);
    QFETCH(QByteArray, mod);
    QFETCH(QStringList, diff);
    QFETCH(QByteArray, addon);
    QTemporaryDir dir;
    writeBytes(dir.filePath("base/system.ltx"), base);
    QByteArray system;
    for (const QByteArray &part : mod.split('+')) {
        const qsizetype eq = part.indexOf('=');
        // A piece is a file only when its '=' comes before any line break. "+more.ltx=[d]..."
        // gives the name more.ltx and the bytes from [d] on. The first piece, taken while system
        // is still null, is system.ltx; any other piece was text with a plain '+', which is put
        // back.
        if (system.isNull() || eq < 0 || part.left(eq).contains('\n')) {
            system += system.isNull() ? part : "+" + part;
            continue;
        }
        writeBytes(dir.filePath("mod/" + QString::fromLatin1(part.left(eq))), part.mid(eq + 1));
    }
    // Written after the loop, when text split at a plain '+' has been joined again.
    writeBytes(dir.filePath("mod/system.ltx"), system);
    const GameTree before = GameTree::load(dir.filePath("base/system.ltx"));
    const GameTree after = GameTree::load(dir.filePath("mod/system.ltx"));
    QStringList found;
    for (const SectionChange &c : diffTrees(before, after)) {
        QString line = c.section + (c.change == SectionChange::Added ? " added" : c.change == SectionChange::Removed ? " removed" : " changed");
        // Parents are named for changed sections only, so the added [c]:p shows just its keys.
        if (c.change == SectionChange::Changed && c.parentsChanged())
            line += "; parents " + c.oldParents.join(',') + " -> " + c.parents.join(',');
        for (const KeyChange &k : c.keys)
            line += "; " + k.key + " " + k.old.value_or("-") + " -> " + k.now.value_or("-");
        found << line;
    }
    // The order counts too: in the parent rows p must come before a.
    QCOMPARE(found, diff);

    // The addon written for these changes gives the base the mod's values.
    QStringList unsaid;
    const QList<SectionChange> changes = diffTrees(before, after);
    // The proof tree starts from the base alone, so whatever it shares with the mod beyond that
    // comes from the addon.
    writeBytes(dir.filePath("proof/system.ltx"), base);
    const QByteArray written = dltxFile(changes, "port", &unsaid);
    // With no changes the addon is just these two comment lines.
    QCOMPARE(written, "; Kvelar addon: port\r\n; what the mod changes, as DLTX overrides of its base\r\n" + addon);
    // The mod_system_ prefix and the place beside system.ltx make the loader apply it as an
    // override of that file.
    writeBytes(dir.filePath("proof/mod_system_port.ltx"), written);
    // DLTX rules are requested outright here, while the two loads above leave the choice to the
    // loader.
    const GameTree proven = GameTree::load(dir.filePath("proof/system.ltx"), RulesChoice::Dltx);
    QStringList left;
    for (const SectionChange &c : diffTrees(after, proven))
        left << c.section;
    // A section named here would mean that the addon lost a change or made one the mod does not
    // have.
    QCOMPARE(left, QStringList());
    QCOMPARE(unsaid, QStringList());
}

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestDiff)
#include "test_diff.moc"
