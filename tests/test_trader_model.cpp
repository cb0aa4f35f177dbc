// The trader editor's rules without a window: sections, prices, new
// offers, defining files, which rows a save writes, and what it writes.
#include "editor/ItemValues.h"
#include "core/Numbers.h"
#include "core/TIniFile.h"
#include "tests/TestFiles.h"
#include "editor/TraderModel.h"
#include "editor/TradeOffers.h"
#include "editor/AddonSave.h"
#include "editor/UndoStack.h"
#include "editor/WritePlan.h"
#include "analysis/GameTree.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Kvelar;

namespace {

// The editor's writes, each planned and then carried out.
QString writeOffer(const GameTree &tree, const QString &section, const QString &item, const QString &value,
                   const BeforeWrite &note = {})
{
    // The plan is worked out from the tree as it was loaded, so a caller that has already written
    // must load the tree again before planning the next write. The path returned is the first file
    // in the plan, or an empty string when the plan holds none, because value(0) gives a default
    // there instead of failing.
    const WritePlan plan = planOfferWrite(tree, section, item, value);
    applyPlan(plan, note);
    return plan.files().value(0);
}

void removeOffer(const GameTree &tree, const QString &section, const QString &item, const BeforeWrite &note = {})
{
    // The plan for an offer that cannot be taken off in this section is still passed on to
    // applyPlan. tradeOffersAsTheGameStocksThem relies on this when it removes an inherited offer
    // and then expects the root file to be unchanged.
    applyPlan(planOfferRemoval(tree, section, item), note);
}

void saveItemFields(const GameTree &tree, const QString &file, const QString &item, const ItemFields &fields,
                    const BeforeWrite &note = {})
{
    // Planning comes before applying, as the plan is an argument of applyPlan. A field refused
    // while planning therefore throws before any file is touched, which
    // unknownDefinitionAndBadSlot checks with an empty slot.
    applyPlan(planItemFields(tree, file, item, fields), note);
}

void writeAddonKey(const QString &file, const QString &like, const QString &section, const QString &key,
                   const std::optional<QString> &value, const BeforeWrite &note)
{
    // One key per call, in a list of one pair. An empty value takes the key's line off rather than
    // writing an empty one. The addon name is fixed here because it goes into the marker line that
    // addonFiles expects at the top of a new file, so both must change together.
    applyPlan(planAddonKeys(file, like, section, {{key, value}}, QStringLiteral("my_fix")), note);
}

} // namespace

// Lets a whole ItemFields travel through a test column and come back out of QFETCH. The macro
// specialises a Qt template, so it has to stand at global scope with the full name, outside the
// unnamed namespace above.
Q_DECLARE_METATYPE(Kvelar::ItemFields)

class TestTraderModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order declared here. A slot ending in _data is not a
    // test itself: it fills the table for the slot of the same name without the suffix, which then
    // runs once per row.
    void sections_data();
    void sections();
    void stockSections();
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
    void offerValue_data();
    void offerValue();
    void tradeOffersAsTheGameStocksThem();
    void vanillaTradeOffers();
    void addonFiles();
    void undo();

private:
    // Both arguments are raw bytes, so that line ends and spacing reach the disk exactly as a test
    // spells them. An empty mod means no mod file is written.
    GameTree makeTree(const QByteArray &system, const QByteArray &mod);
    // Shared by the tests of this object and deleted with it, so files left by one test are still
    // there for the next. Hence the separate subfolder or file names in each test.
    QTemporaryDir m_dir;
    // Number of the last folder makeTree used; it only grows, so no two trees share a folder.
    int m_files = 0;
};

void TestTraderModel::sections_data()
{
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<QStringList>("editable");
    // With several sections, names holding trader or buy drop out: of these four, trader and
    // generic_buy go, and the other two keep their order.
    QTest::newRow("game layout") << QStringList{"trader", "generic_buy", "supplies_start", "generic_sell"}
                                 << QStringList{"supplies_start", "generic_sell"};
    // A file with one section keeps it whatever its name, or there would be nothing to edit.
    QTest::newRow("single section kept") << QStringList{"trader"} << QStringList{"trader"};
    // The test on names is by exact letter case, so Trader_1 and generic_BUY stay, while
    // supplies_trader goes although the word stands at its end.
    QTest::newRow("case matters") << QStringList{"Trader_1", "generic_BUY", "supplies_trader"}
                                  << QStringList{"Trader_1", "generic_BUY"};
    // The exception for a single section looks at how many came in, not at how many are left, so
    // two sections that both drop out give an empty list.
    QTest::newRow("none left") << QStringList{"a_buy", "trader"} << QStringList{};
}

void TestTraderModel::sections()
{
    // The names given to QFETCH must match the addColumn strings exactly, and the types as well; a
    // mismatch shows up when the test runs, not when it is compiled.
    QFETCH(QStringList, sections);
    QFETCH(QStringList, editable);
    QCOMPARE(editableSections(sections), editable);
}

