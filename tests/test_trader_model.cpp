// The trader editor's rules without a window: sections, prices, new
// offers, defining files, which rows a save writes, and what it writes.
#include "editor/ItemValues.h"
#include "core/Numbers.h"
#include "core/TIniFile.h"
#include "tests/TestFiles.h"
#include "editor/TraderModel.h"
#include "editor/UndoStack.h"
#include "analysis/GameTree.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Kvelar;

Q_DECLARE_METATYPE(Kvelar::ItemFields)

class TestTraderModel : public QObject
{
    Q_OBJECT

private slots:
    void sections_data();
    void sections();
    void prices_data();
    void prices();
    void offers_data();
    void offers();
    void definingFiles();
    void removal_data();
    void removal();
    void rows_data();
    void rows();
    void gameValues_data();
    void gameValues();
    void itemFields_data();
    void itemFields();
    void unknownDefinitionAndBadSlot();
    void undo();

private:
    GameTree makeTree(const QByteArray &system, const QByteArray &mod);
    QTemporaryDir m_dir;
    int m_files = 0;
};

void TestTraderModel::sections_data()
{
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<QStringList>("editable");
    QTest::newRow("game layout") << QStringList{"trader", "generic_buy", "supplies_start", "generic_sell"}
                                 << QStringList{"supplies_start", "generic_sell"};
    QTest::newRow("single section kept") << QStringList{"trader"} << QStringList{"trader"};
    QTest::newRow("case matters") << QStringList{"Trader_1", "generic_BUY", "supplies_trader"}
                                  << QStringList{"Trader_1", "generic_BUY"};
    QTest::newRow("none left") << QStringList{"a_buy", "trader"} << QStringList{};
}

void TestTraderModel::sections()
{
    QFETCH(QStringList, sections);
    QFETCH(QStringList, editable);
    QCOMPARE(editableSections(sections), editable);
}

void TestTraderModel::prices_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<bool>("valid");
    QTest::newRow("0") << "0" << true;
    QTest::newRow("10") << "10" << true;
    QTest::newRow("нет") << "нет" << true; // leaves the price as it is
    QTest::newRow("00") << "00" << false;
    QTest::newRow("05") << "05" << false;
    QTest::newRow("empty") << "" << false;
}

void TestTraderModel::prices()
{
    QFETCH(QString, price);
    QFETCH(bool, valid);
    QCOMPARE(isValidPrice(price), valid);
}

void TestTraderModel::offers_data()
{
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QStringList>("onSale");
    QTest::addColumn<QStringList>("offers");
    QTest::newRow("new ones in order") << QStringList{"b", "a"} << QStringList{"c"} << QStringList{"b", "a"};
    QTest::newRow("already on sale") << QStringList{"a", "b"} << QStringList{"b"} << QStringList{"a"};
    QTest::newRow("checked twice, added once") << QStringList{"a", "a"} << QStringList{} << QStringList{"a"};
    QTest::newRow("other letter case is new") << QStringList{"Wpn_ak"} << QStringList{"wpn_ak"} << QStringList{"Wpn_ak"};
}

void TestTraderModel::offers()
{
    QFETCH(QStringList, checked);
    QFETCH(QStringList, onSale);
    QFETCH(QStringList, offers);
    QCOMPARE(newOffers(checked, onSale), offers);
}

void TestTraderModel::definingFiles()
{
    // The last catalogue entry of a name defines its offer; exact names only.
    QCOMPARE(saleItemFiles({"wpn_pm", "wpn_ak", "wpn_pm"}, {"a.ltx", "b.ltx", "c.ltx"},
                           {"wpn_pm", "unknown", "WPN_AK", "wpn_ak"}),
             (QStringList{"c.ltx", "", "", "b.ltx"}));
}

void TestTraderModel::removal_data()
{
    QTest::addColumn<QList<bool>>("checked");
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<bool>("emptied");
    // a b c all checked: pass 1 takes a (b moves up, waits) and c, pass 2 b,
    // pass 3 finds the list empty.
    QTest::newRow("three of three") << QList<bool>{true, true, true} << QList<int>{0, 1, 0} << true;
    QTest::newRow("two of two") << QList<bool>{true, true} << QList<int>{0, 0} << false;
    QTest::newRow("gaps") << QList<bool>{false, true, false, true} << QList<int>{1, 2} << false;
    QTest::newRow("none checked") << QList<bool>{false, false} << QList<int>{} << false;
    QTest::newRow("empty list") << QList<bool>{} << QList<int>{} << false;
}

