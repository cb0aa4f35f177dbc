// The trader editor: supply values, trader and section choice, item
// inspection, assortment changes, saving, the viewer and the list search.
#include "core/Numbers.h"
#include "tests/ScriptedPlatform.h"
#include "tests/TestFiles.h"
#include "editor/SupplyValue.h"
#include "app/TForm1.h"
#include "app/AnalysisPage.h"
#include "app/EditorPage.h"
#include "core/TextCodec.h"
#include "ui_TForm1.h"

#include "analysis/GameTree.h"

#include "core/FixedTexts.h"
#include "core/Language.h"
#include "core/VirtualFiles.h"
#include "tests/CliRun.h"
#include "tests/ArchivePacker.h"

#include <QCheckBox>
#include <QPushButton>
#include <QLabel>
#include <QJsonObject>
#include <QJsonDocument>
#include <QJsonArray>
#include <QLineEdit>
#include <QTreeWidget>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QtTest>

using namespace Kvelar;

namespace {

const QString kItems = "; Оружие и артефакты\r\n"
                       "[wpn_pm]:wpn_base\r\n"
                       "cost        = 1500 ; цена\r\n"
                       "slot        = 2\r\n"
                       "quest_item  = TRUE\r\n"
                       "\r\n"
                       "[wpn_ak]:wpn_base\r\n"
                       "cost = 12.5\r\n"
                       "\r\n"
                       "[wpn_bad]:wpn_base\r\n"
                       "cost = abc\r\n"
                       "[wpn_empty]:wpn_base\r\n"
                       "cost =\r\n"
                       "quest_item = yes\r\n"
                       "[af_medusa]:af_base\r\n"
                       "quest_item = True\r\n"
                       "[wpn_val]:wpn_base\r\n"
                       "cost\t\t= 2000\r\n"
                       "slot \t\t\t = 2\t\t; // secondary\r\n"
                       "[wpn_neg]:wpn_base\r\n"
                       "slot = -1\r\n"
                       "quest_item = true ; note\r\n"
                       "[wpn_odd]:wpn_base\r\n"
                       "slot = abc\r\n"
                       "; конец\r\n";
const QString kOutfits = "[novice_outfit]:outfit_base\r\n"
                         "cost = 3000\r\n"
                         "slot = 6\r\n"
                         "quest_item = 1\r\n"
                         "[wpn_pm]:wpn_base\r\n"
                         "cost = 999\r\n"
                         "slot = 1\r\n"
                         "[Wpn_ak]:wpn_base\r\n";
const QString kTrade = "; торговец\r\n"
                       "[trader]\r\n"
                       "buy_condition = generic_buy\r\n"
                       "[generic_buy]\r\n"
                       "wpn_pm = 1, 1\r\n"
                       "[supplies_start]\r\n"
                       "wpn_pm    = 1, 0.5   ; редко\r\n"
                       "af_medusa = 2, 0,5\r\n"
                       "unknown_item = 5\r\n"
                       "\r\n"
                       "[supplies_three]\r\n"
                       "a = 1\r\n"
                       "b = 1\r\n"
                       "c = 1\r\n"
                       "[supplies_two]\r\n"
                       "a = 1\r\n"
                       "b = 1\r\n";

// Expected bytes stand in golden files under tests/fixtures/editor/, one per
// file a step writes; KVELAR_WRITE_GOLDEN=1 writes them from what the
// program does (check every change of them by eye).
QByteArray golden(const QByteArray &actual, const QString &name)
{
    const QString path = QStringLiteral(KVELAR_FIXTURES "/editor/") + name;
    if (qEnvironmentVariableIntValue("KVELAR_WRITE_GOLDEN"))
        writeBytes(path, actual);
    return readBytes(path);
}
#define QCOMPARE_GOLDEN(actual, name) QCOMPARE(actual, golden(actual, name))

} // namespace

class TestEditor : public QObject
{
    Q_OBJECT

private slots:
    void formatFixed_data();
    void formatFixed();
    void probabilityText_data();
    void probabilityText();
    void parseSupplyValue_data();
    void parseSupplyValue();

    void init();
    void cleanup();
    void sectionFilter_data();
    void sectionFilter();
    void catalogueInspection_data();
    void catalogueInspection();
    void offerInspection();
    void addOffers();
    void addDuplicatesAndCase();
    void addWithoutSection();
    void removeOffers_data();
    void removeOffers();
    void buttonsFollowCheckMarks();
    void singleSaveOnCatalogue();
    void bulkSaveOnCatalogue();
    void clickingThroughWritesNoSlot();
    void bulkSaveOfTypedSlotAndQuest();
    void saveOnSaleList();
    void bulkSaveOverSaleListWithoutSaleChecks();
    void prices_data();
    void prices();
    void refusedWrite();
    void viewer();
    void search();
    void mailLink();
    void realTradeFile();
    void inheritedPriceAndUndo();
    void realWeaponsKeepTheirSlots();
    void tradeTreeInTheWindow();
    void countsNeverOverlap();
    void addonInTheWindow();
    void staleAnalysis();
    void realTreeSave();
    void realTreeInstalled();
    void realTreeMo2();
    void realTreeNames_data();
    void realTreeNames();
    void writeDecisions_data();
    void writeDecisions();

private:
    void startWith(const QString &trade);
    void pickTrader(int index = 0);
    void pickSection(const QString &name);
    void click(TListBox *list, int row);
    void check(TCheckListBox *list, int row, bool on = true);
    int row(TListBox *list, const QString &text);
    void typeSlot(const QString &text);
    void typePrice(const QString &text);

    QTemporaryDir *m_dir = nullptr;
    ScriptedPlatform *m_platform = nullptr;
    TForm1 *m_form = nullptr;
    Ui::TForm1 *ui = nullptr;
    QString m_items, m_outfits, m_trade;
};

void TestEditor::formatFixed_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("text");
    QTest::newRow("half up") << 1 << 0.25 << "0.3";
    QTest::newRow("exact") << 1 << 0.5 << "0.5";
    QTest::newRow("binary 0.35") << 1 << 0.35 << "0.4";
    QTest::newRow("small") << 1 << 0.04 << "0.0";
    QTest::newRow("to one") << 1 << 0.96 << "1.0";
    QTest::newRow("two decimals") << 2 << 1.005 << "1.01";
    QTest::newRow("no decimals") << 0 << 2.5 << "3";
    QTest::newRow("no grouping") << 1 << 12345.67 << "12345.7";
    QTest::newRow("negative") << 1 << -0.25 << "-0.3";
}

void TestEditor::formatFixed()
{
    QFETCH(int, decimals);
    QFETCH(double, x);
    QFETCH(QString, text);
    QCOMPARE(FormatFixed(quint8(decimals), x), text);
}

void TestEditor::probabilityText_data()
{
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("text");
    const QList<QPair<QString, QString>> rows = {
        // With the decimals each needs: 88 % stays 0.88, not 0.9.
        {"100", "1"}, {"90", "0.9"}, {"50", "0.5"}, {"10", "0.1"}, {"25", "0.25"}, {"5", "0.05"},
        {"0", "0"}, {"4", "0.04"}, {"95", "0.95"}, {"99", "0.99"}, {"70", "0.7"}, {"88", "0.88"},
        {"33,3", "0.333"}, {"12.5", "0.125"},
    };
    for (const auto &[percent, text] : rows)
        QTest::newRow(qPrintable(percent)) << percent << text;
}

void TestEditor::probabilityText()
{
    QFETCH(QString, percent);
    QFETCH(QString, text);
    QCOMPARE(ProbabilityText(percent), text);
    QCOMPARE(SupplyValueText("3", percent), "3, " + text);
}

void TestEditor::parseSupplyValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("percent"); // empty: conversion failed
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("missing"); // what the engine reads for no probability
    const QStringList none;
    QTest::newRow("point") << "1, 0.5" << "1" << "50" << none << QString();
    QTest::newRow("comma") << "1, 0,5" << "1" << "50" << none << QString();
    QTest::newRow("two digits") << "2, 0.35" << "2" << "35" << none << QString();
    QTest::newRow("fraction") << "1, 0.333" << "1" << "33,3" << none << QString();
    QTest::newRow("one") << "2, 1" << "2" << "100" << none << QString();
    QTest::newRow("one point zero") << "1, 1.0" << "1" << "100" << none << QString();
    QTest::newRow("zero point zero") << "1, 0.0" << "1" << "0" << none << QString();
    // One character is the number it is: `5, 0` is never stocked.
    QTest::newRow("zero") << "1, 0" << "1" << "0" << none << QString();
    QTest::newRow("zero, count five") << "5, 0" << "5" << "0" << none << QString();
    QTest::newRow("two") << "1, 2" << "1" << "100" << QStringList{"Значение 200% превышает допустимое!"} << QString();
    QTest::newRow("count only") << "5" << "5" << "100" << none << QString();
    QTest::newRow("count only, vanilla CoP") << "5" << "5" << "0" << none << "0";
    QTest::newRow("comma, no probability") << "5," << "5" << "0" << none << "0";
    QTest::newRow("empty") << "" << "" << "100" << none << QString();
    QTest::newRow("above 100") << "1, 1.5" << "1" << "100" << QStringList{"Значение 150% превышает допустимое!"} << QString();
    QTest::newRow("count too large") << "1000, 0.5" << "1000" << "50"
                                     << QStringList{"Количество превышает максимальное значение!"} << QString();
    QTest::newRow("inline comment") << "1, 0.5 ; rare" << "1" << "50" << none << QString();
    QTest::newRow("third field") << "1, 0.5, 3" << "1" << "" << QStringList{"'0,5,3' is not a valid floating point value"} << QString();
    QTest::newRow("no leading digit") << "1, .5" << "1" << "" << QStringList{"'.,' is not a valid floating point value"} << QString();
    QTest::newRow("blank before comma") << "1 , 0.5" << "1" << "" << QStringList{"',,.5' is not a valid floating point value"} << QString();
}

void TestEditor::parseSupplyValue()
{
    QFETCH(QString, value);
    QFETCH(QString, count);
    QFETCH(QString, percent);
    QFETCH(QStringList, messages);
    QFETCH(QString, missing);
    const ParsedSupplyValue parsed = ParseSupplyValue(value, missing.isEmpty() ? QString("100") : missing);
    QCOMPARE(parsed.count, count);
    QCOMPARE(parsed.percent.value_or(QString()), percent);
    // What the editor writes for what it shows reads back the same.
    if (!percent.isEmpty() && messages.isEmpty() && !count.isEmpty())
        QCOMPARE(ParseSupplyValue(SupplyValueText(count, percent)).percent.value_or(QString()), percent);
    QStringList shown;
    if (parsed.countTooLarge)
        shown << "Количество превышает максимальное значение!";
    for (const QString &m : {parsed.percentTooLarge, parsed.conversionError})
        if (!m.isEmpty())
            shown << m;
    QCOMPARE(shown, messages);
}

void TestEditor::init()
{
    m_dir = new QTemporaryDir;
    m_platform = new ScriptedPlatform;
    m_platform->exeDir = m_dir->filePath("program");
    QDir().mkpath(m_platform->exeDir);
    const QString config = m_dir->filePath("game/gamedata/config/");
    writeBytes(config + "system.ltx", "#include \"Items.ltx\"\r\n#include \"outfits.ltx\"\r\n");
    m_items = config + "items.ltx";
    m_outfits = config + "outfits.ltx";
    m_trade = m_dir->filePath("game/trade.ltx");
    writeBytes(m_items, cp1251(kItems));
    writeBytes(m_outfits, cp1251(kOutfits));
}