// The stock sections as today's trade files name them: the sections of
// buy_supplies (every branch) and those they inherit from, never a factor
// section such as trade_generic_sell; a file without such a [trader] keeps
// the original's rule.
void TestTraderModel::stockSections()
{
    // The conditions in braces must be skipped when the section names are read: "{+info_y =has(1)}
    // supplies_2, supplies_1" has to yield both names. supplies_base is named nowhere in [trader]
    // and counts only because supplies_1 inherits from it.
    const QString root = m_dir.filePath("stock/trade_generic.ltx");
    writeBytes(root, "[trader]\nbuy_condition = trade_generic_buy\n"
                     "sell_condition = {+info_x} trade_rich_sell, trade_generic_sell\n"
                     "buy_supplies = {+info_y =has(1)} supplies_2, supplies_1\n"
                     "[trade_generic_buy]\nwpn_pm = 1, 0.5\n[trade_generic_sell]\nwpn_pm = 1.2, 2\n"
                     "[trade_rich_sell]:trade_generic_sell\n[supplies_base]\nammo = 5, 1\n"
                     "[supplies_1]:supplies_base\nwpn_pm = 1, 0.5\n[supplies_2]\nwpn_ak = 1, 0.5\n[unlisted]\nx = 1, 1\n");
    const GameTree tree = GameTree::load(root);
    const QStringList all = TIniFile(root).ReadSections();
    // The result follows the order of the sections in the file, not that of buy_supplies, which
    // names supplies_2 before supplies_1.
    QCOMPARE(offerSections(&tree, all), (QStringList{"supplies_base", "supplies_1", "supplies_2"}));
    // By its name alone this section would pass, as generic_sell does in sections_data. Here the
    // tree says what the stock is, and that overrules the name. The refusal has to name the
    // section it is about.
    QVERIFY(factorSectionRefusal(tree, "trade_generic_sell").value_or("").contains("[trade_generic_sell]"));
    QVERIFY(factorSectionRefusal(tree, "trade_rich_sell"));
    QVERIFY(factorSectionRefusal(tree, "unlisted")); // the stock is known, and this is none of it
    QVERIFY(!factorSectionRefusal(tree, "supplies_base"));
    // Section names are matched without regard to letter case here, unlike the words looked for by
    // editableSections.
    QVERIFY(!factorSectionRefusal(tree, "SUPPLIES_1"));

    // Has a [trader] but no buy_supplies in it, so the stock cannot be read from the tree and the
    // choice falls back to the names: generic_buy is refused, supplies_start is taken.
    const QString old = m_dir.filePath("stock/trade_old.ltx");
    writeBytes(old, "[trader]\nbuy_condition = generic_buy\n[generic_buy]\n[supplies_start]\nwpn_pm = 1, 1\n");
    const GameTree oldTree = GameTree::load(old);
    QCOMPARE(offerSections(&oldTree, TIniFile(old).ReadSections()), QStringList{"supplies_start"});
    QVERIFY(factorSectionRefusal(oldTree, "generic_buy"));
    QVERIFY(!factorSectionRefusal(oldTree, "supplies_start"));
    // Without a tree there is nothing to look the stock up in, so the rule by names applies here
    // too.
    QCOMPARE(offerSections(nullptr, QStringList{"a_buy", "b"}), QStringList{"b"});
}