void TestTraderModel::removal()
{
    QFETCH(QList<bool>, checked);
    QFETCH(QList<int>, positions);
    QFETCH(bool, emptied);
    const Removal removal = removalSteps(checked);
    QCOMPARE(removal.positions, positions);
    QCOMPARE(removal.emptied, emptied);
}

void TestTraderModel::rows_data()
{
    QTest::addColumn<bool>("bulk");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<QList<int>>("write");
    QTest::addColumn<QList<int>>("uncheck");
    QTest::newRow("single, unchecked selection") << false << 2 << QList<int>{4} << QList<int>{2} << QList<int>{4};
    QTest::newRow("single, nothing checked") << false << 0 << QList<int>{} << QList<int>{0} << QList<int>{};
    QTest::newRow("bulk") << true << 3 << QList<int>{1, 5} << QList<int>{1, 5} << QList<int>{1, 5};
    QTest::newRow("bulk from the other list") << true << 3 << QList<int>{} << QList<int>{} << QList<int>{};
}

void TestTraderModel::rows()
{
    QFETCH(bool, bulk);
    QFETCH(int, selected);
    QFETCH(QList<int>, checked);
    QFETCH(QList<int>, write);
    QFETCH(QList<int>, uncheck);
    const SaveRows rows = saveRows(bulk, selected, checked);
    QCOMPARE(rows.write, write);
    QCOMPARE(rows.uncheck, uncheck);
}

// A tree of one system.ltx (and, where given, a DLTX mod file) in a
// folder of its own.
GameTree TestTraderModel::makeTree(const QByteArray &system, const QByteArray &mod)
{
    const QString folder = m_dir.filePath(QString("tree%1").arg(++m_files));
    writeBytes(folder + "/system.ltx", system);
    if (!mod.isEmpty())
        writeBytes(folder + "/mod_system_x.ltx", mod);
    return GameTree::load(folder + "/system.ltx");
}

void TestTraderModel::gameValues_data()
{
    QTest::addColumn<QByteArray>("system");
    QTest::addColumn<QByteArray>("mod");
    QTest::addColumn<QString>("price");   // "-": the game has none
    QTest::addColumn<int>("slot");        // -100: the game has none
    QTest::addColumn<bool>("quest");
    QTest::addColumn<QStringList>("from"); // sources of values the item does not hold

    const QByteArray base = "[grand]\r\ncost = 500\r\nquest_item = on\r\n[parent]:grand\r\nslot = 3\r\n";
    QTest::newRow("own") << QByteArray("[wpn_x]\r\ncost = 1500 ; old\r\nslot \t = 2\t\t; // secondary\r\n") << QByteArray()
                         << "1500" << 2 << false << QStringList{};
    QTest::newRow("through one parent") << base + "[wpn_x]:parent\r\ncost = 9\r\n" << QByteArray() << "9" << 3 << true
                                        << QStringList{"[parent]", "[grand]"};
    QTest::newRow("through two parents") << base + "[wpn_x]:parent\r\n" << QByteArray() << "500" << 3 << true
                                         << QStringList{"[grand]", "[parent]"};
    QTest::newRow("last parent first") << QByteArray("[a]\r\ncost = 1\r\n[b]\r\ncost = 2\r\n[wpn_x]:a,b\r\n") << QByteArray()
                                       << "2" << -100 << false << QStringList{"[b]"};
    QTest::newRow("DLTX override") << QByteArray("[wpn_x]\r\ncost = 1\r\n") << QByteArray("![wpn_x]\r\ncost = 7\r\n")
                                   << "7" << -100 << false << QStringList{"[wpn_x]"};
    QTest::newRow("absent everywhere") << QByteArray("[wpn_x]\r\nk = 1\r\n") << QByteArray() << "-" << -100 << false
                                       << QStringList{};
    QTest::newRow("no such section") << QByteArray("[wpn_y]\r\ncost = 1\r\n") << QByteArray() << "-" << -100 << false
                                     << QStringList{};
    QTest::newRow("whitespace in numbers") << QByteArray("[wpn_x]\r\ncost = 12 500\r\nslot = - 1\r\n") << QByteArray()
                                           << "12500" << -1 << false << QStringList{};
    QTest::newRow("// comment") << QByteArray("[wpn_x]\r\nslot = 2 // pistol\r\ncost = 12.5\r\n") << QByteArray()
                                << "12" << 2 << false << QStringList{};
    QTest::newRow("no number") << QByteArray("[wpn_x]\r\nslot = abc\r\ncost = abc\r\n") << QByteArray() << "" << 0 << false
                               << QStringList{};
    QTest::newRow("key names keep their case") << QByteArray("[wpn_x]\r\nCost = 5\r\nSlot = 1\r\n") << QByteArray()
                                               << "-" << -100 << false << QStringList{};
    for (const char *yes : {"on", "yes", "true", "1", "YES", "On", "TRUE"})
        QTest::newRow(qPrintable(QString("quest %1").arg(yes))) << QByteArray("[wpn_x]\r\nquest_item = ") + yes + " ; q\r\n"
                                                                << QByteArray() << "-" << -100 << true << QStringList{};
    for (const char *no : {"off", "no", "false", "0", "y", "1.0", ""})
        QTest::newRow(qPrintable(QString("quest '%1'").arg(no))) << QByteArray("[wpn_x]\r\nquest_item = ") + no + "\r\n"
                                                                 << QByteArray() << "-" << -100 << false << QStringList{};
}