void TestEditor::cleanup()
{
    delete m_form;
    m_form = nullptr;
    delete m_platform;
    delete m_dir;
}

void TestEditor::startWith(const QString &trade)
{
    writeBytes(m_trade, cp1251(trade));
    writeBytes(m_platform->exeDir + "/Kvelar.ini",
               cp1251("[SoC]\r\nGamePath=" + m_dir->filePath("game") + "\r\n[Traders_SoC]\r\nСидорович=" + m_trade + "\r\n"));
    m_form = new TForm1(*m_platform);
    ui = m_form->controls();
    ui->BitBtn1->click();
    QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->texts().join(u'\n')));
}

void TestEditor::pickTrader(int index)
{
    ui->ComboBoxEx1->setCurrentIndex(index);
    emit ui->ComboBoxEx1->activated(index);
}

void TestEditor::pickSection(const QString &name)
{
    const int index = ui->ComboBoxEx2->findText(name);
    QVERIFY(index >= 0);
    ui->ComboBoxEx2->setCurrentIndex(index);
    emit ui->ComboBoxEx2->activated(index);
}

void TestEditor::click(TListBox *list, int row)
{
    list->setItemIndex(row);
    emit list->clicked();
}

void TestEditor::check(TCheckListBox *list, int row, bool on)
{
    list->setChecked(row, on);
    emit list->clickCheck();
}

// Replaces the slot field's text with keys, as a user does.
void TestEditor::typePrice(const QString &text)
{
    ui->Edit7->selectAll();
    QTest::keyClick(ui->Edit7, Qt::Key_Backspace);
    QTest::keyClicks(ui->Edit7, text);
    QCOMPARE(ui->Edit7->text(), text);
}

void TestEditor::typeSlot(const QString &text)
{
    ui->Edit8->selectAll();
    QTest::keyClick(ui->Edit8, Qt::Key_Backspace);
    QTest::keyClicks(ui->Edit8, text);
    QCOMPARE(ui->Edit8->text(), text);
}

int TestEditor::row(TListBox *list, const QString &text)
{
    return int(list->texts().indexOf(text));
}

void TestEditor::sectionFilter_data()
{
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("game layout") << QStringList{"trader", "generic_buy", "supplies_start", "generic_sell"}
                                 << QStringList{"supplies_start", "generic_sell"};
    QTest::newRow("single section kept") << QStringList{"trader"} << QStringList{"trader"};
    QTest::newRow("two buys then c") << QStringList{"a_buy", "b_buy", "c"} << QStringList{"c"};
    QTest::newRow("a then buy") << QStringList{"a", "b_buy"} << QStringList{"a"};
    QTest::newRow("buy then b") << QStringList{"a_buy", "b"} << QStringList{"b"};
    QTest::newRow("case matters") << QStringList{"Trader_1", "generic_BUY", "supplies_trader"}
                                  << QStringList{"Trader_1", "generic_BUY"};
}

void TestEditor::sectionFilter()
{
    QFETCH(QStringList, sections);
    QFETCH(QStringList, listed);
    QString trade;
    for (const QString &s : sections)
        trade += "[" + s + "]\r\nk = 1\r\n";
    startWith(trade);
    pickTrader();
    QStringList shown;
    for (int i = 0; i < ui->ComboBoxEx2->count(); ++i)
        shown << ui->ComboBoxEx2->itemText(i);
    QCOMPARE(shown, listed);
    QCOMPARE(ui->ComboBoxEx2->currentText(), QString()); // no section chosen yet
    QVERIFY(m_form->state().TraderFileOpen);
}

void TestEditor::catalogueInspection_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("price");
    QTest::addColumn<bool>("priceEnabled");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<bool>("quest");
    QTest::newRow("price with comment, slot, TRUE") << "wpn_pm" << "1500" << true << "2" << true;
    QTest::newRow("price 12.5, no slot") << "wpn_ak" << "12" << true << "нет" << false;
    QTest::newRow("letter first") << "wpn_bad" << "" << true << "нет" << false;
    QTest::newRow("empty price, yes") << "wpn_empty" << "" << true << "нет" << true;
    QTest::newRow("price from parent only, True") << "af_medusa" << "нет" << false << "нет" << true;
    QTest::newRow("quest 1") << "novice_outfit" << "3000" << true << "6" << true;
    // Read as the game reads them: up to the first ';', trimmed.
    QTest::newRow("slot with comment") << "wpn_val" << "2000" << true << "2" << false;
    QTest::newRow("negative slot, quest with comment") << "wpn_neg" << "нет" << false << "-1" << true;
    QTest::newRow("slot no number") << "wpn_odd" << "нет" << false << "0" << false;
}

void TestEditor::catalogueInspection()
{
    QFETCH(QString, item);
    QFETCH(QString, price);
    QFETCH(bool, priceEnabled);
    QFETCH(QString, slot);
    QFETCH(bool, quest);
    startWith(kTrade);
    ui->Edit3->setText("7");
    ui->Edit4->setText("33,3");
    ui->CheckBox1->setChecked(!quest);
    const int r = row(ui->CheckListBox1, item);
    click(ui->CheckListBox1, r);
    QCOMPARE(ui->Edit7->text(), price);
    QCOMPARE(ui->Edit7->isEnabled(), priceEnabled);
    QCOMPARE(ui->Edit8->text(), slot);
    QCOMPARE(ui->Edit8->isEnabled(), slot != "нет");
    QCOMPARE(ui->CheckBox1->isChecked(), quest);
    QCOMPARE(ui->Edit3->text(), QString("1")); // a catalogue click resets count and percentage
    QCOMPARE(ui->Edit4->text(), QString("100"));
    const QString file = m_form->state().ItemCatalogue[size_t(r)].IFName;
    QCOMPARE(ui->StatusBar1->simpleText(), file);
    QCOMPARE(m_form->state().ViewerArgs, " " + file);
    QCOMPARE(m_form->state().ActiveList, 1);
    QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->texts().join(u'\n')));
}

void TestEditor::offerInspection()
{
    startWith(kTrade);
    QCOMPARE(m_form->state().ViewerArgs, QString()); // before any click
    pickTrader();
    pickSection("supplies_start");
    QCOMPARE(ui->CheckListBox2->texts(), (QStringList{"wpn_pm", "af_medusa", "unknown_item"}));
    QCOMPARE(ui->Label6->text(), QString("3"));
    QVERIFY(!ui->BitBtn5->isEnabled());

    // wpn_pm stands twice in the catalogue: the later file defines the offer,
    // and its values are the ones the game keeps, of the first definition.
    click(ui->CheckListBox2, 0);
    QCOMPARE(m_form->state().ActiveList, 0);
    const QString status = ui->StatusBar1->simpleText();
    QVERIFY2(status.startsWith(QDir::toNativeSeparators(m_dir->filePath("game/gamedata/config/outfits.ltx")) + " ← [wpn_pm] ")
                 && status.endsWith(QDir::toNativeSeparators(m_items).section(QDir::separator(), -1), Qt::CaseInsensitive),
             qPrintable(status));
    QCOMPARE(ui->Edit7->text(), QString("1500"));
    QCOMPARE(ui->Edit8->text(), QString("2"));
    QCOMPARE((QStringList{ui->Edit3->text(), ui->Edit4->text()}), (QStringList{"1", "50"}));
    QCOMPARE(m_form->state().ViewerArgs, " " + m_trade); // the trader file
    click(ui->CheckListBox2, 1);
    QCOMPARE((QStringList{ui->Edit3->text(), ui->Edit4->text()}), (QStringList{"2", "50"}));
    QVERIFY(ui->CheckBox1->isChecked());
    click(ui->CheckListBox2, 2); // no catalogue entry of that name
    QCOMPARE(ui->StatusBar1->simpleText(), QString());
    QCOMPARE(ui->Edit7->text(), QString("нет"));
    QVERIFY(!ui->Edit7->isEnabled());
    QCOMPARE((QStringList{ui->Edit3->text(), ui->Edit4->text()}), (QStringList{"5", "100"}));
    QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->texts().join(u'\n')));
    QCOMPARE(m_form->state().SaleItemFiles.size(), 3);

    // An empty section gives an empty list.
    writeBytes(m_trade, cp1251(kTrade + "[supplies_empty]\r\n"));
    pickTrader();
    QCOMPARE(ui->CheckListBox2->count(), 0); // a new trader choice empties the list
    pickSection("supplies_empty");
    QCOMPARE(ui->Label6->text(), QString("0"));
}

void TestEditor::addOffers()
{
    startWith(kTrade);
    pickTrader();
    pickSection("supplies_start");
    check(ui->CheckListBox1, row(ui->CheckListBox1, "novice_outfit"));
    check(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_ak"));
    QCOMPARE(ui->Label15->text(), QString("2"));
    QVERIFY(ui->BitBtn4->isEnabled());
    ui->Edit3->setText("3");
    ui->UpDown2->stepBy(-1);
    ui->UpDown2->stepBy(-1);
    ui->UpDown2->stepBy(-1);
    ui->UpDown2->stepBy(-1);
    ui->UpDown2->stepBy(-1);
    QCOMPARE(ui->Edit4->text(), QString("50"));
    ui->BitBtn4->click();
    QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->texts().join(u'\n')));
    QCOMPARE_GOLDEN(readBytes(m_trade), "addOffers-1-trade.ltx");
    QCOMPARE(ui->CheckListBox2->texts(), (QStringList{"wpn_pm", "af_medusa", "unknown_item", "wpn_ak", "novice_outfit"}));
    QCOMPARE(ui->Label17->text(), QString("2"));
    QCOMPARE(m_form->state().AddedCount, 2);
    QCOMPARE(ui->CheckListBox1->checkedCount(), 0);
    QCOMPARE(ui->Label15->text(), QString("0"));
    QCOMPARE(m_form->state().CheckedCatalogueCount, 0);
    QCOMPARE(ui->Label6->text(), QString("3")); // not counted again by the add
    // A new trader choice resets the added count.
    pickTrader();
    QCOMPARE(ui->Label17->text(), QString("0"));
}