void TestTraderModel::prices_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<bool>("valid");
    // Zero is a valid price when it stands alone; as a leading digit it is refused, as the rows 00
    // and 05 show.
    QTest::newRow("0") << "0" << true;
    QTest::newRow("10") << "10" << true;
    QTest::newRow("нет") << "нет" << true; // leaves the price as it is
    QTest::newRow("00") << "00" << false;
    QTest::newRow("05") << "05" << false;
    QTest::newRow("empty") << "" << false;
    // What the engine's unsigned 32-bit cost holds, as a whole number only.
    QTest::newRow("the largest cost") << "4294967295" << true;
    // The limit is 2^32 - 1 = 4294967295, so this is the first number too large. It has the same
    // ten digits as the largest valid one, so a check on length alone would let it through.
    QTest::newRow("beyond it") << "4294967296" << false;
    QTest::newRow("eleven digits") << "10000000000" << false;
    QTest::newRow("exponent") << "1e3" << false;
    QTest::newRow("fraction") << "12.5" << false;
    QTest::newRow("sign") << "-5" << false;
    // Refused when typed, although the same text in a game file is read as 12500; see the row on
    // whitespace in gameValues_data.
    QTest::newRow("blank inside") << "12 500" << false;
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
    // The result keeps the order in which the items were checked; it is not sorted.
    QTest::newRow("new ones in order") << QStringList{"b", "a"} << QStringList{"c"} << QStringList{"b", "a"};
    QTest::newRow("already on sale") << QStringList{"a", "b"} << QStringList{"b"} << QStringList{"a"};
    QTest::newRow("checked twice, added once") << QStringList{"a", "a"} << QStringList{} << QStringList{"a"};
    // Items are compared by exact spelling, so Wpn_ak is not taken for the wpn_ak already on sale.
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
    // The positions are those in the list at the moment of each removal, not in the list at the
    // start, so they must be carried out in the order given.
    QTest::addColumn<QList<bool>>("checked");
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<bool>("emptied");
    // a b c all checked: pass 1 takes a (b moves up, waits) and c, pass 2 b,
    // pass 3 finds the list empty.
    QTest::newRow("three of three") << QList<bool>{true, true, true} << QList<int>{0, 1, 0} << true;
    // Taking the first moves the second up to 0, where the next pass takes it, hence 0 twice. The
    // flag stays false although nothing is left, so it must not be read as "the list is now
    // empty".
    QTest::newRow("two of two") << QList<bool>{true, true} << QList<int>{0, 0} << false;
    // Of a b c d, b goes at 1. That moves d from 3 to 2, and the same pass still reaches it there.
    QTest::newRow("gaps") << QList<bool>{false, true, false, true} << QList<int>{1, 2} << false;
    QTest::newRow("none checked") << QList<bool>{false, false} << QList<int>{} << false;
    // An empty list to begin with does not set the flag either.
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
    // In single mode the selected row is written even though it is not checked, and the check on
    // row 4 is cleared without that row being written.
    QTest::newRow("single, unchecked selection") << false << 2 << QList<int>{4} << QList<int>{2} << QList<int>{4};
    QTest::newRow("single, nothing checked") << false << 0 << QList<int>{} << QList<int>{0} << QList<int>{};
    // In bulk mode the checked rows count and the selection does not: row 3 is selected but is
    // neither written nor unchecked.
    QTest::newRow("bulk") << true << 3 << QList<int>{1, 5} << QList<int>{1, 5} << QList<int>{1, 5};
    // Bulk with nothing checked in this list writes nothing; it must not fall back to the selected
    // row.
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
    // A fresh number for each call. In a folder used before, a mod file left by an earlier row
    // would be loaded with the new system.ltx and change its values.
    const QString folder = m_dir.filePath(QString("tree%1").arg(++m_files));
    writeBytes(folder + "/system.ltx", system);
    // The name has to start with mod_system_ to be taken as a mod file of system.ltx. A row
    // without one writes no file at all, not an empty one, so the folder then holds system.ltx
    // alone.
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

    // Two levels of parents: [parent] gives the slot and passes on the price and the quest flag it
    // gets from [grand].
    const QByteArray base = "[grand]\r\ncost = 500\r\nquest_item = on\r\n[parent]:grand\r\nslot = 3\r\n";
    QTest::newRow("own") << QByteArray("[wpn_x]\r\ncost = 1500 ; old\r\nslot \t = 2\t\t; // secondary\r\n") << QByteArray()
                         << "1500" << 2 << false << QStringList{};
    // The item's own cost beats the 500 of [grand] and names no source. The other two values do,
    // in the order slot, then quest flag.
    QTest::newRow("through one parent") << base + "[wpn_x]:parent\r\ncost = 9\r\n" << QByteArray() << "9" << 3 << true
                                        << QStringList{"[parent]", "[grand]"};
    // Price and quest flag both come from [grand], which is listed once, at the place of the
    // price.
    QTest::newRow("through two parents") << base + "[wpn_x]:parent\r\n" << QByteArray() << "500" << 3 << true
                                         << QStringList{"[grand]", "[parent]"};
    // Both parents set the cost, and the one named last wins: 2 from [b], not 1 from [a].
    QTest::newRow("last parent first") << QByteArray("[a]\r\ncost = 1\r\n[b]\r\ncost = 2\r\n[wpn_x]:a,b\r\n") << QByteArray()
                                       << "2" << -100 << false << QStringList{"[b]"};
    // The value counts as not the item's own even though the section has the item's name, because
    // it stands in an override in another file.
    QTest::newRow("DLTX override") << QByteArray("[wpn_x]\r\ncost = 1\r\n") << QByteArray("![wpn_x]\r\ncost = 7\r\n")
                                   << "7" << -100 << false << QStringList{"[wpn_x]"};
    QTest::newRow("absent everywhere") << QByteArray("[wpn_x]\r\nk = 1\r\n") << QByteArray() << "-" << -100 << false
                                       << QStringList{};
    QTest::newRow("no such section") << QByteArray("[wpn_y]\r\ncost = 1\r\n") << QByteArray() << "-" << -100 << false
                                     << QStringList{};
    // Blanks inside a number are dropped before it is read: "12 500" gives 12500 and "- 1" gives
    // -1.
    QTest::newRow("whitespace in numbers") << QByteArray("[wpn_x]\r\ncost = 12 500\r\nslot = - 1\r\n") << QByteArray()
                                           << "12500" << -1 << false << QStringList{};
    // Two slashes begin a comment just as a semicolon does, and a fraction is cut off: 12.5 is
    // shown as 12.
    QTest::newRow("// comment") << QByteArray("[wpn_x]\r\nslot = 2 // pistol\r\ncost = 12.5\r\n") << QByteArray()
                                << "12" << 2 << false << QStringList{};
    // A key that is there but holds no number differs from one that is missing: it gives an empty
    // price and slot 0, not the two marks for "none".
    QTest::newRow("no number") << QByteArray("[wpn_x]\r\nslot = abc\r\ncost = abc\r\n") << QByteArray() << "" << 0 << false
                               << QStringList{};
    QTest::newRow("key names keep their case") << QByteArray("[wpn_x]\r\nCost = 5\r\nSlot = 1\r\n") << QByteArray()
                                               << "-" << -100 << false << QStringList{};
    // Four words mean yes, in any letter case; the comment after the value must not become part of
    // it.
    for (const char *yes : {"on", "yes", "true", "1", "YES", "On", "TRUE"})
        QTest::newRow(qPrintable(QString("quest %1").arg(yes))) << QByteArray("[wpn_x]\r\nquest_item = ") + yes + " ; q\r\n"
                                                                << QByteArray() << "-" << -100 << true << QStringList{};
    // Whatever is not one of those words reads as false, near misses such as y and 1.0 and an
    // empty value included.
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
    // A source begins with the section in brackets, followed by more text after a blank. Just the
    // first word is compared, so the rows need not spell out the rest.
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
    // Names the six values for the rows below, as three bare flags in a row are easily swapped.
    // The edited flags come as slot, quest, price, although the values come as price, slot, quest.
    const auto edited = [](QString price, QString slot, bool quest, bool slotEdited, bool questEdited, bool priceEdited) {
        return ItemFields{price, slot, quest, slotEdited, questEdited, priceEdited};
    };
    // The slot field says 5, but its flag is not set, so the 2 in the file stays. The tree is
    // copied before replace because replace changes the array it is called on.
    QTest::newRow("price only") << tree << QByteArray() << edited("150", "5", false, false, false, true)
                                << QByteArray(tree).replace("= 100 ;", "= 150 ;") << QByteArray();
    QTest::newRow("price not typed: nothing") << tree << QByteArray() << edited("150", "2", true, false, false, false)
                                              << tree << QByteArray();
    // The flag is set but the value is the one already there. The file must stay the same to the
    // byte, spacing and comment included.
    QTest::newRow("same price, nothing changes") << tree << QByteArray() << edited("100", "2", true, false, false, true)
                                                 << tree << QByteArray();
    QTest::newRow("typed slot") << tree << QByteArray() << edited("100", "3", true, true, false, false)
                                << QByteArray(tree).replace("= 2 ;", "= 3 ;") << QByteArray();
    QTest::newRow("quest box changed") << tree << QByteArray() << edited("100", "2", false, false, true, false)
                                       << QByteArray(tree).replace("TRUE", "false") << QByteArray();
    // The box agrees with what TRUE already means to the game, so the line is not rewritten as
    // "true".
    QTest::newRow("quest box as the game reads it") << tree << QByteArray() << edited("100", "2", true, false, true, false)
                                                    << tree << QByteArray();
    // нет stands for "no value" in both fields. It counts as edited here and must still never
    // reach the file.
    QTest::newRow("price нет, slot нет") << tree << QByteArray() << edited("нет", "нет", true, true, false, true)
                                         << tree << QByteArray();
    // Inherited: one key line in the item's own section, nothing else.
    const QByteArray bare = "[wpn_base]\r\ncost = 50\r\nslot = 1\r\nquest_item = 0\r\n\r\n[wpn_x]:wpn_base\r\nk = v\r\n\r\n[wpn_y]:wpn_base\r\n";
    // The new line goes after the section's last key and before the blank line, so that the gap to
    // the next section is kept. [wpn_base] is left alone, since wpn_y takes its price from there.
    QTest::newRow("inherited price") << bare << QByteArray() << edited("75", "1", false, false, false, true)
                                     << QByteArray(bare).replace("k = v\r\n", "k = v\r\ncost=75\r\n") << QByteArray();
    QTest::newRow("inherited slot and flag") << bare << QByteArray() << edited("50", "4", true, true, true, false)
                                             << QByteArray(bare).replace("k = v\r\n", "k = v\r\nslot=4\r\nquest_item=true\r\n")
                                             << QByteArray();
    // All three flags are set, yet each value equals the inherited one. Writing it would cut the
    // item off from later changes to its parent.
    QTest::newRow("inherited price unchanged") << bare << QByteArray() << edited("50", "1", false, true, true, true)
                                               << bare << QByteArray();
    // Neither the slot nor the quest flag has a line here or in a parent, so neither is added,
    // although both are marked as edited.
    QTest::newRow("no slot anywhere: none added") << QByteArray("[wpn_x]\r\ncost = 1\r\n") << QByteArray()
                                                  << edited("1", "4", true, true, true, false)
                                                  << QByteArray("[wpn_x]\r\ncost = 1\r\n") << QByteArray();
    // A DLTX override gives the value: the override's line changes.
    const QByteArray mod = "; mod\r\n![wpn_x]\r\ncost = 70 ; patched\r\n";
    // The root keeps its cost of 100. Changing that line would have no effect, since the
    // override's 70 is what the game reads.
    QTest::newRow("override's price") << item << mod << edited("80", "2", true, false, false, true) << item
                                      << QByteArray(mod).replace("= 70 ;", "= 80 ;");
    // A parent's override gives the price (GAMMA's colt): that line prices
    // the siblings too, so the item gets a line of its own.
    const QByteArray parentMod = "![wpn_base]\r\ncost = 70 ; patched\r\n";
    QTest::newRow("parent's override's price") << bare << parentMod << edited("80", "1", false, false, false, true)
                                               << QByteArray(bare).replace("k = v\r\n", "k = v\r\ncost=80\r\n") << parentMod;
    // The item has an override of its own that does not set it: there.
    const QByteArray ownMod = parentMod + "\r\n![wpn_x]\r\nslot = 3\r\n\r\n![wpn_y]\r\n";
    // The override's 70 belongs to [wpn_base], so that line is not touched. The new one goes below
    // slot = 3 in the block for wpn_x, and wpn_y still reads 70.
    QTest::newRow("into the item's own override") << bare << ownMod << edited("80", "3", false, false, false, true) << bare
                                                  << QByteArray(ownMod).replace("slot = 3\r\n", "slot = 3\r\ncost=80\r\n");
    // A key written twice in the item's section: the later line is the game's.
    const QByteArray twice = "[wpn_x]\r\ncost = 100\r\nslot = 2\r\ncost = 120\r\n";
    // Changing the first line from 100 would leave the game at 120, so the second one is edited
    // and the first stays as it is.
    QTest::newRow("the later of two lines") << twice << QByteArray() << edited("80", "2", false, false, false, true)
                                            << QByteArray(twice).replace("= 120", "= 80") << QByteArray();
}

