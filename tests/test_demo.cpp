// A modder's first walk through the demo mod, in the real window: analyse,
// pick a trader and a section, put items on sale, change a price, save.
#include "tests/ScriptedPlatform.h"
#include "tests/TestFiles.h"
#include "app/TForm1.h"
#include "core/TextCodec.h"
#include "ui_TForm1.h"

#include <QtTest>

using namespace Kvelar;

namespace {

const QString kDemo = QStringLiteral(KVELAR_SOURCE "/examples/demo-mod");

void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(source, target);
    }
}

} // namespace

class TestDemo : public QObject
{
    Q_OBJECT

private slots:
    void walkThroughTheDemoMod();
};

void TestDemo::walkThroughTheDemoMod()
{
    QTemporaryDir dir;
    const QString game = dir.filePath("demo-mod");
    copyTree(kDemo, game);
    const QString configs = game + "/gamedata/configs/";
    const QString sidorovich = configs + "misc/trade_sidorovich.ltx";
    const QByteArray weaponsBefore = readBytes(configs + "items/weapons.ltx");
    const QByteArray tradeBefore = readBytes(sidorovich);
    QVERIFY(!tradeBefore.isEmpty());

    ScriptedPlatform platform;
    platform.exeDir = dir.filePath("program");
    QDir().mkpath(platform.exeDir);
    QFile settings(platform.exeDir + "/Kvelar.ini");
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(cp1251("[CoP]\r\nGamePath=" + game + "\r\n[Traders_CoP]\r\nСидорович=" + sidorovich
                          + "\r\nБармен=" + configs + "misc/trade_barman.ltx\r\n"));
    settings.close();

    TForm1 form(platform);
    Ui::TForm1 &ui = *form.controls();

    // Settings: the edition "Зов Припяти" with both traders.
    ui.RadioGroup1->setItemIndex(2);
    QCOMPARE(ui.ListBox3->texts(), (QStringList{"Сидорович", "Бармен"}));
    QCOMPARE(ui.Edit2->text(), game);

    // Analysis: one missing include, twelve items, the mod's version.
    ui.BitBtn1->click();
    QCOMPARE(ui.ListBox2->texts(), QStringList{QDir::toNativeSeparators(configs + "items/grenades.ltx")});
    QCOMPARE(ui.Label2->text(), QString("6"));
    QCOMPARE(ui.Label9->text(), QString("12"));
    QVERIFY(ui.ListBox1->texts().contains(QDir::toNativeSeparators(configs + "Items/Ammo.ltx")));
    QCOMPARE(ui.StatusBar1->simpleText(), QString("Демо-мод 1.0 (правка 2)"));

    // Editor: Sidorovich's editable sections and the starting offers.
    ui.ComboBoxEx1->setCurrentIndex(0);
    emit ui.ComboBoxEx1->activated(0);
    QCOMPARE(ui.ComboBoxEx2->count(), 2);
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
    for (int i = 0; i < 5; ++i)
        ui.UpDown2->stepBy(-1);
    ui.BitBtn4->click();
    QCOMPARE(ui.Label17->text(), QString("2"));

    // Raise the pistol's price.
    ui.CheckListBox2->setItemIndex(0);
    emit ui.CheckListBox2->clicked();
    QCOMPARE(ui.Edit7->text(), QString("1500"));
    QCOMPARE(ui.Edit4->text(), QString("50"));
    ui.Edit7->selectAll();
    QTest::keyClicks(ui.Edit7, "1800");
    QVERIFY(ui.BitBtn9->isEnabled());
    ui.BitBtn9->click();
    QVERIFY(platform.messages.isEmpty());

    // The files: only the lines that changed.
    QCOMPARE(readBytes(sidorovich),
             QByteArray(tradeBefore).replace(cp1251("через запятую\r\n"), cp1251("через запятую\r\nwpn_ak74=3, 0.5\r\naf_medusa=3, 0.5\r\n")));
    QCOMPARE(readBytes(configs + "items/weapons.ltx"),
             QByteArray(weaponsBefore).replace("= 1500              ;", "= 1800              ;"));
    QCOMPARE(readBytes(kDemo + "/gamedata/configs/misc/trade_sidorovich.ltx"), tradeBefore);

    const QString shots = qEnvironmentVariable("KVELAR_SCREENSHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        form.show();
        ui.PageControl1->setCurrentWidget(ui.TabSheet2);
        ui.CheckListBox1->setItemIndex(int(catalogue.indexOf("wpn_ak74")));
        ui.CheckListBox1->setChecked(int(catalogue.indexOf("exo_outfit")), true);
        emit ui.CheckListBox1->clickCheck();
        QCoreApplication::processEvents();
        QVERIFY(form.grab().save(shots + "/demo-editor.png"));

        // The check of the demo: it leaves the base game's parents out and
        // misses a file on purpose.
        QSignalSpy done(&form, &TForm1::checkFinished);
        form.CheckButtonClick();
        QVERIFY(done.wait(10000));
        ui.PageControl1->setCurrentWidget(form.findChild<QWidget *>("CheckSheet"));
        QCoreApplication::processEvents();
        QVERIFY(form.grab().save(shots + "/demo-check.png"));
    }
}

QTEST_MAIN(TestDemo)
#include "test_demo.moc"