void TestTraderModel::gameValues()
{
    QFETCH(QByteArray, system);
    QFETCH(QByteArray, mod);
    QFETCH(QString, price);
    QFETCH(int, slot);
    QFETCH(bool, quest);
    QFETCH(QStringList, from);
    const GameTree tree = makeTree(system, mod);
    const ItemProperties shown = readItemProperties(tree, "wpn_x");
    QCOMPARE(shown.price.value_or("-"), price);
    QCOMPARE(shown.slot.value_or(-100), slot);
    QCOMPARE(shown.quest, quest);
    QStringList sections;
    for (const QString &source : shown.sources)
        sections << source.section(' ', 0, 0);
    QCOMPARE(sections, from);
}

void TestTraderModel::itemFields_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("mod");
    QTest::addColumn<ItemFields>("fields");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QByteArray>("modAfter");
    const QByteArray item = "[wpn_x]:wpn_base\r\ncost = 100 ; old\r\nslot = 2 ; // secondary\r\nquest_item = TRUE\r\n";
    const QByteArray tree = "[wpn_base]\r\ncost = 50\r\nslot = 1\r\nquest_item = 0\r\n" + item;
    const auto edited = [](QString price, QString slot, bool quest, bool slotEdited, bool questEdited, bool priceEdited) {
        return ItemFields{price, slot, quest, slotEdited, questEdited, priceEdited};
    };
    QTest::newRow("price only") << tree << QByteArray() << edited("150", "5", false, false, false, true)
                                << QByteArray(tree).replace("= 100 ;", "= 150 ;") << QByteArray();
    QTest::newRow("price not typed: nothing") << tree << QByteArray() << edited("150", "2", true, false, false, false)
                                              << tree << QByteArray();
    QTest::newRow("same price, nothing changes") << tree << QByteArray() << edited("100", "2", true, false, false, true)
                                                 << tree << QByteArray();
    QTest::newRow("typed slot") << tree << QByteArray() << edited("100", "3", true, true, false, false)
                                << QByteArray(tree).replace("= 2 ;", "= 3 ;") << QByteArray();
    QTest::newRow("quest box changed") << tree << QByteArray() << edited("100", "2", false, false, true, false)
                                       << QByteArray(tree).replace("TRUE", "false") << QByteArray();
    QTest::newRow("quest box as the game reads it") << tree << QByteArray() << edited("100", "2", true, false, true, false)
                                                    << tree << QByteArray();
    QTest::newRow("price нет, slot нет") << tree << QByteArray() << edited("нет", "нет", true, true, false, true)
                                         << tree << QByteArray();
    // Inherited: one key line in the item's own section, nothing else.
    const QByteArray bare = "[wpn_base]\r\ncost = 50\r\nslot = 1\r\nquest_item = 0\r\n\r\n[wpn_x]:wpn_base\r\nk = v\r\n\r\n[wpn_y]:wpn_base\r\n";
    QTest::newRow("inherited price") << bare << QByteArray() << edited("75", "1", false, false, false, true)
                                     << QByteArray(bare).replace("k = v\r\n", "k = v\r\ncost=75\r\n") << QByteArray();
    QTest::newRow("inherited slot and flag") << bare << QByteArray() << edited("50", "4", true, true, true, false)
                                             << QByteArray(bare).replace("k = v\r\n", "k = v\r\nslot=4\r\nquest_item=true\r\n")
                                             << QByteArray();
    QTest::newRow("inherited price unchanged") << bare << QByteArray() << edited("50", "1", false, true, true, true)
                                               << bare << QByteArray();
    QTest::newRow("no slot anywhere: none added") << QByteArray("[wpn_x]\r\ncost = 1\r\n") << QByteArray()
                                                  << edited("1", "4", true, true, true, false)
                                                  << QByteArray("[wpn_x]\r\ncost = 1\r\n") << QByteArray();
    // A DLTX override gives the value: the override's line changes.
    const QByteArray mod = "; mod\r\n![wpn_x]\r\ncost = 70 ; patched\r\n";
    QTest::newRow("override's price") << item << mod << edited("80", "2", true, false, false, true) << item
                                      << QByteArray(mod).replace("= 70 ;", "= 80 ;");
}