void TestTraderModel::itemFields()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, mod);
    QFETCH(ItemFields, fields);
    QFETCH(QByteArray, after);
    QFETCH(QByteArray, modAfter);
    const GameTree tree = makeTree(before, mod);
    // The root file comes first in the tree's list, so this is the system.ltx that makeTree wrote.
    const QString file = tree.files().first();
    QStringList touched;
    saveItemFields(tree, file, "wpn_x", fields, [&](const QString &path) { touched << path; });
    QCOMPARE(readBytes(file), after);
    if (!mod.isEmpty())
        QCOMPARE(readBytes(QFileInfo(file).absolutePath() + "/mod_system_x.ltx"), modAfter);
    // Every file written was announced first.
    if (readBytes(file) != before)
        QVERIFY(touched.contains(file));
    // The game now reads the typed price for the item, and its sibling keeps its own.
    const GameTree again = GameTree::load(file);
    // Comparing bytes shows where the line went; loading the tree again shows that it is the line
    // which counts. A price that was not edited, or is нет, has nothing to compare with.
    if (fields.priceEdited && fields.price != "нет")
        QCOMPARE(again.value("wpn_x", "cost").value, fields.price);
    // Many rows have no sibling, and the check is skipped for them. Where there is one, it guards
    // against an edit that lands on a shared parent.
    if (tree.section("wpn_y"))
        QCOMPARE(again.value("wpn_y", "cost").value, tree.value("wpn_y", "cost").value);
}

