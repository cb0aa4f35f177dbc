// A modder's first walk through the demo mod, in the real window: analyse,
// pick a trader and a section, put items on sale, change a price, save.
#include "tests/ScriptedPlatform.h"
#include "tests/TestFiles.h"
#include "app/TForm1.h"
#include "app/CheckPage.h"
#include "core/TextCodec.h"
#include "ui_TForm1.h"

#include <QtTest>

using namespace Kvelar;

namespace {

// Drives the real main window over a temporary copy of the demo mod and compares the resulting
// files byte for byte. Each test copies the tree, writes the settings file, builds the form,
// chooses the edition and runs the analysis, in that order, since the edits need the lists the
// analysis fills. Widgets are set directly and their signals emitted by hand, or real key presses
// are sent where the edit itself matters. Expected files are the bytes read beforehand with the
// changed lines replaced, so a stray change elsewhere fails too.
const QString kDemo = QStringLiteral(KVELAR_SOURCE "/examples/demo-mod");


} // namespace

class TestDemo : public QObject
{
    Q_OBJECT

private slots:
    void walkThroughTheDemoMod();
    void inheritedPriceAndUndo();
};

void TestDemo::walkThroughTheDemoMod()
{
    // Declared first and so destroyed last: the form and its platform are gone before the folder
    // is removed.
    QTemporaryDir dir;
    const QString game = dir.filePath("demo-mod");
    copyTree(kDemo, game);
    const QString configs = game + "/gamedata/configs/";
    const QString sidorovich = configs + "misc/trade_sidorovich.ltx";
    const QByteArray weaponsBefore = readBytes(configs + "items/weapons.ltx");
    const QByteArray tradeBefore = readBytes(sidorovich);
    // An empty snapshot would leave replace() nothing to find, and the comparison with the saved
    // file would prove nothing.
    QVERIFY(!tradeBefore.isEmpty());

    ScriptedPlatform platform;
    platform.exeDir = dir.filePath("program");
    QDir().mkpath(platform.exeDir);
    QFile settings(platform.exeDir + "/Kvelar.ini");
    QVERIFY(settings.open(QIODevice::WriteOnly));
    // Written in the Windows Cyrillic code page because the traders' names are section keys in
    // Russian.
    settings.write(cp1251("[CoP]\r\nGamePath=" + game + "\r\n[Traders_CoP]\r\nСидорович=" + sidorovich
                          + "\r\nБармен=" + configs + "misc/trade_barman.ltx\r\n"));
    // Closing flushes the buffered text to disk before the form is built.
    settings.close();

    TForm1 form(platform);
    Ui::TForm1 &ui = *form.controls();

    // Settings: the edition "Зов Припяти" with both traders.
    ui.RadioGroup1->setItemIndex(2);
    QCOMPARE(ui.ListBox3->texts(), (QStringList{"Сидорович", "Бармен"}));
    QCOMPARE(ui.Edit2->text(), game);

    // Analysis: one missing include, thirteen items, the mod's version.
    ui.BitBtn1->click();
    QCOMPARE(ui.ListBox2->texts(), QStringList{QDir::toNativeSeparators(configs + "items/grenades.ltx")});
    QCOMPARE(ui.Label2->text(), QString("6"));
    QCOMPARE(ui.Label9->text(), QString("13"));
    QVERIFY(ui.ListBox1->texts().contains(QDir::toNativeSeparators(configs + "Items/Ammo.ltx")));
    QCOMPARE(ui.StatusBar1->simpleText(), QString("Демо-мод 1.0 (правка 2)"));

    // Editor: Sidorovich's editable sections and the starting offers.
    ui.ComboBoxEx1->setCurrentIndex(0);
    // Qt sends activated() for a user's choice, not for setCurrentIndex(), so the signal is
    // emitted here to open the trader.
    emit ui.ComboBoxEx1->activated(0);
    // The sections his buy_supplies names; his sell factors are none.
    QCOMPARE(ui.ComboBoxEx2->count(), 2);
    QCOMPARE(ui.ComboBoxEx2->findText("sidorovich_sell"), -1);
    QCOMPARE(ui.ComboBoxEx2->itemText(0), QString("supplies_start"));
    ui.ComboBoxEx2->setCurrentIndex(0);
    emit ui.ComboBoxEx2->activated(0);
    QCOMPARE(ui.CheckListBox2->texts(), (QStringList{"wpn_pm", "ammo_9x18_fmj", "novice_outfit"}));

    // Put the AK-74 and the Medusa on sale: three of each, half the time.
    const QStringList catalogue = ui.CheckListBox1->texts();
    for (const QString &item : {QString("wpn_ak74"), QString("af_medusa")}) {
        ui.CheckListBox1->setChecked(int(catalogue.indexOf(item)), true);
        emit ui.CheckListBox1->clickCheck();
    }
    ui.Edit3->setText("3");
    // Five steps down bring the percentage to 50, which the trade file below holds as 0.5.
    for (int i = 0; i < 5; ++i)
        ui.UpDown2->stepBy(-1);
    ui.BitBtn4->click();
    QCOMPARE(ui.Label17->text(), QString("2"));

    // Raise the pistol's price.
    ui.CheckListBox2->setItemIndex(0);
    emit ui.CheckListBox2->clicked();
    // Row 0 is wpn_pm: the price comes from weapons.ltx, while the 50 beside it is the offer's own
    // probability in the trade file.
    QCOMPARE(ui.Edit7->text(), QString("1500"));
    QCOMPARE(ui.Edit4->text(), QString("50"));
    // With the old text selected the first key replaces it; otherwise the digits would join the
    // 1500 already there.
    ui.Edit7->selectAll();
    QTest::keyClicks(ui.Edit7, "1800");
    QVERIFY(ui.BitBtn9->isEnabled());
    ui.BitBtn9->click();
    // Refusals and errors reach the scripted platform as messages, so an empty list means both
    // writes went through.
    QVERIFY(platform.messages.isEmpty());

    // The files: only the lines that changed.
    QCOMPARE(readBytes(sidorovich),
             QByteArray(tradeBefore).replace(cp1251("это покажет\r\n"), cp1251("это покажет\r\nwpn_ak74=3, 0.5\r\naf_medusa=3, 0.5\r\n")));
    // The pattern takes in the padding and the semicolon: the save must keep the column of the
    // comment, not just change the number.
    QCOMPARE(readBytes(configs + "items/weapons.ltx"),
             QByteArray(weaponsBefore).replace("= 1500              ;", "= 1800              ;"));
    // The source tree must still equal the copy's first bytes, which shows that the edits stayed
    // in the temporary folder.
    QCOMPARE(readBytes(kDemo + "/gamedata/configs/misc/trade_sidorovich.ltx"), tradeBefore);

    const QString shots = qEnvironmentVariable("KVELAR_SCREENSHOTS");
    // Runs on request only. The marks set here are for the picture and come after the file
    // comparisons, so they cannot affect them.
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        form.show();
        ui.PageControl1->setCurrentWidget(ui.TabSheet2);
        ui.CheckListBox1->setItemIndex(int(catalogue.indexOf("wpn_ak74")));
        ui.CheckListBox1->setChecked(int(catalogue.indexOf("exo_outfit")), true);
        emit ui.CheckListBox1->clickCheck();
        // Lets pending layout and paint events run before the window is grabbed.
        QCoreApplication::processEvents();
        QVERIFY(form.grab().save(shots + "/demo-editor.png"));

        // The check of the demo: the two faults it keeps on purpose.
        QSignalSpy done(&form, &TForm1::checkFinished);
        form.check().CheckButtonClick();
        // The wait runs the event loop for up to ten seconds, so the picture is taken only once
        // the check has reported its end.
        QVERIFY(done.wait(10000));
        ui.PageControl1->setCurrentWidget(form.findChild<QWidget *>("CheckSheet"));
        QCoreApplication::processEvents();
        QVERIFY(form.grab().save(shots + "/demo-check.png"));
    }
}