void TestTraderModel::itemFields()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, mod);
    QFETCH(ItemFields, fields);
    QFETCH(QByteArray, after);
    QFETCH(QByteArray, modAfter);
    const GameTree tree = makeTree(before, mod);
    const QString file = tree.files().first();
    QStringList touched;
    saveItemFields(tree, file, "wpn_x", fields, [&](const QString &path) { touched << path; });
    QCOMPARE(readBytes(file), after);
    if (!mod.isEmpty())
        QCOMPARE(readBytes(QFileInfo(file).absolutePath() + "/mod_system_x.ltx"), modAfter);
    // Every file written was announced first.
    if (readBytes(file) != before)
        QVERIFY(touched.contains(file));
}

void TestTraderModel::unknownDefinitionAndBadSlot()
{
    // No defining file: nothing is written anywhere.
    const GameTree tree = makeTree("[wpn_x]\r\ncost = 1\r\nslot = 2\r\n", QByteArray());
    const QString file = tree.files().first();
    saveItemFields(tree, QString(), "wpn_x", {"5", "1", true, true, true, true});
    QCOMPARE(readBytes(file), QByteArray("[wpn_x]\r\ncost = 1\r\nslot = 2\r\n"));
    // A typed slot that is no integer stops the save after the price.
    QVERIFY_THROWS_EXCEPTION(EConvertError, saveItemFields(tree, file, "wpn_x", {"7", "", false, true, false, true}));
    QCOMPARE(readBytes(file), QByteArray("[wpn_x]\r\ncost = 7\r\nslot = 2\r\n"));
}

void TestTraderModel::undo()
{
    const QString a = m_dir.filePath("undo_a.ltx"), b = m_dir.filePath("undo_b.ltx"), c = m_dir.filePath("undo_c.ltx");
    writeBytes(a, "[s]\r\nk = 1\r\n");
    writeBytes(b, "[s]\n");
    UndoStack stack;
    // Step 1 changes a and creates c; step 2 changes a and b.
    stack.begin("first");
    stack.touch(a);
    stack.touch(c);
    TIniFile(a).WriteString("s", "k", "2");
    TIniFile(c).WriteString("s", "k", "new");
    stack.commit();
    stack.begin("second");
    stack.touch(a);
    stack.touch(b);
    stack.touch(a); // once is enough
    TIniFile(a).WriteString("s", "k", "3");
    TIniFile(b).WriteString("s", "x", "1");
    stack.commit();
    stack.begin("nothing");
    stack.touch(b);
    stack.commit(); // changed nothing: no step
    QCOMPARE(stack.nextDescription(), QString("second"));

    // Changed outside since: refused, nothing written, the step stays.
    writeBytes(b, "[s]\nx=1\nouter=1\n");
    UndoStack::Result refused = stack.undo();
    QVERIFY(!refused.done);
    QCOMPARE(refused.changed.size(), 1);
    QCOMPARE(QDir::fromNativeSeparators(refused.changed.first()), b);
    QCOMPARE(readBytes(a), QByteArray("[s]\r\nk = 3\r\n"));
    writeBytes(b, "[s]\nx=1\n");

    QVERIFY(stack.undo().done);
    QCOMPARE(readBytes(a), QByteArray("[s]\r\nk = 2\r\n"));
    QCOMPARE(readBytes(b), QByteArray("[s]\n"));
    const UndoStack::Result first = stack.undo();
    QVERIFY(first.done);
    QCOMPARE(first.description, QString("first"));
    QCOMPARE(readBytes(a), QByteArray("[s]\r\nk = 1\r\n"));
    QVERIFY(!QFile::exists(c)); // it did not exist before
    QVERIFY(stack.isEmpty());
    QVERIFY(!stack.undo().done);
}

QTEST_GUILESS_MAIN(TestTraderModel)
#include "test_trader_model.moc"