void TestTraderModel::unknownDefinitionAndBadSlot()
{
    // No defining file: nothing is written anywhere.
    const GameTree tree = makeTree("[wpn_x]\r\ncost = 1\r\nslot = 2\r\n", QByteArray());
    const QString file = tree.files().first();
    // An empty file name is what saleItemFiles gives for an item it does not find, so a save can
    // get here with one. All three fields are marked as edited, and still nothing may change.
    saveItemFields(tree, QString(), "wpn_x", {"5", "1", true, true, true, true});
    QCOMPARE(readBytes(file), QByteArray("[wpn_x]\r\ncost = 1\r\nslot = 2\r\n"));
    // A typed slot that is no integer refuses the whole save: the price is
    // not written either.
    QVERIFY_THROWS_EXCEPTION(EConvertError, saveItemFields(tree, file, "wpn_x", {"7", "", false, true, false, true}));
    QCOMPARE(readBytes(file), QByteArray("[wpn_x]\r\ncost = 1\r\nslot = 2\r\n"));
}

void TestTraderModel::offerValue_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("percent"); // empty: the user set none
    QTest::addColumn<QString>("written"); // empty: nothing is written
    // The old probability is carried over as text, not by way of a percentage, so 0.88 stays 0.88.
    QTest::newRow("count only keeps 0.88") << "1, 0.88" << "2" << "" << "2, 0.88";
    QTest::newRow("count only keeps the spelling") << "1,0.66" << "3" << "" << "3,0.66";
    // Turned into whole percent and back, this would come out as 0.33.
    QTest::newRow("count only keeps 0.333") << "1, 0.333" << "1" << "" << "1, 0.333";
    // The value has three parts between commas: 2 is the count, and "0,5" is read as 0.5 and
    // written back with a point.
    QTest::newRow("comma decimal: as the editor reads it") << "2, 0,5" << "2" << "" << "2, 0.5";
    QTest::newRow("no probability: as shown, 100 %") << "5" << "9" << "" << "9, 1";
    QTest::newRow("set probability") << "1, 0.88" << "1" << "50" << "1, 0.5";
    QTest::newRow("set probability, two decimals") << "1, 0.5" << "1" << "75" << "1, 0.75";
    // The probability cannot be read and the user gave none, so there is nothing sound to write
    // with the new count and the offer stays as it is.
    QTest::newRow("unreadable: nothing") << "1.30, 1.30" << "1" << "" << "";
    // With a percentage from the user the old text is no longer needed, and the offer can be
    // written: 100 gives 1.
    QTest::newRow("unreadable, probability set") << "1.30, 1.30" << "1" << "100" << "1, 1";
}

void TestTraderModel::offerValue()
{
    QFETCH(QString, current);
    QFETCH(QString, count);
    QFETCH(QString, percent);
    QFETCH(QString, written);
    // The qualified name is needed: inside this class a plain offerValue means the test slot,
    // which hides the function of the namespace. An empty column becomes nullopt, since an empty
    // string would be a percentage the user had typed.
    const std::optional<QString> value =
        Kvelar::offerValue(current, count, percent.isEmpty() ? std::nullopt : std::optional<QString>(percent));
    QCOMPARE(value.value_or(QString()), written);
}