// «Зов Припяти»: an item that inherits its price shows it, a new price is
// one line in its own section, and Ctrl+Z takes saves back byte for byte,
// a bulk save over three files included.
void TestDemo::inheritedPriceAndUndo()
{
    QTemporaryDir dir;
    const QString game = dir.filePath("demo-mod");
    copyTree(kDemo, game);
    const QString items = game + "/gamedata/configs/items/";
    ScriptedPlatform platform;
    platform.exeDir = dir.filePath("program");
    // No traders are listed: this test changes item files only.
    writeBytes(platform.exeDir + "/Kvelar.ini", cp1251("[CoP]\r\nGamePath=" + game + "\r\n"));
    TForm1 form(platform);
    Ui::TForm1 &ui = *form.controls();
    ui.RadioGroup1->setItemIndex(2);
    ui.BitBtn1->click();
    form.show();
    // Keyboard focus and shortcuts work only in an active window, so Ctrl+Z would be lost without
    // this wait.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    ui.PageControl1->setCurrentWidget(ui.TabSheet2);
    const QStringList catalogue = ui.CheckListBox1->texts();
    // Selecting a row does not fill the fields by itself; the emitted click does.
    const auto show = [&](const char *item) {
        ui.CheckListBox1->setItemIndex(int(catalogue.indexOf(item)));
        emit ui.CheckListBox1->clicked();
    };
    const auto typePrice = [&](const char *price) {
        ui.Edit7->selectAll();
        QTest::keyClick(ui.Edit7, Qt::Key_Backspace);
        QTest::keyClicks(ui.Edit7, price);
    };
    // Focus moves to the list first, because a text field would take Ctrl+Z as undo of its own
    // typing.
    const auto ctrlZ = [&] {
        ui.CheckListBox1->setFocus();
        QTest::keyClick(ui.CheckListBox1, Qt::Key_Z, Qt::ControlModifier);
    };
    const QByteArray weapons = readBytes(items + "weapons.ltx");

    show("wpn_fort");
    // The 100 comes from wpn_demo_base; the field is enabled all the same, so an inherited price
    // can be overridden.
    QCOMPARE(ui.Edit7->text(), QString("100"));
    QVERIFY(ui.Edit7->isEnabled());
    QCOMPARE(ui.Edit8->text(), QString("2"));
    const QString file = QDir::toNativeSeparators(items + "weapons.ltx");
    // The item's own file stands before the arrow, the section that supplies the price and its
    // file after it. Here both files are the same.
    QCOMPARE(ui.StatusBar1->simpleText(), file + " ← [wpn_demo_base] " + file);
    typePrice("1200");
    ui.BitBtn9->click();
    QVERIFY(platform.messages.isEmpty());
    // The whole file is compared, so the parent's cost must still be 100 and only this item gets
    // 1200.
    QCOMPARE(readBytes(items + "weapons.ltx"),
             QByteArray(weapons).replace(cp1251("Форт-12\r\n"), cp1251("Форт-12\r\ncost=1200\r\n")));
    ctrlZ();
    QCOMPARE(readBytes(items + "weapons.ltx"), weapons);

    // Three checked items in three files.
    const QByteArray outfits = readBytes(items + "outfits.ltx"), artefacts = readBytes(items + "artefacts.ltx");
    for (const char *item : {"wpn_fort", "novice_outfit", "af_medusa"}) {
        ui.CheckListBox1->setChecked(int(catalogue.indexOf(item)), true);
        emit ui.CheckListBox1->clickCheck();
    }
    // The item is shown before the price is typed, since a click reloads the fields and would
    // discard the 777.
    show("novice_outfit");
    typePrice("777");
    ui.BitBtn9->click();
    // All three files must differ first; otherwise the comparisons after the undo would pass even
    // if nothing had been saved.
    QVERIFY(readBytes(items + "weapons.ltx") != weapons);
    QVERIFY(readBytes(items + "outfits.ltx") != outfits);
    QVERIFY(readBytes(items + "artefacts.ltx") != artefacts);
    // One key press restores three files: a bulk save is a single undo step.
    ctrlZ();
    QCOMPARE(readBytes(items + "weapons.ltx"), weapons);
    QCOMPARE(readBytes(items + "outfits.ltx"), outfits);
    QCOMPARE(readBytes(items + "artefacts.ltx"), artefacts);
    QCOMPARE(ui.StatusBar1->simpleText(), QString("Отменено: сохранение"));
}

QTEST_MAIN(TestDemo)
#include "test_demo.moc"
