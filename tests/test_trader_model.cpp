// The trader editor's rules without a window: sections, prices, new
// offers, defining files, which rows a save writes, and what it writes.
#include "editor/ItemValues.h"
#include "core/Numbers.h"
#include "core/TIniFile.h"
#include "tests/TestFiles.h"
#include "editor/TraderModel.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Kvelar;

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

private:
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

void TestTraderModel::gameValues_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QString>("price"); // "-": absent
    QTest::addColumn<int>("slot");      // -100: absent
    QTest::addColumn<bool>("quest");
    QTest::newRow("slot with a comment") << QByteArray("slot \t = 2\t\t; // secondary\r\ncost = 1500 ; old\r\n") << "1500" << 2 << false;
    QTest::newRow("negative slot") << QByteArray("slot = -1\r\n") << "-" << -1 << false;
    QTest::newRow("slot no number") << QByteArray("slot = abc\r\n") << "-" << 0 << false;
    QTest::newRow("quest with a comment") << QByteArray("quest_item = true ; note\r\n") << "-" << -100 << true;
    QTest::newRow("quest TRUE") << QByteArray("quest_item = TRUE\r\n") << "-" << -100 << true;
    QTest::newRow("quest 1") << QByteArray("quest_item = 1\r\n") << "-" << -100 << false;
    QTest::newRow("price 12.5") << QByteArray("cost = 12.5\r\n") << "12" << -100 << false;
    QTest::newRow("price begins with a letter") << QByteArray("cost = abc\r\n") << "" << -100 << false;
    QTest::newRow("empty price") << QByteArray("cost =\r\n") << "" << -100 << false;
}

void TestTraderModel::gameValues()
{
    QFETCH(QByteArray, section);
    QFETCH(QString, price);
    QFETCH(int, slot);
    QFETCH(bool, quest);
    const QString file = m_dir.filePath(QString("items%1.ltx").arg(++m_files));
    writeBytes(file, "[wpn_x]:wpn_base\r\n" + section + "[wpn_y]\r\ncost = 7\r\n");
    const ItemProperties shown = readItemProperties(file, "wpn_x");
    QCOMPARE(shown.price.value_or("-"), price);
    QCOMPARE(shown.slot.value_or(-100), slot);
    QCOMPARE(shown.quest, quest);
}

void TestTraderModel::itemFields_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<bool>("quest");
    QTest::addColumn<bool>("slotEdited");
    QTest::addColumn<bool>("questEdited");
    QTest::addColumn<QByteArray>("after");
    const QByteArray item = "[wpn_x]:wpn_base\r\ncost = 100 ; old\r\nslot = 2 ; // secondary\r\nquest_item = TRUE\r\n";
    QTest::newRow("price only") << item << "150" << "5" << false << false << false
                                << QByteArray(item).replace("= 100 ;", "= 150 ;");
    QTest::newRow("same price, nothing changes") << item << "100" << "2" << true << false << false << item;
    QTest::newRow("typed slot") << item << "100" << "3" << true << true << false
                                << QByteArray(item).replace("= 2 ;", "= 3 ;");
    QTest::newRow("typed slot, same value") << item << "100" << "2" << true << true << false << item;
    QTest::newRow("quest box changed") << item << "100" << "2" << false << false << true
                                       << QByteArray(item).replace("TRUE", "false");
    QTest::newRow("quest box back to the file's") << item << "100" << "2" << true << false << true << item;
    QTest::newRow("price нет, slot нет") << item << "нет" << "нет" << true << true << false << item;
    QTest::newRow("no cost yet: added") << QByteArray("[wpn_x]\r\nslot = 1\r\n") << "9" << "1" << false << false << false
                                        << QByteArray("[wpn_x]\r\nslot = 1\r\ncost=9\r\n");
    QTest::newRow("no slot key: none added") << QByteArray("[wpn_x]\r\ncost = 1\r\n") << "1" << "4" << true << true << true
                                             << QByteArray("[wpn_x]\r\ncost = 1\r\n");
}

void TestTraderModel::itemFields()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, price);
    QFETCH(QString, slot);
    QFETCH(bool, quest);
    QFETCH(bool, slotEdited);
    QFETCH(bool, questEdited);
    QFETCH(QByteArray, after);
    const QString file = m_dir.filePath(QString("save%1.ltx").arg(++m_files));
    writeBytes(file, before);
    saveItemFields(file, "wpn_x", {price, slot, quest, slotEdited, questEdited});
    QCOMPARE(readBytes(file), after);
}

void TestTraderModel::unknownDefinitionAndBadSlot()
{
    // No defining file: nothing is written anywhere.
    const QStringList filesBefore = QDir(m_dir.path()).entryList(QDir::Files);
    saveItemFields(QString(), "wpn_x", {"5", "1", true, true, true});
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), filesBefore);
    // A typed slot that is no integer stops the save after the price.
    const QString file = m_dir.filePath("bad.ltx");
    writeBytes(file, "[wpn_x]\r\ncost = 1\r\nslot = 2\r\n");
    QVERIFY_THROWS_EXCEPTION(EConvertError, saveItemFields(file, "wpn_x", {"7", "", false, true, false}));
    QCOMPARE(readBytes(file), QByteArray("[wpn_x]\r\ncost = 7\r\nslot = 2\r\n"));
}

QTEST_GUILESS_MAIN(TestTraderModel)
#include "test_trader_model.moc"