// A DLTX trade tree: a section with a key written twice, a child section,
// a mod file that adds, changes and takes off offers, and one that belongs
// to a sibling trade file. After each write the tree is read again and the
// game's value checked.
void TestTraderModel::tradeOffersAsTheGameStocksThem()
{
    const QString misc = m_dir.filePath("trade/gamedata/configs/misc/");
    const QByteArray trade = "[trader]\r\nbuy_supplies = supplies_1\r\n\r\n"
                             "[supplies_1]\r\n"
                             "wpn_pm         = 1, 0.88\r\n"
                             "salicidic_acid = 2, 1\r\n"
                             "ammo_9x18      = 10, 0.5\r\n"
                             "wpn_mp5        = 1, 0.5\r\n"
                             "salicidic_acid = 1, 1 ; the later one\r\n"
                             "\r\n"
                             "[supplies_2]:supplies_1\r\n"
                             "medkit = 3, 0.75\r\n";
    const QByteArray mod = "![supplies_1]\r\n"
                           "wpn_fort17 = 1, 0.3\r\n"
                           "ammo_9x18  = 20, 0.5\r\n"
                           "!wpn_mp5\r\n";
    const QString root = misc + "trade_x.ltx", modFile = misc + "mod_trade_x_ppp.ltx";
    writeBytes(root, trade);
    writeBytes(modFile, mod);
    // This file's presence is what decides the ownership of the next one. mod_trade_x_y_more.ltx
    // also begins with mod_trade_x_, but with trade_x_y.ltx there it belongs to that longer name,
    // and sibling_only must not show up in trade_x.
    writeBytes(misc + "trade_x_y.ltx", "[supplies_1]\r\n");
    writeBytes(misc + "mod_trade_x_y_more.ltx", "![supplies_1]\r\nsibling_only = 1, 1\r\n"); // trade_x_y's
    const auto load = [&] { return GameTree::load(root); };
    // Puts an offer on one line as item, value, origin, giving section, file and line. In the
    // origin, 0 is a line of the section itself, 1 one from a parent and 2 one from a mod file.
    const auto offers = [](const GameTree &tree, const QString &section) {
        QStringList list;
        for (const TradeOffer &o : tradeOffers(tree, section))
            list << QString("%1=%2 %3 [%4] %5:%6").arg(o.item, o.value).arg(int(o.origin)).arg(o.from, QFileInfo(o.file).fileName()).arg(o.line);
        return list;
    };

    GameTree tree = load();
    QCOMPARE(tree.rules(), TreeRules::Dltx);
    // Values come back without blanks. salicidic_acid keeps the place of its first line but has
    // the value of the later one. ammo_9x18 keeps its place too, with the mod's 20 instead of 10;
    // wpn_fort17, new in the mod, comes last, and wpn_mp5 is gone.
    QCOMPARE(offers(tree, "supplies_1"), (QStringList{"wpn_pm=1,0.88 0 [supplies_1] trade_x.ltx:5",
                                                     "salicidic_acid=1,1 0 [supplies_1] trade_x.ltx:9",
                                                     "ammo_9x18=20,0.5 2 [supplies_1] mod_trade_x_ppp.ltx:3",
                                                     "wpn_fort17=1,0.3 2 [supplies_1] mod_trade_x_ppp.ltx:2"}));
    // The child's own offers come first, then the parent's as the mod file leaves them. What
    // reaches the child through the parent has origin 1, even where the line stands in the mod
    // file.
    QCOMPARE(offers(tree, "supplies_2"), (QStringList{"medkit=3,0.75 0 [supplies_2] trade_x.ltx:12",
                                                     "wpn_pm=1,0.88 1 [supplies_1] trade_x.ltx:5",
                                                     "salicidic_acid=1,1 1 [supplies_1] trade_x.ltx:9",
                                                     "ammo_9x18=20,0.5 1 [supplies_1] mod_trade_x_ppp.ltx:3",
                                                     "wpn_fort17=1,0.3 1 [supplies_1] mod_trade_x_ppp.ltx:2"}));

    // Each change lands on the line the game reads, and nowhere else.
    QStringList touched;
    const auto note = [&](const QString &path) { touched << QFileInfo(path).fileName(); };
    // The path may come back with the platform's own separators, while root was built with forward
    // slashes, so it is converted before the comparison.
    QCOMPARE(QDir::fromNativeSeparators(writeOffer(tree, "supplies_1", "salicidic_acid", "3, 1", note)), root);
    QCOMPARE(readBytes(root), QByteArray(trade).replace("= 1, 1 ; the", "= 3, 1 ; the"));
    tree = load();
    QCOMPARE(tradeOffer(tree, "supplies_1", "salicidic_acid")->value, QString("3,1"));

    // The root has a line for this item as well, with 10. The mod file's line is the one in force,
    // so that is the one to change.
    writeOffer(tree, "supplies_1", "ammo_9x18", "30, 0.5", note);
    QCOMPARE(readBytes(modFile), QByteArray(mod).replace("20, 0.5", "30, 0.5"));
    tree = load();
    // An inherited offer changed: a line of the child's own.
    const QByteArray rootNow = readBytes(root);
    writeOffer(tree, "supplies_2", "wpn_pm", "2, 0.88", note);
    QCOMPARE(readBytes(root), QByteArray(rootNow).replace("medkit = 3, 0.75\r\n", "medkit = 3, 0.75\r\nwpn_pm=2, 0.88\r\n"));
    tree = load();
    // The child now has its own line, and the parent must still say 0.88 with a count of 1: an
    // edit in the child may not reach the sections that share the parent.
    QCOMPARE(tradeOffer(tree, "supplies_2", "wpn_pm")->origin, TradeOffer::Own);
    QCOMPARE(tradeOffer(tree, "supplies_1", "wpn_pm")->value, QString("1,0.88"));
    // Put back on sale what the mod file takes off: in place of its `!item`.
    writeOffer(tree, "supplies_1", "wpn_mp5", "1, 0.25", note);
    QCOMPARE(readBytes(modFile), QByteArray(mod).replace("20, 0.5", "30, 0.5").replace("!wpn_mp5", "wpn_mp5 = 1, 0.25"));
    tree = load();
    QCOMPARE(tradeOffer(tree, "supplies_1", "wpn_mp5")->value, QString("1,0.25"));

    // Taken off: the mod's offer by its own `!item`; own lines all go; what
    // a parent gives cannot be taken off in the child.
    removeOffer(tree, "supplies_1", "wpn_fort17", note);
    tree = load();
    QVERIFY(!tradeOffer(tree, "supplies_1", "wpn_fort17"));
    QVERIFY(readBytes(modFile).contains("!wpn_fort17\r\n"));
    // Both lines have to go. With just the later one removed, the earlier "2, 1" would take effect
    // and the item would be back on sale.
    removeOffer(tree, "supplies_1", "salicidic_acid", note);
    tree = load();
    QVERIFY(!tradeOffer(tree, "supplies_1", "salicidic_acid"));
    QVERIFY(!readBytes(root).contains("salicidic_acid"));
    // Deleting the mod's line would bring back the root's 10, so it is turned into a removal and
    // the root's line stays.
    removeOffer(tree, "supplies_1", "ammo_9x18", note); // own line and the mod's: the mod's says `!`
    tree = load();
    QVERIFY(!tradeOffer(tree, "supplies_1", "ammo_9x18"));
    QVERIFY(readBytes(root).contains("ammo_9x18      = 10, 0.5\r\n"));
    const QByteArray before = readBytes(root);
    const std::optional<QString> refused = offerRemovalRefused(tree, "supplies_2", "wpn_fort17");
    QVERIFY(!refused); // the parent no longer stocks it
    // wpn_mp5 was put back on sale in the parent above, so the child inherits it again. The
    // refusal names the section where it can be taken off.
    QVERIFY(offerRemovalRefused(tree, "supplies_2", "wpn_mp5").value_or("").contains("[supplies_1]"));
    removeOffer(tree, "supplies_2", "wpn_mp5", note);
    QCOMPARE(readBytes(root), before);
    QVERIFY(!touched.contains("trade_x_y.ltx") && !touched.contains("mod_trade_x_y_more.ltx"));
    QCOMPARE(readBytes(misc + "mod_trade_x_y_more.ltx"), QByteArray("![supplies_1]\r\nsibling_only = 1, 1\r\n"));
}