void TestEditor::addDuplicatesAndCase()
{
    startWith(kTrade);
    pickTrader();
    pickSection("supplies_start");
    // wpn_pm stands twice in the catalogue and is on sale: nothing written.
    check(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_pm"));
    check(ui->CheckListBox1, int(ui->CheckListBox1->texts().lastIndexOf("wpn_pm")));
    ui->BitBtn4->click();
    QCOMPARE(readBytes(m_trade), cp1251(kTrade));
    QCOMPARE(ui->Label17->text(), QString("0"));
    QCOMPARE(ui->CheckListBox1->checkedCount(), 0);
    QCOMPARE(ui->Label15->text(), QString("0"));

    // A name that differs only in case is no duplicate: appended and written
    // (the file's names compare without case, so the offer's value changes).
    pickSection("supplies_two");
    check(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_ak"));
    check(ui->CheckListBox1, row(ui->CheckListBox1, "Wpn_ak"));
    ui->BitBtn4->click();
    QCOMPARE(ui->CheckListBox2->texts(), (QStringList{"a", "b", "wpn_ak", "Wpn_ak"}));
    QCOMPARE(TIniFile(m_trade).ReadSection("supplies_two"), (QStringList{"a", "b", "wpn_ak"}));
}

void TestEditor::addWithoutSection()
{
    startWith(kTrade);
    check(ui->CheckListBox1, 0);
    ui->BitBtn4->click(); // no trader: the sale list is empty
    QCOMPARE(m_platform->texts(), QStringList{"Не выбран торговец!"});
    pickTrader();
    pickSection("supplies_start");
    ui->ComboBoxEx2->setCurrentIndex(-1); // the section choice lost, the list kept
    ui->BitBtn4->click();
    check(ui->CheckListBox2, 0);
    ui->BitBtn5->click();
    QCOMPARE(m_platform->texts(), (QStringList{"Не выбран торговец!", "Не выбран торговец!", "Не выбран торговец!"}));
    QCOMPARE(readBytes(m_trade), cp1251(kTrade));
}

void TestEditor::removeOffers_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("buttonAfter");
    QTest::newRow("three of three") << "supplies_three" << false; // the third pass finds the list empty
    QTest::newRow("two of two") << "supplies_two" << true;
}

void TestEditor::removeOffers()
{
    QFETCH(QString, section);
    QFETCH(bool, buttonAfter);
    startWith(kTrade);
    pickTrader();
    pickSection(section);
    for (int i = 0; i < ui->CheckListBox2->count(); ++i)
        check(ui->CheckListBox2, i);
    QVERIFY(ui->BitBtn5->isEnabled());
    ui->BitBtn5->click();
    QCOMPARE(ui->CheckListBox2->count(), 0);
    QCOMPARE(ui->Label6->text(), QString("0"));
    QCOMPARE(ui->Label14->text(), QString("0"));
    QCOMPARE(ui->BitBtn5->isEnabled(), buttonAfter);
    QString expected = kTrade;
    const qsizetype at = expected.indexOf("[" + section + "]\r\n") + section.size() + 4;
    expected.remove(at, section == "supplies_two" ? 14 : 21);
    QCOMPARE(readBytes(m_trade), cp1251(expected));
}

void TestEditor::buttonsFollowCheckMarks()
{
    startWith(kTrade);
    pickTrader();
    pickSection("supplies_start");
    check(ui->CheckListBox1, 0);
    QVERIFY(ui->BitBtn4->isEnabled() && ui->BitBtn9->isEnabled());
    check(ui->CheckListBox1, 0, false); // the last catalogue mark goes
    QVERIFY(ui->BitBtn4->isEnabled());
    QVERIFY(!ui->BitBtn9->isEnabled());
    check(ui->CheckListBox2, 1);
    QVERIFY(ui->BitBtn5->isEnabled() && ui->BitBtn9->isEnabled());
    QCOMPARE(ui->Label14->text(), QString("1"));
    check(ui->CheckListBox2, 1, false);
    QVERIFY(!ui->BitBtn5->isEnabled() && !ui->BitBtn9->isEnabled());

    // Stepping count or probability with the catalogue active disables
    // saving, even right after a key in the price field enabled it.
    click(ui->CheckListBox1, 0);
    QTest::keyClick(ui->Edit7, Qt::Key_5);
    QVERIFY(ui->BitBtn9->isEnabled());
    ui->UpDown1->stepBy(+1);
    QVERIFY(!ui->BitBtn9->isEnabled());
    click(ui->CheckListBox2, 0);
    ui->UpDown2->stepBy(+1);
    QVERIFY(ui->BitBtn9->isEnabled());
    // Typing a count enables saving as the arrows do (on an offer only);
    // the quest box enables saving on focus.
    ui->BitBtn9->setEnabled(false);
    QTest::keyClick(ui->Edit3, Qt::Key_4);
    QVERIFY(ui->BitBtn9->isEnabled());
    click(ui->CheckListBox1, 0);
    QTest::keyClick(ui->Edit3, Qt::Key_4);
    QVERIFY(!ui->BitBtn9->isEnabled());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    ui->PageControl1->setCurrentWidget(ui->TabSheet2);
    ui->CheckBox1->setFocus(Qt::TabFocusReason);
    QVERIFY(ui->BitBtn9->isEnabled());
    // Showing an item never marks the slot as edited; the user's keys do.
    click(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_pm"));
    click(ui->CheckListBox1, row(ui->CheckListBox1, "novice_outfit"));
    QVERIFY(!m_form->state().SlotEdited);
    QTest::keyClick(ui->Edit8, Qt::Key_Backspace);
    QVERIFY(m_form->state().SlotEdited);
}

void TestEditor::singleSaveOnCatalogue()
{
    startWith(kTrade);
    const int pm = row(ui->CheckListBox1, "wpn_pm");
    click(ui->CheckListBox1, pm);
    typePrice("1750");
    typeSlot("3");
    ui->CheckBox1->setChecked(false);
    // The selected entry is saved though unchecked; another check mark goes.
    check(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_ak"));
    ui->BitBtn9->setEnabled(true);
    ui->BitBtn9->click();
    QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->texts().join(u'\n')));
    QCOMPARE_GOLDEN(readBytes(m_items), "singleSaveOnCatalogue-1-items.ltx");
    QCOMPARE(readBytes(m_outfits), cp1251(kOutfits));
    QCOMPARE(readBytes(m_trade), cp1251(kTrade)); // no offer from a catalogue save
    QCOMPARE(ui->CheckListBox1->checkedCount(), 0);
    QCOMPARE(ui->Label15->text(), QString("0"));
    QVERIFY(!ui->BitBtn9->isEnabled());
    QVERIFY(!m_form->state().SlotEdited);
}

void TestEditor::bulkSaveOnCatalogue()
{
    startWith(kTrade);
    check(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_ak"));
    check(ui->CheckListBox1, row(ui->CheckListBox1, "af_medusa"));
    click(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_ak"));
    typePrice("300");
    ui->BitBtn9->click();
    QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->texts().join(u'\n')));
    // cost replaced, cost added where missing; no slot (the field shows
    // "нет"), and af_medusa keeps its quest flag: the box was never touched.
    QCOMPARE_GOLDEN(readBytes(m_items), "bulkSaveOnCatalogue-1-items.ltx");
    QCOMPARE(ui->CheckListBox1->checkedCount(), 0);
    QCOMPARE(m_form->state().CheckedCatalogueCount, 0);
}

void TestEditor::clickingThroughWritesNoSlot()
{
    startWith(kTrade);
    // Items with other slots shown first: the field changes, the user typed nothing.
    click(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_pm"));
    click(ui->CheckListBox1, row(ui->CheckListBox1, "novice_outfit"));
    click(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_val"));
    QCOMPARE(ui->Edit8->text(), QString("2"));
    ui->BitBtn9->setEnabled(true);
    ui->BitBtn9->click();
    QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->texts().join(u'\n')));
    QCOMPARE(readBytes(m_items), cp1251(kItems));
    QCOMPARE(readBytes(m_outfits), cp1251(kOutfits));

    // A new price changes the cost line alone.
    click(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_pm"));
    click(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_val"));
    ui->Edit7->clear();
    QTest::keyClicks(ui->Edit7, "2100"); // a key in the price field enables saving
    ui->BitBtn9->click();
    QCOMPARE_GOLDEN(readBytes(m_items), "clickingThroughWritesNoSlot-1-items.ltx");

    // Bulk: three checked items get the price; no slot, no quest flag moves.
    for (const char *item : {"wpn_pm", "wpn_val", "wpn_neg"})
        check(ui->CheckListBox1, row(ui->CheckListBox1, item));
    click(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_val"));
    ui->Edit7->clear();
    QTest::keyClicks(ui->Edit7, "777"); // a key in the price field enables saving
    ui->BitBtn9->click();
    QCOMPARE_GOLDEN(readBytes(m_items), "clickingThroughWritesNoSlot-2-items.ltx");
    QCOMPARE(readBytes(m_outfits), cp1251(kOutfits));
}

void TestEditor::bulkSaveOfTypedSlotAndQuest()
{
    startWith(kTrade);
    for (const char *item : {"wpn_val", "wpn_odd", "wpn_neg"})
        check(ui->CheckListBox1, row(ui->CheckListBox1, item));
    click(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_val"));
    typeSlot("3");
    ui->CheckBox1->setChecked(true); // wpn_neg already says true: unchanged
    ui->BitBtn9->click();
    QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->texts().join(u'\n')));
    QCOMPARE_GOLDEN(readBytes(m_items), "bulkSaveOfTypedSlotAndQuest-1-items.ltx");
    // Unchecking the box does reach every checked item that has the flag.
    check(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_neg"));
    check(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_pm"));
    click(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_neg"));
    ui->CheckBox1->setChecked(false);
    ui->BitBtn9->setEnabled(true);
    ui->BitBtn9->click();
    QCOMPARE(TIniFile(m_items).ReadString("wpn_neg", "quest_item", ""), QString("false ; note"));
    QCOMPARE(TIniFile(m_items).ReadString("wpn_pm", "quest_item", ""), QString("false"));
}

void TestEditor::saveOnSaleList()
{
    startWith(kTrade);
    pickTrader();
    pickSection("supplies_start");
    click(ui->CheckListBox2, 0); // wpn_pm, defined last in outfits.ltx
    typeSlot("4");
    ui->Edit3->setText("4");
    ui->Edit4->setText("30");
    ui->BitBtn9->setEnabled(true);
    ui->BitBtn9->click();
    QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->texts().join(u'\n')));
    QCOMPARE_GOLDEN(readBytes(m_outfits), "saveOnSaleList-1-outfits.ltx");
    QCOMPARE(readBytes(m_items), cp1251(kItems));
    QCOMPARE_GOLDEN(readBytes(m_trade), "saveOnSaleList-2-trade.ltx");

    // An offer no catalogue entry names: its offer is saved, no item file touched.
    click(ui->CheckListBox2, 2);
    ui->Edit3->setText("9");
    ui->BitBtn9->setEnabled(true);
    ui->BitBtn9->click();
    QCOMPARE(readBytes(m_items), cp1251(kItems));
    QCOMPARE_GOLDEN(readBytes(m_outfits), "saveOnSaleList-3-outfits.ltx");
    QCOMPARE(TIniFile(m_trade).ReadString("supplies_start", "unknown_item", ""), QString("9, 1"));

    // Bulk over the sale list: every checked offer gets the count; the
    // probability the user did not set stays each offer's own.
    click(ui->CheckListBox2, 1); // af_medusa: no price, no slot of its own
    check(ui->CheckListBox2, 0);
    check(ui->CheckListBox2, 1);
    ui->Edit3->setText("2");
    ui->BitBtn9->click();
    QCOMPARE(TIniFile(m_trade).ReadString("supplies_start", "wpn_pm", ""), QString("2, 0.3   ; rare").replace("rare", "редко"));
    QCOMPARE(TIniFile(m_trade).ReadString("supplies_start", "af_medusa", ""), QString("2, 0.5"));
    QCOMPARE(TIniFile(m_outfits).ReadString("wpn_pm", "cost", ""), QString("999")); // "нет" leaves cost
    QCOMPARE(TIniFile(m_outfits).ReadString("wpn_pm", "slot", ""), QString("4"));
    QCOMPARE(ui->CheckListBox2->checkedCount(), 0);
    QCOMPARE(ui->Label14->text(), QString("0"));
}

void TestEditor::bulkSaveOverSaleListWithoutSaleChecks()
{
    startWith(kTrade);
    pickTrader();
    pickSection("supplies_start");
    check(ui->CheckListBox1, 0);
    check(ui->CheckListBox1, 1);
    click(ui->CheckListBox2, 0);
    ui->BitBtn9->click();
    QCOMPARE(readBytes(m_items), cp1251(kItems));
    QCOMPARE(readBytes(m_outfits), cp1251(kOutfits));
    QCOMPARE(readBytes(m_trade), cp1251(kTrade));
    QVERIFY(!ui->BitBtn9->isEnabled());
    QCOMPARE(ui->Label14->text(), QString("0"));
    QCOMPARE(ui->Label15->text(), QString("2")); // the catalogue's marks are untouched
    QVERIFY(!m_form->state().SlotEdited);
}

// The price rule itself is the model's (test_trader_model); here, that the
// save button follows it.
void TestEditor::prices_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<bool>("saved");
    QTest::newRow("10") << "10" << true;
    QTest::newRow("05") << "05" << false;
    QTest::newRow("empty") << "" << false;
}

void TestEditor::prices()
{
    QFETCH(QString, price);
    QFETCH(bool, saved);
    startWith(kTrade);
    click(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_ak"));
    typePrice(price);
    m_form->state().SlotEdited = true;
    ui->BitBtn9->setEnabled(true);
    ui->BitBtn9->click();
    QCOMPARE(TIniFile(m_items).ReadString("wpn_ak", "cost", ""), saved ? price : QString("12.5"));
    QCOMPARE(m_platform->texts(), saved ? QStringList() : QStringList{"Неправильно введена цена !"});
    QCOMPARE(ui->BitBtn9->isEnabled(), !saved);
    QVERIFY(!m_form->state().SlotEdited);
}

void TestEditor::refusedWrite()
{
    startWith(kTrade);
    pickTrader();
    pickSection("supplies_start");
    QFile::setPermissions(m_trade, QFileDevice::ReadOwner);
    check(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_ak"));
    ui->BitBtn4->click();
    QCOMPARE(m_platform->texts(), QStringList{Kvelar::Texts::unableToWrite(QDir::toNativeSeparators(m_trade))});
    QCOMPARE(readBytes(m_trade), cp1251(kTrade));
    QCOMPARE(ui->CheckListBox2->count(), 3); // nothing shown that the file lacks
    QCOMPARE(ui->Label15->text(), QString("1"));
    // A slot that is no number stops the save with a clear error.
    QFile::setPermissions(m_trade, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    click(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_pm"));
    typeSlot("");
    ui->BitBtn9->click();
    QCOMPARE(m_platform->texts().last(), QString("'' is not a valid integer value"));
    QCOMPARE(TIniFile(m_items).ReadString("wpn_pm", "cost", ""), QString("1500 ; цена"));
}

void TestEditor::viewer()
{
    startWith(kTrade);
    ui->BitBtn8->click(); // nothing selected: nothing started
    QVERIFY(m_platform->viewerStarts.isEmpty());
    QVERIFY(!m_form->state().SettingsChanged);

    // Selected by the search, never clicked: no file to open.
    ui->Edit5->setText("af_");
    ui->BitBtn8->click();
    QCOMPARE(m_platform->clipboard, QString("af_medusa"));
    QCOMPARE(m_platform->texts(), QStringList{"Не могу запустить xdg-open!"});
    QVERIFY(m_form->state().SettingsChanged);

    click(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_ak"));
    ui->BitBtn8->click();
    QCOMPARE(m_platform->clipboard, QString("wpn_ak"));
    #ifdef Q_OS_WIN
    QCOMPARE(m_platform->viewerStarts.last(), QDir::toNativeSeparators(m_dir->filePath("game/gamedata/config/Items.ltx")));
#else
    QCOMPARE(m_platform->viewerStarts.last(), m_items); // the disk's spelling of Items.ltx
#endif

    pickTrader();
    pickSection("supplies_start");
    click(ui->CheckListBox2, 1);
    ui->BitBtn8->click();
    QCOMPARE(m_platform->clipboard, QString("af_medusa"));
    QCOMPARE(m_platform->viewerStarts.last(), QDir::toNativeSeparators(m_trade));
    QCOMPARE(m_platform->messages.size(), 1);
}

void TestEditor::search()
{
    startWith(kTrade);
    pickTrader();
    pickSection("supplies_start");
    click(ui->CheckListBox1, row(ui->CheckListBox1, "af_medusa"));
    const QString status = ui->StatusBar1->simpleText();
    ui->Edit5->setText("WPN_");
    QCOMPARE(ui->CheckListBox1->itemIndex(), row(ui->CheckListBox1, "wpn_pm"));
    ui->Edit5->setText("WPN_a");
    QCOMPARE(ui->CheckListBox1->itemIndex(), row(ui->CheckListBox1, "wpn_ak"));
    ui->Edit5->setText("WPN_ax"); // no entry continues: the selection stays
    QCOMPARE(ui->CheckListBox1->itemIndex(), row(ui->CheckListBox1, "wpn_ak"));
    ui->Edit5->setText("");
    QCOMPARE(ui->CheckListBox1->itemIndex(), row(ui->CheckListBox1, "wpn_ak"));
    QCOMPARE(ui->CheckListBox2->itemIndex(), -1); // the other list is not searched
    ui->Edit6->setText("UNK");
    QCOMPARE(ui->CheckListBox2->itemIndex(), 2);
    QCOMPARE(ui->CheckListBox1->itemIndex(), row(ui->CheckListBox1, "wpn_ak"));
    // A search is no click.
    QCOMPARE(ui->StatusBar1->simpleText(), status);
    QCOMPARE(m_form->state().ActiveList, 1);
    QCOMPARE(ui->CheckListBox1->checkedCount() + ui->CheckListBox2->checkedCount(), 0);
}

void TestEditor::mailLink()
{
    startWith(kTrade);
    emit ui->Label24->clicked();
    QCOMPARE(m_platform->openedUrls.size(), 1);
    const QUrl url = m_platform->openedUrls[0];
    QCOMPARE(url.scheme(), QString("mailto"));
    QCOMPARE(url.path(), QString("kvelar@example.org"));
    QCOMPARE(QUrlQuery(url).queryItemValue("subject"), QString("Kvelar ver. 1.4 beta"));
    QVERIFY(QUrlQuery(url).hasQueryItem("body"));
    ui->Label24->setToolTip("");
    emit ui->Label24->clicked();
    QVERIFY(m_platform->openedUrls[1].toString().startsWith("mailto:?subject="));
}

void TestEditor::realTradeFile()
{
    const QString game = QStringLiteral(KVELAR_REALDATA "/soc");
    const QString trade = game + "/gamedata/config/misc/trade_trader.ltx";
    if (!QFile::exists(trade))
        QSKIP("the real game tree is not here");
    writeBytes(m_platform->exeDir + "/Kvelar.ini",
               ("[SoC]\r\nGamePath=" + game + "\r\n[Traders_SoC]\r\nSidor=" + trade + "\r\n").toUtf8());
    m_form = new TForm1(*m_platform);
    ui = m_form->controls();
    ui->BitBtn1->click();
    pickTrader();
    QStringList sections;
    for (int i = 0; i < ui->ComboBoxEx2->count(); ++i)
        sections << ui->ComboBoxEx2->itemText(i);
    QVERIFY(!sections.isEmpty());
    for (const QString &s : sections)
        QVERIFY2(!s.contains("_buy") && !s.contains("trader"), qPrintable(s));
    pickSection(sections.first());
    QVERIFY(ui->CheckListBox2->count() > 0);
    // Every offer shows the price the game uses, its own or inherited; an
    // inherited one names where it comes from.
    const GameTree tree = GameTree::load(game + "/gamedata/config/system.ltx");
    int shown = 0, inherited = 0;
    for (int i = 0; i < ui->CheckListBox2->count(); ++i) {
        click(ui->CheckListBox2, i);
        const QString item = ui->CheckListBox2->itemText(i);
        const EffectiveValue cost = tree.value(item, "cost");
        QCOMPARE(ui->Edit7->text(), cost.found ? cost.value.section(QRegularExpression("\\D"), 0, 0) : QString("нет"));
        QCOMPARE(ui->Edit7->isEnabled(), cost.found);
        if (cost.found && cost.from != item) {
            QVERIFY2(ui->StatusBar1->simpleText().contains(" ← [" + cost.from + "] "), qPrintable(ui->StatusBar1->simpleText()));
            ++inherited;
        }
        ++shown;
    }
    QVERIFY(shown > 5);
    QVERIFY(inherited > 0);

    const QString shots = qEnvironmentVariable("KVELAR_SCREENSHOTS");
    if (!shots.isEmpty()) {
        // The last offer that inherits its price, as a modder sees it.
        for (int i = ui->CheckListBox2->count() - 1; i >= 0; --i) {
            click(ui->CheckListBox2, i);
            if (ui->StatusBar1->simpleText().contains(" ← "))
                break;
        }
        QDir().mkpath(shots);
        m_form->show();
        ui->PageControl1->setCurrentWidget(ui->TabSheet2);
        QCoreApplication::processEvents();
        QVERIFY(m_form->grab().save(shots + "/real-soc-editor.png"));
    }
}

// An inherited price is shown and saved into the item's own section; every
// kind of change the editor writes is taken back byte for byte, and an undo
// never touches a file changed since.
void TestEditor::inheritedPriceAndUndo()
{
    const QByteArray items = cp1251("; оружие\r\n[wpn_base]\r\ncost = 100 ; цена\r\nclass = WP_AK74\r\nslot = 2\r\n\r\n"
                                    "[wpn_a]:wpn_base ; a\r\nslot = 1\r\n\r\n[wpn_b]:wpn_base\r\n\r\n[wpn_c]:wpn_base\r\ncost = 5\r\n");
    writeBytes(m_items, items);
    writeBytes(m_outfits, "");
    startWith(kTrade);
    const QByteArray trade = readBytes(m_trade);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    ui->PageControl1->setCurrentWidget(ui->TabSheet2);
    const auto ctrlZ = [&] {
        ui->CheckListBox1->setFocus();
        QTest::keyClick(ui->CheckListBox1, Qt::Key_Z, Qt::ControlModifier);
    };

    click(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_a"));
    QCOMPARE(ui->Edit7->text(), QString("100"));
    QVERIFY(ui->Edit7->isEnabled());
    QCOMPARE(ui->Edit8->text(), QString("1"));
    const QString items_ = QDir::toNativeSeparators(m_items);
    // The include names the file "Items.ltx": so do the catalogue and the tree.
    const QString named = QDir::toNativeSeparators(m_dir->filePath("game/gamedata/config/Items.ltx"));
    QCOMPARE(ui->StatusBar1->simpleText(), named + " ← [wpn_base] " + named);

    // A new price: one cost line in the item's own section, nothing else.
    typePrice("150");
    ui->BitBtn9->click();
    QCOMPARE_GOLDEN(readBytes(m_items), "inheritedPriceAndUndo-1-items.ltx");
    ctrlZ();
    QCOMPARE(readBytes(m_items), items);
    QCOMPARE(ui->StatusBar1->simpleText(), QString("Отменено: сохранение"));
    QCOMPARE(ui->Edit7->text(), QString("100")); // the fields show the file again

    // Bulk over three items: two gain a line, one has its own replaced.
    for (const char *item : {"wpn_a", "wpn_b", "wpn_c"})
        check(ui->CheckListBox1, row(ui->CheckListBox1, item));
    typePrice("70");
    ui->BitBtn9->click();
    QCOMPARE_GOLDEN(readBytes(m_items), "inheritedPriceAndUndo-2-items.ltx");
    ctrlZ();
    QCOMPARE(readBytes(m_items), items);

    // Offers put on sale and taken off, each taken back.
    pickTrader();
    pickSection("supplies_start");
    check(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_b"));
    ui->BitBtn4->click();
    QVERIFY(ui->CheckListBox2->texts().contains("wpn_b"));
    QVERIFY(readBytes(m_trade) != trade);
    m_form->editor().UndoClick();
    QCOMPARE(readBytes(m_trade), trade);
    QVERIFY(!ui->CheckListBox2->texts().contains("wpn_b"));
    check(ui->CheckListBox2, 0);
    check(ui->CheckListBox2, 1);
    ui->BitBtn5->click();
    QCOMPARE(ui->CheckListBox2->count(), 1);
    m_form->editor().UndoClick();
    QCOMPARE(readBytes(m_trade), trade);
    QCOMPARE(ui->CheckListBox2->texts(), (QStringList{"wpn_pm", "af_medusa", "unknown_item"}));
    QCOMPARE(ui->StatusBar1->simpleText(), QString("Отменено: снятие с продажи"));

    // A file changed outside since: named, untouched, and the step stays.
    click(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_b"));
    typePrice("90");
    ui->BitBtn9->click();
    const QByteArray saved = readBytes(m_items);
    writeBytes(m_items, saved + "; edited by hand\r\n");
    m_form->editor().UndoClick();
    // The file as the system names it (letter case as on disk or as included).
    QCOMPARE(m_platform->texts().last().toLower(), ("Файл изменён после этого действия, отмена не выполнена:\n" + items_).toLower());
    QCOMPARE(readBytes(m_items), saved + "; edited by hand\r\n");
    writeBytes(m_items, saved);
    m_form->editor().UndoClick();
    QCOMPARE(readBytes(m_items), items);
    m_form->editor().UndoClick(); // back to the start of the run: nothing left
    QCOMPARE(ui->StatusBar1->simpleText(), QString("Отменять нечего"));
    QCOMPARE(readBytes(m_trade), trade);
}

// On a copy of the first game's tree: the weapons whose slot line carries a
// comment show the slot the game reads, and price saves touch cost lines only.
void TestEditor::realWeaponsKeepTheirSlots()
{
    const QString real = QStringLiteral(KVELAR_REALDATA "/soc");
    if (!QFile::exists(real + "/gamedata/config/system.ltx"))
        QSKIP("the real game tree is not here");
    const QString game = m_dir->filePath("soc");
    QDirIterator files(real, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        writeBytes(game + source.mid(real.size()), readBytes(source));
    }
    writeBytes(m_platform->exeDir + "/Kvelar.ini", ("[SoC]\r\nGamePath=" + game + "\r\n").toUtf8());
    m_form = new TForm1(*m_platform);
    ui = m_form->controls();
    ui->BitBtn1->click();
    const QString weapons = game + "/gamedata/config/weapons/";
    const QStringList names{"w_pm.ltx", "w_val.ltx", "w_mp5.ltx", "w_ak74u.ltx"};
    QHash<QString, QByteArray> before;
    for (const QString &name : names)
        before[name] = readBytes(weapons + name);

    click(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_pm"));
    QCOMPARE(ui->Edit8->text(), QString("1"));
    click(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_val"));
    QCOMPARE(ui->Edit8->text(), QString("2"));
    QCOMPARE(ui->Edit7->text(), QString("9000"));
    ui->Edit7->clear();
    QTest::keyClicks(ui->Edit7, "9500");
    ui->BitBtn9->click();
    QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->texts().join(u'\n')));
    QCOMPARE(readBytes(weapons + "w_val.ltx"), QByteArray(before["w_val.ltx"]).replace("= 9000\t;2400", "= 9500\t;2400"));
    QCOMPARE(readBytes(weapons + "w_pm.ltx"), before["w_pm.ltx"]);

    // Three checked weapons, a new price: three cost lines, no slot line.
    for (const char *item : {"wpn_val", "wpn_mp5", "wpn_ak74u"})
        check(ui->CheckListBox1, row(ui->CheckListBox1, item));
    click(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_pm"));
    ui->Edit7->clear();
    QTest::keyClicks(ui->Edit7, "777");
    ui->BitBtn9->click();
    QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->texts().join(u'\n')));
    QCOMPARE(readBytes(weapons + "w_val.ltx"), QByteArray(before["w_val.ltx"]).replace("= 9000\t;2400", "= 777\t;2400"));
    QCOMPARE(readBytes(weapons + "w_mp5.ltx"), QByteArray(before["w_mp5.ltx"]).replace("= 1100\t;2300", "= 777\t;2300"));
    QCOMPARE(readBytes(weapons + "w_ak74u.ltx"),
             QByteArray(before["w_ak74u.ltx"]).replace("= 1000\t\t\t\t; the price", "= 777\t\t\t\t; the price"));
    QCOMPARE(readBytes(weapons + "w_pm.ltx"), before["w_pm.ltx"]);
}

// The editor on a DLTX trade tree: a key written twice, a child section
// that inherits, a mod file that adds, changes and takes off offers. The
// list shows what the game stocks, each change lands where the game reads
// it (golden files), and undo takes every step back with its counters.
void TestEditor::tradeTreeInTheWindow()
{
    const QString misc = m_dir->filePath("game/gamedata/config/misc/");
    m_trade = misc + "trade_x.ltx";
    const QString modFile = misc + "mod_trade_x_ppp.ltx";
    const QByteArray mod = "; ppp\r\n![supplies_1]\r\nwpn_val = 1, 0.3\r\nwpn_ak  = 2, 0.5 ; more\r\n!wpn_neg\r\n";
    writeBytes(modFile, mod);
    startWith("[trader]\r\nbuy_supplies = supplies_2\r\n\r\n"
              "[supplies_1]\r\n"
              "wpn_pm    = 1, 0.88\r\n"
              "af_medusa = 2, 1\r\n"
              "wpn_ak    = 1, 0.5\r\n"
              "wpn_neg   = 1, 1\r\n"
              "af_medusa = 1, 1 ; the game reads this one\r\n"
              "wpn_bad   = 1.30, 1.30\r\n"
              "\r\n"
              "[supplies_2]:supplies_1\r\n"
              "novice_outfit = 1, 0.75\r\n");
    const QByteArray trade = readBytes(m_trade);
    pickTrader();
    pickSection("supplies_2");
    QCOMPARE(ui->CheckListBox2->texts(), (QStringList{"novice_outfit", "wpn_pm", "af_medusa", "wpn_ak", "wpn_bad", "wpn_val"}));
    QCOMPARE(ui->CheckListBox2->entryNote(0), QString());
    for (int row = 1; row < 6; ++row)
        QCOMPARE(ui->CheckListBox2->entryNote(row), QString("[supplies_1]"));
    QCOMPARE(ui->Label6->text(), QString("6"));
    pickSection("supplies_1");
    QCOMPARE(ui->CheckListBox2->texts(), (QStringList{"wpn_pm", "af_medusa", "wpn_ak", "wpn_bad", "wpn_val"}));
    QCOMPARE(ui->CheckListBox2->entryNote(2), QString("mod_trade_x_ppp.ltx"));
    QCOMPARE(ui->CheckListBox2->entryNote(4), QString("mod_trade_x_ppp.ltx"));

    const QString shots = qEnvironmentVariable("KVELAR_SCREENSHOTS");
    if (!shots.isEmpty()) {
        m_form->show();
        ui->PageControl1->setCurrentWidget(ui->TabSheet2);
        pickSection("supplies_2");
        click(ui->CheckListBox2, 3); // wpn_ak: the parent's, from the mod file
        QCoreApplication::processEvents();
        QDir().mkpath(shots);
        QVERIFY(m_form->grab().save(shots + "/editor-trade-offers.png"));
        pickSection("supplies_1");
    }

    // A key written twice: the later line is shown and changed.
    click(ui->CheckListBox2, 1);
    QCOMPARE((QStringList{ui->Edit3->text(), ui->Edit4->text()}), (QStringList{"1", "100"}));
    ui->UpDown1->stepBy(+1);
    QVERIFY(ui->BitBtn9->isEnabled());
    ui->BitBtn9->click();
    // The count alone: 0.88 stays 0.88.
    click(ui->CheckListBox2, 0);
    QCOMPARE(ui->Edit4->text(), QString("88"));
    ui->Edit3->selectAll();
    QTest::keyClicks(ui->Edit3, "2"); // typed, not stepped: saving is enabled all the same
    QVERIFY(ui->BitBtn9->isEnabled());
    ui->BitBtn9->click();
    QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->texts().join(u'\n')));
    QCOMPARE_GOLDEN(readBytes(m_trade), "tradeTreeInTheWindow-1-trade.ltx");
    // The mod file's offer: its line, not the base file's.
    click(ui->CheckListBox2, 2);
    QCOMPARE(ui->Edit3->text(), QString("2"));
    QVERIFY(ui->StatusBar1->simpleText().contains("mod_trade_x_ppp.ltx:4"));
    QCOMPARE(QDir::fromNativeSeparators(m_form->state().ViewerArgs), " " + modFile);
    ui->UpDown1->stepBy(+1);
    ui->BitBtn9->click();
    QCOMPARE(readBytes(modFile), QByteArray(mod).replace("2, 0.5 ; more", "3, 0.5 ; more"));
    QCOMPARE(readBytes(m_trade), golden(readBytes(m_trade), "tradeTreeInTheWindow-1-trade.ltx"));

    // A value the editor cannot read: a Russian message with file and line;
    // the fields keep what they showed and the save leaves the line alone.
    const QByteArray beforeBad = readBytes(m_trade);
    click(ui->CheckListBox2, 3);
    QCOMPARE(m_platform->texts().size(), 1);
    QVERIFY2(m_platform->texts().last().contains("«1.30, 1.30»") && m_platform->texts().last().contains("строка 10")
                 && m_platform->texts().last().contains("trade_x.ltx"),
             qPrintable(m_platform->texts().last()));
    QCOMPARE(ui->Edit3->text(), QString("3"));
    typePrice("1600");
    ui->BitBtn9->click();
    QCOMPARE(readBytes(m_trade), beforeBad);
    QCOMPARE(m_platform->texts().size(), 1); // the value is not read out again after the save
    m_platform->messages.clear();

    // An inherited offer changed: a line of the child's own; taking it off
    // there is refused, naming the parent.
    pickSection("supplies_2");
    click(ui->CheckListBox2, row(ui->CheckListBox2, "wpn_pm"));
    ui->UpDown1->stepBy(+1);
    ui->BitBtn9->click();
    QCOMPARE(ui->CheckListBox2->entryNote(row(ui->CheckListBox2, "wpn_pm")), QString());
    check(ui->CheckListBox2, row(ui->CheckListBox2, "af_medusa"));
    ui->BitBtn5->click();
    QCOMPARE(m_platform->texts().size(), 1);
    QVERIFY(m_platform->texts().last().contains("[supplies_1]"));
    QVERIFY(ui->CheckListBox2->texts().contains("af_medusa"));
    QCOMPARE_GOLDEN(readBytes(m_trade), "tradeTreeInTheWindow-2-trade.ltx");
    m_platform->messages.clear();

    // The mod file's own offer taken off by `!`, and the item it took off
    // put back on sale in its place.
    pickSection("supplies_1");
    check(ui->CheckListBox2, row(ui->CheckListBox2, "wpn_val"));
    ui->BitBtn5->click();
    QVERIFY(!ui->CheckListBox2->texts().contains("wpn_val"));
    check(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_neg"));
    ui->BitBtn4->click();
    QCOMPARE(ui->Label17->text(), QString("1"));
    QVERIFY(ui->CheckListBox2->texts().contains("wpn_neg"));
    QCOMPARE_GOLDEN(readBytes(modFile), "tradeTreeInTheWindow-3-mod.ltx");
    QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->texts().join(u'\n')));

    // Every step back, with the added count as it was.
    m_form->editor().UndoClick();
    QCOMPARE(ui->Label17->text(), QString("0"));
    QVERIFY(!ui->CheckListBox2->texts().contains("wpn_neg"));
    for (int i = 0; i < 20 && ui->StatusBar1->simpleText() != "Отменять нечего"; ++i)
        m_form->editor().UndoClick();
    QCOMPARE(readBytes(m_trade), trade);
    QCOMPARE(readBytes(modFile), mod);
    QCOMPARE(readBytes(m_items), cp1251(kItems));
    QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->texts().join(u'\n')));
}

// The counts of «Инфо» and of the editor's groups stay apart from the words
// beside them up to trees of 100,000 files and items.
void TestEditor::countsNeverOverlap()
{
    startWith(kTrade);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    for (const char *count : {"1290", "100000"}) {
        ui->Label2->setCaption(count);
        ui->Label4->setCaption(count);
        QVERIFY(ui->Label3->x() > ui->Label2->geometry().right());
        QVERIFY(ui->Label4->x() > ui->Label3->geometry().right());
        QVERIFY(ui->Label4->geometry().right() < ui->GroupBox2->geometry().right());
        for (TLabel *label : {ui->Label9, ui->Label15, ui->Label6, ui->Label14, ui->Label17}) {
            label->setCaption(count);
            QVERIFY(label->geometry().right() < label->parentWidget()->width());
        }
    }
    ui->Label2->setCaption("0");
    QCOMPARE(ui->Label3->x(), 126); // where the window has it
}

// On a DLTX tree the editor offers the modder's own addon: with it on, a
// price and an offer go into the addon's files only, the model reads them
// from there, and Ctrl+Z removes a file the change created.
void TestEditor::addonInTheWindow()
{
    startWith(kTrade);
    auto *addonBox = m_form->findChild<QCheckBox *>("AddonCheck");
    auto *name = m_form->findChild<QLineEdit *>("AddonName");
    QVERIFY(addonBox && name);
    QVERIFY(addonBox->isHidden()); // a vanilla tree reads no addon files

    const QString config = m_dir->filePath("game/gamedata/config/");
    writeBytes(config + "mod_system_base.ltx", "![wpn_ak]\r\ninv_name = x\r\n");
    m_form->analysis().BitBtn1Click(); // the button stays grey after an analysis
    QVERIFY(!addonBox->isHidden());
    QVERIFY(!addonBox->isChecked()); // off by default
    // The name: Latin letters, digits and '_' only; kept in the settings file.
    name->setText("мой мод");
    emit name->editingFinished();
    QCOMPARE(m_platform->texts().last(), QString("Имя своего мода может состоять только из латинских букв, цифр и знака «_»."));
    QCOMPARE(name->text(), QString());
    name->setText("my_fix");
    emit name->editingFinished();
    QCOMPARE(TIniFile(m_platform->exeDir + "/Kvelar.ini").ReadString("SoC", "AddonName", ""), QString("my_fix"));
    m_platform->messages.clear();
    addonBox->setChecked(true);

    const QByteArray items = readBytes(m_items), outfits = readBytes(m_outfits), trade = readBytes(m_trade);
    click(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_val"));
    typePrice("2500");
    ui->BitBtn9->click();
    QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->texts().join(u'\n')));
    const QString addon = config + "mod_system_my_fix.ltx";
    QCOMPARE(readBytes(addon), QByteArray("; Kvelar addon: my_fix\r\n![wpn_val]\r\ncost = 2500\r\n"));
    // Where it went: the file's name whole, then its folder in the game.
    QCOMPARE(ui->StatusBar1->simpleText(),
             QString("Записано: mod_system_my_fix.ltx (новый файл) — %1").arg(QDir::toNativeSeparators("gamedata/config")));
    QCOMPARE(readBytes(m_items), items);
    const GameTree tree = GameTree::load(config + "system.ltx");
    QCOMPARE(tree.value("wpn_val", "cost").value, QString("2500"));
    QCOMPARE(QFileInfo(tree.files().value(tree.value("wpn_val", "cost").file)).fileName(), QString("mod_system_my_fix.ltx"));

    // An offer put on sale: into the trader's addon file, beside it.
    pickTrader();
    pickSection("supplies_start");
    check(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_val"));
    ui->BitBtn4->click();
    QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->texts().join(u'\n')));
    QCOMPARE(readBytes(m_dir->filePath("game/mod_trade_my_fix.ltx")),
             QByteArray("; Kvelar addon: my_fix\r\n![supplies_start]\r\nwpn_val = 1, 1\r\n"));
    QCOMPARE(readBytes(m_trade), trade);
    QVERIFY(ui->CheckListBox2->texts().contains("wpn_val"));
    QCOMPARE(ui->CheckListBox2->entryNote(row(ui->CheckListBox2, "wpn_val")), QString("mod_trade_my_fix.ltx"));

    const QString shots = qEnvironmentVariable("KVELAR_SCREENSHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        m_form->show();
        ui->PageControl1->setCurrentWidget(ui->TabSheet2);
        QCoreApplication::processEvents();
        QVERIFY(m_form->grab().save(shots + "/editor-addon.png"));
    }

    // Taken back: the files the changes created are gone.
    m_form->editor().UndoClick();
    QVERIFY(!QFile::exists(m_dir->filePath("game/mod_trade_my_fix.ltx")));
    m_form->editor().UndoClick();
    QVERIFY(!QFile::exists(addon));
    QCOMPARE(readBytes(m_items), items);
    QCOMPARE(readBytes(m_outfits), outfits);

    // A mod file loaded later hides the change: written all the same, the
    // fields show what the game ends with, and a message names the file and
    // line that win and a name that would load after it.
    writeBytes(config + "mod_system_zzz.ltx", "![wpn_val]\r\ncost = 7\r\n");
    click(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_val"));
    QCOMPARE(ui->Edit7->text(), QString("7"));
    typePrice("2600");
    m_platform->messages.clear();
    ui->BitBtn9->click();
    QCOMPARE(readBytes(addon), QByteArray("; Kvelar addon: my_fix\r\n![wpn_val]\r\ncost = 2600\r\n"));
    QCOMPARE(ui->Edit7->text(), QString("7"));
    QCOMPARE(m_platform->texts().size(), 1);
    const QString hidden = m_platform->texts().first();
    QVERIFY2(hidden.contains(QDir::toNativeSeparators("gamedata/config/mod_system_zzz.ltx:2")) && hidden.contains("«zzzmy_fix»"),
             qPrintable(hidden));
}

// An analysis belongs to its folder: another game folder drops what was
// read of the old one from every page, and nothing is written on a tree
// read before the folder or the edition changed.
void TestEditor::staleAnalysis()
{
    startWith(kTrade);
    const QString other = m_dir->filePath("other");
    copyTree(m_dir->filePath("game"), other);
    const QByteArray items = readBytes(m_items);

    // The folder the analysis read is no longer the one chosen: refused.
    click(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_pm"));
    typePrice("1700");
    m_form->state().GamePath = other;
    ui->BitBtn9->click();
    QCOMPARE(m_platform->texts().size(), 1);
    QVERIFY2(m_platform->texts().first().contains("«Анализ»"), qPrintable(m_platform->texts().first()));
    QCOMPARE(readBytes(m_items), items);
    m_form->state().GamePath = m_dir->filePath("game");

    // Chosen through «Открыть»: the analysis's lists, the editor's, the
    // check's and the prices' empty, «Анализ» ready.
    m_form->show();
    ui->PageControl1->setCurrentWidget(m_form->findChild<QWidget *>("PricesSheet"));
    QVERIFY(m_form->findChild<QTreeWidget *>("PricesTable")->topLevelItemCount() > 0);
    m_platform->folderAnswers.enqueue(other);
    ui->BitBtn7->click();
    QCOMPARE(ui->CheckListBox1->count(), 0);
    QCOMPARE(ui->CheckListBox2->count(), 0);
    QCOMPARE(ui->ListBox1->count(), 0);
    QCOMPARE(m_form->findChild<QTreeWidget *>("PricesTable")->topLevelItemCount(), 0);
    QCOMPARE(m_form->findChild<QTreeWidget *>("CheckList")->topLevelItemCount(), 0);
    QVERIFY(ui->BitBtn1->isEnabled());
    QCOMPARE(ui->ComboBoxEx1->count(), 1); // the traders stay
    // Analysed again: the new folder's catalogue, and saves go there.
    ui->BitBtn1->click();
    QVERIFY(ui->CheckListBox1->count() > 0);
    QVERIFY(ui->ListBox1->texts().first().startsWith(QDir::toNativeSeparators(other)));
}

// On a copy of the first game's own tree, as a modder works: a price and
// an offer saved in the window change their one line each, every other
// file keeps its bytes, the item's child follows it and its siblings keep
// their prices, and undo brings every byte back.
void TestEditor::realTreeSave()
{
    const QString real = QStringLiteral(KVELAR_REALDATA "/soc");
    if (!QFile::exists(real + "/gamedata/config/system.ltx"))
        QSKIP("the real game tree is not here");
    const QString game = m_dir->filePath("soc");
    copyTree(real, game);
    const QString trade = game + "/gamedata/config/misc/trade_trader.ltx";
    writeBytes(m_platform->exeDir + "/Kvelar.ini",
               ("[SoC]\r\nGamePath=" + game + "\r\n[Traders_SoC]\r\nSidor=" + trade + "\r\n").toUtf8());
    const auto snapshot = [&] {
        QMap<QString, QByteArray> files;
        QDirIterator it(game, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(path.mid(game.size() + 1), QCryptographicHash::hash(readBytes(path), QCryptographicHash::Sha256));
        }
        return files;
    };
    const auto before = snapshot();
    m_form = new TForm1(*m_platform);
    ui = m_form->controls();
    ui->BitBtn1->click();
    click(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_ak74"));
    typePrice("4321");
    ui->BitBtn9->click();
    pickTrader();
    pickSection("supplies_start");
    click(ui->CheckListBox2, 0);
    const QString offered = ui->CheckListBox2->itemText(0);
    ui->Edit3->setText("7");
    ui->BitBtn9->setEnabled(true);
    ui->BitBtn9->click();
    QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->texts().join('\n')));

    QStringList changed;
    const auto after = snapshot();
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) != it.value())
            changed << it.key();
    }
    QCOMPARE(changed, (QStringList{"gamedata/config/misc/trade_trader.ltx", "gamedata/config/weapons/w_ak74.ltx"}));
    const GameTree tree = GameTree::load(game + "/gamedata/config/system.ltx");
    const GameTree original = GameTree::load(real + "/gamedata/config/system.ltx");
    QCOMPARE(tree.value("wpn_ak74", "cost").value, QString("4321"));
    QCOMPARE(tree.value("wpn_ak74_m1", "cost").value, QString("4321")); // its child, without a price of its own
    for (const QString &sibling : QStringList{"wpn_ak74u", "wpn_abakan", "wpn_groza"})
        QCOMPARE(tree.value(sibling, "cost").value, original.value(sibling, "cost").value);
    QVERIFY(GameTree::load(trade).value("supplies_start", offered).value.startsWith("7,"));

    const QString shots = qEnvironmentVariable("KVELAR_SCREENSHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        m_form->show();
        ui->PageControl1->setCurrentWidget(ui->TabSheet2);
        QCoreApplication::processEvents();
        QVERIFY(m_form->grab().save(shots + "/real-soc-saved.png"));
    }
    m_form->editor().UndoClick();
    m_form->editor().UndoClick();
    QCOMPARE(snapshot(), before);
}

// The first game as installed (its tree in an archive beside fsgame.ltx)
// with two loose files overriding members reads, checks and edits in the
// window as the unpacked tree with those two files; a price whose file
// only the archive holds is written into a copy of that member, undo
// removes the copy, and the archive keeps every byte throughout.
void TestEditor::realTreeInstalled()
{
    const QString real = QStringLiteral(KVELAR_REALDATA "/soc");
    if (!QFile::exists(real + "/gamedata/config/system.ltx"))
        QSKIP("the real game tree is not here");
    const QString unpacked = m_dir->filePath("unpacked"), installed = m_dir->filePath("installed");
    copyTree(real, unpacked);
    const QByteArray archive = Kvelar::Testing::installedGame(real, installed);
    const QString ak = "/gamedata/config/weapons/w_ak74.ltx", tradeFile = "/gamedata/config/misc/trade_trader.ltx";
    const QByteArray akBytes = readBytes(real + ak).replace("cost", "cost = 1234\r\n;");
    const QByteArray tradeBytes = readBytes(real + tradeFile) + "\r\n; the modder's own\r\n";
    for (const QString &game : {unpacked, installed}) {
        writeBytes(game + ak, akBytes);
        writeBytes(game + tradeFile, tradeBytes);
    }

    struct Seen
    {
        QStringList catalogue, findings, names;
        int processed = 0, missing = 0;
    };
    const auto open = [&](const QString &game) {
        delete m_form;
        writeBytes(m_platform->exeDir + "/Kvelar.ini",
                   ("[SoC]\r\nGamePath=" + game + "\r\n[Traders_SoC]\r\nSidor=" + game + tradeFile + "\r\n").toUtf8());
        m_form = new TForm1(*m_platform);
        ui = m_form->controls();
        ui->BitBtn1->click();
        Seen seen;
        seen.catalogue = ui->CheckListBox1->texts();
        for (const char *item : {"wpn_ak74", "af_medusa"}) // the string tables are archive members too
            seen.names << ui->CheckListBox1->displayName(row(ui->CheckListBox1, item));
        seen.processed = ui->ListBox1->count();
        seen.missing = ui->ListBox2->count();
        m_form->findChild<QPushButton *>("CheckButton")->click();
        auto *list = m_form->findChild<QTreeWidget *>("CheckList");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            seen.findings << list->topLevelItem(i)->text(2);
        return seen;
    };
    const Seen plain = open(unpacked);
    const Seen packed = open(installed);
    QVERIFY(plain.catalogue.size() > 100);
    QCOMPARE(packed.catalogue, plain.catalogue);
    QCOMPARE(packed.processed, plain.processed);
    QCOMPARE(packed.missing, plain.missing);
    QCOMPARE(packed.findings, plain.findings);
    QCOMPARE(plain.names, (QStringList{"Akm 74/2", "Jellyfish"}));
    QCOMPARE(packed.names, plain.names);
    QVERIFY(ui->ListBox1->texts().join('\n').contains("(gamedata.db0)"));

    // A price whose file is in the archive only, and an offer in a loose file.
    click(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_pm"));
    typePrice("777");
    ui->BitBtn9->click();
    QVERIFY2(ui->StatusBar1->simpleText().contains("w_pm.ltx скопирован из архива gamedata.db0"), qPrintable(ui->StatusBar1->simpleText()));
    pickTrader();
    pickSection("supplies_start");
    click(ui->CheckListBox2, 0);
    const QString offered = ui->CheckListBox2->itemText(0);
    ui->Edit3->setText("7");
    ui->BitBtn9->setEnabled(true);
    ui->BitBtn9->click();
    QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->texts().join('\n')));
    const QString copied = installed + "/gamedata/config/weapons/w_pm.ltx";
    QVERIFY(QFile::exists(copied));
    QCOMPARE(readBytes(installed + "/gamedata.db0"), archive);
    const GameTree tree = GameTree::load(installed + "/gamedata/config/system.ltx");
    QCOMPARE(tree.value("wpn_pm", "cost").value, QString("777"));
    QCOMPARE(tree.value("wpn_ak74", "cost").value, QString("1234"));
    QVERIFY(GameTree::load(installed + tradeFile).value("supplies_start", offered).value.startsWith("7,"));
    // The copy is the member byte for byte but for the price's value.
    QCOMPARE(readBytes(copied), readBytes(real + "/gamedata/config/weapons/w_pm.ltx").replace("= 280", "= 777"));

    m_form->editor().UndoClick();
    m_form->editor().UndoClick();
    QVERIFY(!QFile::exists(copied));
    QCOMPARE(readBytes(installed + tradeFile), tradeBytes);
    QCOMPARE(readBytes(installed + "/gamedata.db0"), archive);
    mountVirtualFiles(installed, nullptr);
}