// Without mod files the same rules hold by the released engines' reading.
void TestTraderModel::vanillaTradeOffers()
{
    const QString root = m_dir.filePath("vanilla/trade_v.ltx");
    writeBytes(root, "#include \"presets.ltx\"\n[supplies_2]:preset\nammo = 1, 0.5\n");
    writeBytes(m_dir.filePath("vanilla/presets.ltx"), "[preset]\nwpn_ak = 1, 0.3\n");
    GameTree tree = GameTree::load(root);
    // The rules follow from what lies beside the root: with no mod file for it in the folder, the
    // tree is read without DLTX.
    QCOMPARE(tree.rules(), TreeRules::Vanilla);
    QCOMPARE(tradeOffers(tree, "supplies_2").size(), 2);
    // The offer comes from [preset], so the refusal points to the file that holds it, which here
    // is not the root.
    QVERIFY(offerRemovalRefused(tree, "supplies_2", "wpn_ak").value_or("").contains("presets.ltx"));
    // A new offer goes into the section's own block, in its file.
    writeOffer(tree, "supplies_2", "wpn_pm", "1, 1");
    QCOMPARE(readBytes(root), QByteArray("#include \"presets.ltx\"\n[supplies_2]:preset\nammo = 1, 0.5\nwpn_pm=1, 1\n"));
    // The tree is loaded again because the write before has changed the root. The section is
    // defined in the included file, so the change goes there.
    writeOffer(GameTree::load(root), "preset", "wpn_ak", "2, 0.3");
    QCOMPARE(readBytes(m_dir.filePath("vanilla/presets.ltx")), QByteArray("[preset]\nwpn_ak = 2, 0.3\n"));

    // A line with no value keeps a trader from an item: no offer. Put on
    // sale, it gets its value in place.
    const QString sell = m_dir.filePath("vanilla/trade_s.ltx");
    writeBytes(sell, "[sell]\nwpn_pm = 1, 1\naf_medusa ; not sold\nwpn_ak =\n");
    tree = GameTree::load(sell);
    // Three items are listed, but af_medusa has no value and neither does "wpn_ak =", which leaves
    // wpn_pm as the one offer.
    QCOMPARE(tradeOffers(tree, "sell").size(), 1);
    writeOffer(tree, "sell", "af_medusa", "1, 0.5");
    // Loaded again, as the write before changed this file and the old tree no longer matches it.
    // The new value follows the equals sign directly, while af_medusa got " = " because it had no
    // sign at all.
    writeOffer(GameTree::load(sell), "sell", "wpn_ak", "2, 1");
    // (an empty value is replaced where it starts, as every write does)
    QCOMPARE(readBytes(sell), QByteArray("[sell]\nwpn_pm = 1, 1\naf_medusa = 1, 0.5 ; not sold\nwpn_ak =2, 1\n"));
}

// The addon's file: made like system.ltx (here UTF-8 with a byte order
// mark and LF), one override block per section, a key's line replaced on a
// later change; the sibling rule; a later mod file that hides a change.
void TestTraderModel::addonFiles()
{
    const QString folder = m_dir.filePath("addon/");
    // The character after \xBF must not be a hex digit, or the compiler would read it as part of
    // the escape; the bracket ends it here.
    writeBytes(folder + "system.ltx", "\xEF\xBB\xBF[wpn_x]\ncost = 1\nslot = 2\n[wpn_y]\ncost = 3\n");
    writeBytes(folder + "mod_system_zz.ltx", "![wpn_y]\ncost = 9\n");
    QVERIFY(isAddonName("my_fix_2") && !isAddonName("my fix") && !isAddonName("мод") && !isAddonName(""));
    // The addon name is put in lower case for the file name, so My_Fix and my_fix lead to the same
    // file.
    const QString file = addonFileOf(folder + "system.ltx", "My_Fix");
    QCOMPARE(QFileInfo(file).fileName(), QString("mod_system_my_fix.ltx"));
    QStringList touched;
    const auto note = [&](const QString &path) { touched << path; };
    // The file does not exist yet. Its byte order mark and line ends are taken from system.ltx,
    // passed as the file to be like.
    writeAddonKey(file, folder + "system.ltx", "wpn_x", "cost", QString("5"), note);
    // A new file starts with the line that marks it as this addon's.
    QCOMPARE(readBytes(file), QByteArray("\xEF\xBB\xBF; Kvelar addon: my_fix\n![wpn_x]\ncost = 5\n"));
    writeAddonKey(file, folder + "system.ltx", "wpn_x", "slot", QString("3"), note);
    writeAddonKey(file, folder + "system.ltx", "wpn_x", "cost", QString("6"), note);
    // Given in capitals, the section still comes out as [wpn_y], so one section does not end up
    // with two blocks that differ in letter case.
    writeAddonKey(file, folder + "system.ltx", "WPN_Y", "cost", QString("7"), note);
    QCOMPARE(readBytes(file), QByteArray("\xEF\xBB\xBF; Kvelar addon: my_fix\n![wpn_x]\ncost = 6\nslot = 3\n![wpn_y]\ncost = 7\n"));
    writeAddonKey(file, folder + "system.ltx", "wpn_x", "slot", std::nullopt, note); // taken off
    writeAddonKey(file, folder + "system.ltx", "wpn_x", "slot", QString("4"), note); // and given again
    QCOMPARE(readBytes(file), QByteArray("\xEF\xBB\xBF; Kvelar addon: my_fix\n![wpn_x]\ncost = 6\nslot = 4\n![wpn_y]\ncost = 7\n"));
    // Six calls, six announcements: the one that creates the file and the one that takes a key off
    // count like the rest.
    QCOMPARE(touched.size(), 6);
    QCOMPARE(readBytes(folder + "system.ltx"), QByteArray("\xEF\xBB\xBF[wpn_x]\ncost = 1\nslot = 2\n[wpn_y]\ncost = 3\n"));
    const GameTree tree = GameTree::load(folder + "system.ltx");
    QCOMPARE(tree.value("wpn_x", "cost").value, QString("6"));
    // What a later mod file hides is named, with a name that loads after it.
    WriteChoice choice{folder, true, TreeRules::Dltx, folder + "system.ltx", true, "my_fix"};
    // Planned but not applied; hiddenChanges needs just the plan and the tree. The later mod file
    // has no block for wpn_x, so nothing hides this cost.
    QVERIFY(hiddenChanges(planAddonKeys(file, folder + "system.ltx", "wpn_x", {{"cost", "6"}}, "my_fix"), tree, choice).isEmpty());
    const QList<HiddenChange> hidden =
        hiddenChanges(planAddonKeys(file, folder + "system.ltx", "wpn_y", {{"cost", "7"}}, "my_fix"), tree, choice);
    QCOMPARE(hidden.size(), 1);
    // The addon's 7 loses to the 9 in mod_system_zz.ltx, as zz loads after my_fix. The winner is
    // given as file and line, and mod_system_zzmy_fix.ltx would sort after it.
    QCOMPARE(hidden[0].winner, QString("mod_system_zz.ltx:2"));
    QCOMPARE(hidden[0].proposedName, QString("zzmy_fix"));

    writeBytes(folder + "misc/trade_freedom.ltx", "[s]\n");
    writeBytes(folder + "misc/trade_freedom_ashot.ltx", "[s]\n");
    QVERIFY(!addonFileRefused(folder + "misc/trade_freedom.ltx", "my_fix"));
    // The file would be mod_trade_freedom_ashot_fix.ltx, which reads as the mod file of
    // trade_freedom_ashot with the name fix. The addon would then change the wrong trader, so the
    // name is refused and the sibling named.
    QVERIFY(addonFileRefused(folder + "misc/trade_freedom.ltx", "ashot_fix").value_or("").contains("trade_freedom_ashot.ltx"));
    // Leads to that same file name, but here it belongs to the trade file that is meant.
    QVERIFY(!addonFileRefused(folder + "misc/trade_freedom_ashot.ltx", "fix"));
}

void TestTraderModel::undo()
{
    const QString a = m_dir.filePath("undo_a.ltx"), b = m_dir.filePath("undo_b.ltx"), c = m_dir.filePath("undo_c.ltx");
    writeBytes(a, "[s]\r\nk = 1\r\n");
    writeBytes(b, "[s]\n");
    UndoStack stack;
    // Step 1 changes a and creates c; step 2 changes a and b.
    stack.begin("first");
    // A file has to be touched before it is written, since this is when its old content, or the
    // fact that it does not exist, can still be recorded.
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
    // Had the empty step been kept, its name would stand here and the user's next undo would seem
    // to do nothing.
    QCOMPARE(stack.nextDescription(), QString("second"));

    // Changed outside since: refused, nothing written, the step stays.
    writeBytes(b, "[s]\nx=1\nouter=1\n");
    UndoStack::Result refused = stack.undo();
    QVERIFY(!refused.done);
    QCOMPARE(refused.changed.size(), 1);
    QCOMPARE(QDir::fromNativeSeparators(refused.changed.first()), b);
    // File a had not been changed from outside, but it is in the same step as b. A step is undone
    // as a whole or not at all, so a still holds 3.
    QCOMPARE(readBytes(a), QByteArray("[s]\r\nk = 3\r\n"));
    // Puts back the bytes the step had left in b. The undo below then goes through, so what counts
    // is the content and not that the file was written in between.
    writeBytes(b, "[s]\nx=1\n");

    QVERIFY(stack.undo().done);
    // The first undo goes back one step, to the 2 written by step 1, not to the 1 from the start.
    QCOMPARE(readBytes(a), QByteArray("[s]\r\nk = 2\r\n"));
    QCOMPARE(readBytes(b), QByteArray("[s]\n"));
    const UndoStack::Result first = stack.undo();
    QVERIFY(first.done);
    QCOMPARE(first.description, QString("first"));
    QCOMPARE(readBytes(a), QByteArray("[s]\r\nk = 1\r\n"));
    QVERIFY(!QFile::exists(c)); // it did not exist before
    QVERIFY(stack.isEmpty());
    // Undo on an empty stack is allowed and reports that nothing was done.
    QVERIFY(!stack.undo().done);
}

// Builds a main with a QCoreApplication, so the test runs without a display. The moc file is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestTraderModel)
#include "test_trader_model.moc"