// A Mod Organizer 2 instance over the first game's own tree with three mods
// of the modder's: «Моды» shows them and the file two of them give, a price
// saved with the addon on lands in the modder's own mod only, and the game
// reads it there.
void TestEditor::realTreeMo2()
{
    const QString real = QStringLiteral(KVELAR_REALDATA "/soc");
    if (!QFile::exists(real + "/gamedata/config/system.ltx"))
        QSKIP("the real game tree is not here");
    const QString game = m_dir->filePath("soc"), instance = m_dir->filePath("mo2");
    copyTree(real, game);
    const QString ak = "/gamedata/config/weapons/w_ak74.ltx";
    const QByteArray akBytes = readBytes(real + ak);
    writeBytes(instance + "/ModOrganizer.ini", "[General]\r\ngamePath=@ByteArray(" + game.toUtf8() + ")\r\n");
    writeBytes(instance + "/profiles/Default/modlist.txt", "# This file was automatically generated by Mod Organizer.\r\n+my_mod\r\n+Ak Fix\r\n+Weapon Pack\r\n");
    writeBytes(instance + "/mods/Weapon Pack" + ak, QByteArray(akBytes).replace("cost", "cost = 5000\r\n;"));
    writeBytes(instance + "/mods/Ak Fix" + ak, QByteArray(akBytes).replace("cost", "cost = 6000\r\n;"));
    QDir().mkpath(instance + "/mods/my_mod");
    writeBytes(m_platform->exeDir + "/Kvelar.ini",
               ("[SoC]\r\nGamePath=" + instance + "\r\nAddonName=my_mod\r\nAddonOn=1\r\n[Traders_SoC]\r\nSidor=" + instance
                + "/gamedata/config/misc/trade_trader.ltx\r\n").toUtf8());
    const auto snapshot = [&] { return filesBelow(QStringList{game, instance}); };
    const auto before = snapshot();
    m_form = new TForm1(*m_platform);
    ui = m_form->controls();
    ui->BitBtn1->click();
    QVERIFY(ui->CheckListBox1->count() > 100);
    QVERIFY(ui->ListBox1->texts().join('\n').contains("(mods/Ak Fix)"));
    QCOMPARE(ui->CheckListBox1->displayName(row(ui->CheckListBox1, "wpn_ak74")), QString("Akm 74/2")); // the game's tables under the mods
    auto *pages = ui->PageControl1;
    const int modsTab = pages->indexOf(m_form->findChild<QWidget *>("ModsSheet"));
    QVERIFY(pages->isTabVisible(modsTab));
    m_form->findChild<QPushButton *>("ModsButton")->click();
    auto *mods = m_form->findChild<QTreeWidget *>("ModsList");
    QCOMPARE(mods->topLevelItemCount(), 4); // overwrite and the three mods
    QCOMPARE(mods->topLevelItem(1)->text(1), QString("my_mod"));
    QVERIFY2(m_form->findChild<QLabel *>("ModsSummary")->text().contains("файлов: 1"),
             qPrintable(m_form->findChild<QLabel *>("ModsSummary")->text()));
    if (const QString shots = qEnvironmentVariable("KVELAR_SCREENSHOTS"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        m_form->show();
        pages->setCurrentIndex(modsTab);
        mods->setCurrentItem(mods->topLevelItem(2));
        QCoreApplication::processEvents();
        QVERIFY(m_form->grab().save(shots + "/mods-page.png"));
        pages->setCurrentIndex(0);
    }

    click(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_ak74"));
    QCOMPARE(ui->Edit7->text(), QString("6000")); // Ak Fix's file wins
    typePrice("7777");
    ui->BitBtn9->click();
    QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->texts().join('\n')));
    const QStringList changed = changedFiles(before, snapshot(), instance);
    QCOMPARE(changed, QStringList{"mods/my_mod" + ak});
    QCOMPARE(readBytes(instance + "/mods/my_mod" + ak), QByteArray(akBytes).replace("cost", "cost = 6000\r\n;").replace("= 6000", "= 7777"));
    QVERIFY2(ui->StatusBar1->simpleText().contains("mods/Ak Fix"), qPrintable(ui->StatusBar1->simpleText()));
    const GameTree tree = GameTree::load(instance + "/gamedata/config/system.ltx");
    QCOMPARE(tree.value("wpn_ak74", "cost").value, QString("7777"));

    const CliResult conflicts = cli({"conflicts", "--game", instance, "--edition", "soc", "--json"});
    const QJsonObject doc = QJsonDocument::fromJson(conflicts.out.toUtf8()).object();
    QCOMPARE(doc["keys"].toArray().size(), 0); // the game reads one file of each path: no key is set twice
    QCOMPARE(doc["files"].toArray().size(), 1);
    QCOMPARE(doc["files"].toArray()[0].toObject()["sources"].toVariant().toStringList(),
             (QStringList{"mods/my_mod", "mods/Ak Fix", "mods/Weapon Pack", "gamedata"}));
    m_form->editor().UndoClick();
    QCOMPARE(snapshot(), before);
    mountVirtualFiles(instance, nullptr);
}

void TestEditor::realTreeNames_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("English window") << true;
    QTest::newRow("Russian window, a tree with English tables only") << false;
}

// On the first game's own tree, whose string tables are English: the
// catalogue shows what the game calls each item beside its section, as its
// tooltip too, the search finds an item by a word of its name, and the
// entries' texts (what is written) stay the sections' names.
void TestEditor::realTreeNames()
{
    QFETCH(bool, english);
    const QString real = QStringLiteral(KVELAR_REALDATA "/soc");
    if (!QFile::exists(real + "/gamedata/config/text/eng/string_table_items.xml"))
        QSKIP("the real game tree is not here");
    writeBytes(m_platform->exeDir + "/Kvelar.ini", ("[SoC]\r\nGamePath=" + real + "\r\n[Traders_SoC]\r\nDuty=" + real
                                                    + "/gamedata/config/misc/trade_dolg.ltx\r\n").toUtf8());
    if (english)
        QVERIFY(useLanguage(Language::English));
    m_form = new TForm1(*m_platform);
    ui = m_form->controls();
    ui->BitBtn1->click();
    const int ak = row(ui->CheckListBox1, "wpn_ak74");
    QCOMPARE(ui->CheckListBox1->itemText(ak), QString("wpn_ak74"));
    QCOMPARE(ui->CheckListBox1->displayName(ak), QString("Akm 74/2"));
    QCOMPARE(ui->CheckListBox1->displayName(row(ui->CheckListBox1, "af_medusa")), QString("Jellyfish"));
    ui->Edit5->setText("akm"); // the first whose name has a word starting so
    QVERIFY(ui->CheckListBox1->displayName(ui->CheckListBox1->itemIndex()).startsWith("Akm 74/2")
            || ui->CheckListBox1->displayName(ui->CheckListBox1->itemIndex()).contains(" Akm 74/2"));
    QVERIFY(ui->CheckListBox1->itemText(ui->CheckListBox1->itemIndex()).contains("ak74"));
    ui->Edit5->setText("wpn_ak74_m");
    QVERIFY(ui->CheckListBox1->itemText(ui->CheckListBox1->itemIndex()).startsWith("wpn_ak74_m"));
    const QString shots = qEnvironmentVariable("KVELAR_SCREENSHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        m_form->show();
        ui->PageControl1->setCurrentWidget(ui->TabSheet2);
        ui->Edit5->setText("akm");
        QCoreApplication::processEvents();
        QVERIFY(m_form->grab().save(shots + (english ? "/names-en.png" : "/names-ru.png")));
    }
    // «Цены» for Duty: a column of the names, which sorts like any other.
    ui->PageControl1->setCurrentWidget(m_form->findChild<QWidget *>("PricesSheet"));
    QCoreApplication::processEvents();
    auto *table = m_form->findChild<QTreeWidget *>("PricesTable");
    QVERIFY(table->topLevelItemCount() > 10);
    const int nameColumn = 9; // after item, cost, three buys, three sells and stock (shown beside the item)
    QStringList named;
    for (int i = 0; i < table->topLevelItemCount(); ++i)
        if (table->topLevelItem(i)->text(0) == "wpn_ak74")
            named << table->topLevelItem(i)->text(nameColumn);
    QCOMPARE(named, QStringList{"Akm 74/2"});
    table->sortByColumn(nameColumn, Qt::AscendingOrder);
    QVERIFY(table->topLevelItem(0)->text(nameColumn) <= table->topLevelItem(1)->text(nameColumn));
    // By default the items the trader trades; «Все предметы» shows the rest.
    int hidden = 0;
    for (int i = 0; i < table->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *r = table->topLevelItem(i);
        if (!r->isHidden())
            continue;
        ++hidden;
        for (int c = 2; c < nameColumn - 1; ++c)
            QVERIFY2(r->text(c) == QStringLiteral("—") || r->text(c).isEmpty(), qPrintable(r->text(0)));
    }
    QVERIFY(m_form->findChild<QLabel *>("PricesShown")->text().contains(QString::number(table->topLevelItemCount() - hidden)));
    m_form->findChild<QCheckBox *>("PricesAllItems")->setChecked(true);
    for (int i = 0; i < table->topLevelItemCount(); ++i)
        QVERIFY(!table->topLevelItem(i)->isHidden());
    m_form->findChild<QCheckBox *>("PricesAllItems")->setChecked(false);
    if (!shots.isEmpty()) {
        QCoreApplication::processEvents();
        table->sortByColumn(-1, Qt::AscendingOrder);
        QCoreApplication::processEvents();
        QVERIFY(m_form->grab().save(shots + (english ? "/prices-names-en.png" : "/prices-names-ru.png")));
    }
    useLanguage(Language::Russian);
}

// Where each change goes, decided once for the window and for `set`: the
// same table drives both on a DLTX copy of the demo mod, and both must
// write the same files, or refuse and leave every byte as it was.
void TestEditor::writeDecisions_data()
{
    QTest::addColumn<QString>("change"); // price, add, offer, factor
    QTest::addColumn<QString>("addon");  // "-": off; else the name (empty: on without a name)
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("written"); // below the game folder; none: refused
    QTest::addColumn<QString>("said");        // in the message or on stderr
    const QString items = "gamedata/configs/items/weapons.ltx", trade = "gamedata/configs/misc/trade_sidorovich.ltx";
    const QString addonSystem = "gamedata/configs/mod_system_my_fix.ltx";
    const QString addonTrade = "gamedata/configs/misc/mod_trade_sidorovich_my_fix.ltx";
    QTest::newRow("in place: price") << "price" << "-" << "" << QStringList{items} << "";
    QTest::newRow("in place: new offer") << "add" << "-" << "" << QStringList{trade} << "";
    QTest::newRow("in place: offer") << "offer" << "-" << "" << QStringList{trade} << "";
    QTest::newRow("addon: price") << "price" << "my_fix" << "" << QStringList{addonSystem} << "";
    QTest::newRow("addon: new offer") << "add" << "my_fix" << "" << QStringList{addonTrade} << "";
    QTest::newRow("addon on, no name: price") << "price" << "" << "" << QStringList() << "латинских букв";
    QTest::newRow("addon on, no name: offer") << "offer" << "" << "" << QStringList() << "латинских букв";
    QTest::newRow("another author's file: price") << "price" << "props" << "taken" << QStringList() << "mod_system_props.ltx";
    QTest::newRow("another author's file: offer") << "add" << "props" << "taken" << QStringList() << "mod_system_props.ltx";
    QTest::newRow("claimed by its first line") << "price" << "props" << "claimed"
                                               << QStringList{"gamedata/configs/mod_system_props.ltx"} << "";
    QTest::newRow("a later file wins: price") << "price" << "my_fix" << "later" << QStringList{addonSystem} << "zzzmy_fix";
    QTest::newRow("a later file wins: offer") << "offer" << "my_fix" << "later" << QStringList{addonTrade} << "zzzmy_fix";
    QTest::newRow("trader outside the folder") << "add" << "-" << "outside" << QStringList() << "вне папки игры";
    QTest::newRow("sibling rule") << "add" << "ashot_fix" << "sibling" << QStringList() << "trade_sidorovich_ashot.ltx";
    QTest::newRow("price factors") << "factor" << "-" << "" << QStringList() << "множители цен";
}

void TestEditor::writeDecisions()
{
    QFETCH(QString, change);
    QFETCH(QString, addon);
    QFETCH(QString, setup);
    QFETCH(QStringList, written);
    QFETCH(QString, said);
    const QString configs = "/gamedata/configs/";
    // Every file of the run, as bytes, to compare before and after.
    const auto snapshot = [](const QString &root) {
        QMap<QString, QByteArray> files;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(path.mid(root.size() + 1), readBytes(path));
        }
        return files;
    };
    const auto changed = [](const QMap<QString, QByteArray> &before, const QMap<QString, QByteArray> &after) {
        QStringList names;
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            if (before.value(it.key()) != it.value() || !before.contains(it.key()))
                names.append(it.key());
        }
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (!after.contains(it.key()))
                names.append(it.key());
        }
        return names;
    };
    // A fresh DLTX copy of the demo mod for each side.
    const auto makeGame = [&](const QString &root) {
        const QString game = root + "/game";
        copyTree(QStringLiteral(KVELAR_SOURCE "/examples/demo-mod"), game);
        writeBytes(game + configs + "mod_system_base.ltx", "![wpn_fort]\r\ninv_weight = 1\r\n");
        if (setup == "taken")
            writeBytes(game + configs + "mod_system_props.ltx", "; props by another author\r\n![wpn_knife]\r\ncost = 1\r\n");
        if (setup == "claimed")
            writeBytes(game + configs + "mod_system_props.ltx", "; Kvelar addon: props\r\n![wpn_ak74]\r\ncost = 1\r\n");
        if (setup == "later") {
            writeBytes(game + configs + "mod_system_zzz.ltx", "![wpn_pm]\r\ncost = 7\r\n");
            writeBytes(game + configs + "misc/mod_trade_sidorovich_zzz.ltx", "![supplies_start]\r\nwpn_pm = 1, 1\r\n");
        }
        if (setup == "sibling")
            QFile::copy(game + configs + "misc/trade_sidorovich.ltx", game + configs + "misc/trade_sidorovich_ashot.ltx");
        QString trader = game + configs + "misc/trade_sidorovich.ltx";
        if (setup == "outside") {
            const QString elsewhere = root + "/elsewhere/trade_sidorovich.ltx";
            QDir().mkpath(root + "/elsewhere");
            QFile::copy(trader, elsewhere);
            trader = elsewhere;
        }
        return std::pair{game, trader};
    };

    // The command line.
    QTemporaryDir cliDir;
    const auto [cliGame, cliTrader] = makeGame(cliDir.path());
    const auto cliBefore = snapshot(cliDir.path());
    QStringList args{"set", "--game", cliGame, "--edition", "cop"};
    if (addon != "-")
        args << "--addon" << addon;
    if (change == "price")
        args << "wpn_pm" << "cost" << "1600";
    else if (change == "add")
        args << "--trader" << cliTrader << "supplies_start" << "wpn_toz34" << "1, 1";
    else if (change == "offer")
        args << "--trader" << cliTrader << "supplies_start" << "wpn_pm" << "3, 0.5";
    else
        args << "--trader" << cliTrader << "sidorovich_sell" << "wpn_ak74" << "1, 1";
    const CliResult r = cli(args);
    QStringList cliWritten = changed(cliBefore, snapshot(cliDir.path()));
    cliWritten.replaceInStrings(QRegularExpression("^game/"), QString());
    QCOMPARE(cliWritten, written);
    QCOMPARE(r.code == 0, !written.isEmpty());
    if (!said.isEmpty())
        QVERIFY2(r.err.contains(said), qPrintable(r.err));

    // The window, on the same table.
    const auto [game, trader] = makeGame(m_dir->path());
    QString settings = "[Options]\r\nEdition=CoP\r\n[CoP]\r\nGamePath=" + game + "\r\n";
    if (addon != "-")
        settings += "AddonName=" + addon + "\r\nAddonOn=1\r\n";
    settings += "[Traders_CoP]\r\nSidorovich=" + trader + "\r\n";
    writeBytes(m_platform->exeDir + "/Kvelar.ini", settings.toUtf8());
    const auto before = snapshot(m_dir->path() + "/game");
    const auto outside = snapshot(m_dir->path() + "/elsewhere");
    m_form = new TForm1(*m_platform);
    ui = m_form->controls();
    QCOMPARE(ui->RadioGroup1->itemIndex(), 2);
    ui->BitBtn1->click();
    auto *addonBox = m_form->findChild<QCheckBox *>("AddonCheck");
    QVERIFY(!addonBox->isHidden());
    QCOMPARE(addonBox->isChecked(), addon != "-"); // kept from the settings file
    m_platform->messages.clear();
    if (change == "price") {
        click(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_pm"));
        typePrice("1600");
        ui->BitBtn9->click();
    } else {
        pickTrader();
        if (change == "factor") {
            // Not offered to write into at all.
            QCOMPARE(ui->ComboBoxEx2->findText("sidorovich_sell"), -1);
        } else {
            pickSection("supplies_start");
            if (change == "add") {
                check(ui->CheckListBox1, row(ui->CheckListBox1, "wpn_toz34"));
                ui->BitBtn4->click();
            } else {
                click(ui->CheckListBox2, row(ui->CheckListBox2, "wpn_pm"));
                ui->Edit3->setText("3");
                ui->Edit4->setText("50");
                ui->BitBtn9->setEnabled(true);
                ui->BitBtn9->click();
            }
        }
    }
    QStringList windowWritten = changed(before, snapshot(m_dir->path() + "/game"));
    QCOMPARE(windowWritten, written);
    QCOMPARE(snapshot(m_dir->path() + "/elsewhere"), outside);
    if (change == "factor")
        QVERIFY(m_platform->messages.isEmpty());
    else if (!said.isEmpty())
        QVERIFY2(m_platform->texts().join('\n').contains(said), qPrintable(m_platform->texts().join('\n')));
    else
        QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->texts().join('\n')));
}

QTEST_MAIN(TestEditor)
#include "test_editor.moc"
