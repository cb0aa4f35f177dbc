// The settings file, edition switching and the settings page, in the window.
#include "tests/ScriptedPlatform.h"
#include "tests/TestFiles.h"
#include "app/TForm1.h"
#include "core/TextCodec.h"
#include "ui_TForm1.h"

#include "settings/SettingsModel.h"

#include "core/FixedTexts.h"

#include "core/TextCodec.h"

#include <QtTest>

using namespace Kvelar;

using Kvelar::Encoding;

// Drives the real TForm1 through its controls on a scripted platform and compares what the window
// shows, what its state holds and which bytes end up in Kvelar.ini. Qt Test calls init() and
// cleanup() around each test function and each data row, so every run has its own temporary folder
// and platform. A window test calls start() to build the form; a second start() acts as a restart,
// where settings carry over only through the file. Dialog answers are queued before the click that
// uses them, and the platform records messages and dialog requests for checking afterwards. A few
// tests call the naming and table rules directly, without a form.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void noSettingsFile();
    void handWrittenFileLoads();
    void savedSettingsSurviveRestart();
    void switchingEditions();
    void sectionWithoutKeysIsAbsent();
    void unsavedChangesNoticeOnce();
    void deleteMiddleTraderThenSave();
    void deleteWithoutSelection();
    void deleteLastTrader();
    void addTraderDialog();
    void cancelledFileDialogMarksChanged();
    void traderNameRules_data();
    void traderNameRules();
    void traderTableRules();
    void refusedNames_data();
    void refusedNames();
    void settingsOnAnyCodePage();
    void settingsOnTheSystemCodePage();
    void duplicateNameCyrillicCase();
    void traderTableFull();
    void saveWithoutChangeKeepsOldKeys();
    void refusedSave();
    void folderDialog();

private:
    // A null array, the default, leaves the file on disk as it is; other bytes replace its whole
    // content before the form is built.
    void start(const QByteArray &settings = QByteArray());
    void addTrader(const QString &name, const QString &path);
    QString settingsPath() const { return m_dir->filePath("Kvelar.ini"); }
    QByteArray settingsBytes() const;

    // The test owns the folder, the platform and the form through plain pointers: init() makes the
    // first two, start() the form, and cleanup() deletes all three.
    QTemporaryDir *m_dir = nullptr;
    ScriptedPlatform *m_platform = nullptr;
    TForm1 *m_form = nullptr;
    // Fetched from the form again in each start(), so a copy taken before a restart must not be
    // used after it.
    Ui::TForm1 *ui = nullptr;
};

void TestSettings::init()
{
    m_dir = new QTemporaryDir;
    m_platform = new ScriptedPlatform;
    m_platform->exeDir = m_dir->path();
    // Only the path is set here; no config folder is created, which noSettingsFile() relies on
    // when it expects an empty directory.
    m_platform->configDir = m_dir->filePath("config");
}

void TestSettings::cleanup()
{
    // The form was given the platform by reference, so it goes first. Its pointer is then cleared
    // because the next start() deletes m_form again; the other two are overwritten by init() and
    // need no reset. Tests that never call start() delete a null pointer here, which does nothing.
    delete m_form;
    m_form = nullptr;
    delete m_platform;
    delete m_dir;
}

void TestSettings::start(const QByteArray &settings)
{
    // isNull() and not isEmpty(): the default argument means "keep the file", which restarts
    // depend on. The inner block also closes the file before the form reads it.
    if (!settings.isNull()) {
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(settings);
    }
    // The platform outlives the form, so messages and requests recorded before a restart are still
    // in its lists afterwards.
    delete m_form;
    m_form = new TForm1(*m_platform);
    ui = m_form->controls();
}

void TestSettings::addTrader(const QString &name, const QString &path)
{
    // The answer must be queued before the click, since the click runs the whole handler, dialog
    // included, before it returns. If the name is refused no dialog opens, and the queued path
    // would wait for the next one.
    ui->Edit1->setText(name);
    m_platform->fileAnswers.enqueue(path);
    ui->BitBtn2->click();
}

QByteArray TestSettings::settingsBytes() const
{
    QFile file(settingsPath());
    // A file that is missing or cannot be opened gives an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestSettings::noSettingsFile()
{
    start();
    QCOMPARE(ui->ListBox3->count(), 0);
    QCOMPARE(ui->ComboBoxEx1->count(), 0);
    QCOMPARE(ui->Edit2->text(), QString());
    QCOMPARE(ui->Label36->text(), QString());
    QVERIFY(m_platform->messages.isEmpty());
    // The whole folder is listed, so the test also fails if merely starting creates the config
    // folder or some other file.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    // Closing right after adding a trader keeps it out of the file.
    addTrader("Сидорович", "/g/trade_trader.ltx");
    QCOMPARE(ui->ListBox3->count(), 1);
    // The form is destroyed without a click on Save. The pointer is cleared at once, or cleanup()
    // would delete the form a second time.
    delete m_form;
    m_form = nullptr;
    QVERIFY(!QFile::exists(settingsPath()));
}

void TestSettings::handWrittenFileLoads()
{
    // The traders are not in alphabetical order in any sense that matters: list, combo box and
    // state must follow the order of the file. The date is a past save's and must be shown as
    // stored, not replaced by the platform's today.
    start(cp1251("[SoC]\r\nGamePath=C:\\Games\\Тень\r\n[Traders_SoC]\r\nСидорович=C:\\g\\trade_trader.ltx\r\n"
                 "Бармен=C:\\g\\trade_barman.ltx\r\n[System]\r\nLastDate=15.12.2026\r\n"));
    QCOMPARE(ui->Edit2->text(), QString("C:\\Games\\Тень"));
    QCOMPARE(m_form->state().GamePath, QString("C:\\Games\\Тень"));
    QCOMPARE(ui->ListBox3->texts(), (QStringList{"Сидорович", "Бармен"}));
    QCOMPARE(ui->ComboBoxEx1->itemText(1), QString("Бармен"));
    QCOMPARE(m_form->state().Traders[1].TraderPath, QString("C:\\g\\trade_barman.ltx"));
    QCOMPARE(m_form->state().TraderCount, 2);
    QCOMPARE(ui->Label36->text(), QString("15.12.2026"));
    // The selection is set first and the click signal emitted by hand, so the handler finds row 1
    // selected and shows that trader's path.
    ui->ListBox3->setItemIndex(1);
    emit ui->ListBox3->clicked();
    QCOMPARE(ui->Label11->text(), QString("C:\\g\\trade_barman.ltx"));
    QVERIFY(ui->BitBtn3->isEnabled());
}

void TestSettings::savedSettingsSurviveRestart()
{
    start();
    const QStringList folders{"/games/soc", "/games/cs", "/games/cop"};
    // The edition is switched before its folder and traders are entered, because a switch reloads
    // the controls. Each round saves before the next switch, so no notice about unsaved changes
    // may appear. "Second" is used in all three editions: a name has to be unique only within one.
    for (int edition = 0; edition < 3; ++edition) {
        ui->RadioGroup1->setItemIndex(edition);
        ui->Edit2->setText(folders[edition]);
        addTrader(QString("Торговец %1").arg(edition), QString("/t/%1.ltx").arg(edition));
        addTrader("Second", QString("/t/second%1.ltx").arg(edition));
        ui->BitBtn6->click();
        QVERIFY(!ui->BitBtn6->isEnabled());
        QVERIFY(!m_form->state().SettingsChanged);
    }
    QVERIFY(m_platform->messages.isEmpty());
    // New sections go to the end, while existing keys are changed in place. That is why
    // Edition=CoP stands in [Options] ahead of [CS], although CoP was chosen last. The date is the
    // scripted platform's today and is shared by the editions.
    QCOMPARE(settingsBytes(),
             cp1251("[SoC]\r\nGamePath=/games/soc\r\n[Traders_SoC]\r\nТорговец 0=/t/0.ltx\r\nSecond=/t/second0.ltx\r\n"
                    "[System]\r\nLastDate=16.12.2026\r\n[Options]\r\nEdition=CoP\r\n[CS]\r\nGamePath=/games/cs\r\n[Traders_CS]\r\n"
                    "Торговец 1=/t/1.ltx\r\nSecond=/t/second1.ltx\r\n[CoP]\r\nGamePath=/games/cop\r\n[Traders_CoP]\r\n"
                    "Торговец 2=/t/2.ltx\r\nSecond=/t/second2.ltx\r\n"));
    start();
    // The edition chosen last is shown at start.
    QCOMPARE(ui->RadioGroup1->itemIndex(), 2);
    QCOMPARE(ui->Edit2->text(), folders[2]);
    // Runs downwards because the window opens on edition 2: the first round checks what the start
    // loaded, the next two what a switch loads.
    for (int edition = 2; edition >= 0; --edition) {
        ui->RadioGroup1->setItemIndex(edition);
        QCOMPARE(ui->Edit2->text(), folders[edition]);
        QCOMPARE(ui->ListBox3->texts(), (QStringList{QString("Торговец %1").arg(edition), "Second"}));
        QCOMPARE(m_form->state().Traders[1].TraderPath, QString("/t/second%1.ltx").arg(edition));
        QCOMPARE(ui->Label36->text(), QString("16.12.2026"));
    }
}

void TestSettings::switchingEditions()
{
    // [Traders_CS] is present but [CS] is not, which is the case under test. The controls are then
    // filled by hand with leftovers, to show which of them a switch clears and which, such as
    // Label4, it leaves alone.
    start("[SoC]\r\nGamePath=/soc\r\n[Traders_SoC]\r\nA=/a.ltx\r\n[System]\r\nLastDate=01.02.2026\r\n"
          "[Traders_CS]\r\nB=/b.ltx\r\n");
    ui->ListBox1->addItem("x");
    ui->CheckListBox1->addEntry("wpn");
    ui->StatusBar1->setSimpleText("mod");
    ui->Label4->setCaption("3");
    ui->BitBtn1->setEnabled(false);
    ui->RadioGroup1->setItemIndex(1); // no CS section: nothing loads, not even its traders
    QCOMPARE(m_form->state().EditionName, QString("Чистое Небо"));
    QCOMPARE(ui->Edit2->text(), QString());
    QCOMPARE(ui->ListBox3->count(), 0);
    QCOMPARE(ui->ComboBoxEx1->count(), 0);
    QCOMPARE(ui->ListBox1->count(), 0);
    QCOMPARE(ui->CheckListBox1->count(), 0);
    QCOMPARE(ui->StatusBar1->simpleText(), QString());
    QCOMPARE(ui->Label36->text(), QString("01.02.2026")); // keeps the date it showed
    QCOMPARE(ui->Label4->text(), QString("3"));
    QVERIFY(ui->BitBtn1->isEnabled());
    QVERIFY(m_platform->messages.isEmpty());
    // Going back reads SoC from the file again, so clearing the lists for the other edition has
    // not touched its stored traders.
    ui->RadioGroup1->setItemIndex(0);
    QCOMPARE(ui->ListBox3->texts(), QStringList{"A"});
}

void TestSettings::sectionWithoutKeysIsAbsent()
{
    // A section counts as present only if it holds a key, and a comment line is none. So [SoC] is
    // absent here and its traders are not loaded, even though [Traders_SoC] has one.
    start("[SoC]\r\n; no key\r\n[Traders_SoC]\r\nA=/a.ltx\r\n");
    QCOMPARE(ui->ListBox3->count(), 0);
    // An empty game folder still makes the section exist.
    start("[SoC]\r\nGamePath=\r\n[Traders_SoC]\r\nA=/a.ltx\r\n");
    QCOMPARE(ui->ListBox3->texts(), QStringList{"A"});
    QCOMPARE(ui->Label36->text(), QString()); // no date stored yet: none invented
}

void TestSettings::unsavedChangesNoticeOnce()
{
    start("[SoC]\r\nGamePath=/soc\r\n[Traders_SoC]\r\nA=/a.ltx\r\n");
    addTrader("B", "/b.ltx");
    ui->RadioGroup1->setItemIndex(2);
    // The notice only informs: the switch goes ahead and drops the unsaved trader. It also ends
    // the marked change, so the switch back adds no second message.
    QCOMPARE(m_platform->messages,
             (QList<ScriptedPlatform::Message>{{ScriptedPlatform::Message::Information, "Изменения не были сохранены!"}}));
    ui->RadioGroup1->setItemIndex(0);
    QCOMPARE(m_platform->messages.size(), 1);
    QCOMPARE(ui->ListBox3->texts(), QStringList{"A"}); // the addition is gone
    // A chosen folder enables saving but marks nothing: no notice.
    m_platform->folderAnswers.enqueue(m_dir->path());
    ui->BitBtn7->click();
    QVERIFY(ui->BitBtn6->isEnabled());
    ui->RadioGroup1->setItemIndex(1);
    QCOMPARE(m_platform->messages.size(), 1);
    QVERIFY(!ui->BitBtn6->isEnabled());
}

void TestSettings::deleteMiddleTraderThenSave()
{
    start(cp1251("[SoC]\r\nGamePath=/soc\r\n[Traders_SoC]\r\nПервый=/1.ltx\r\nВторой=/2.ltx\r\nТретий=/3.ltx\r\n"));
    ui->ListBox3->setItemIndex(1);
    // No click on the list was emitted, so the button is enabled by hand; click() does nothing on
    // a disabled button.
    ui->BitBtn3->setEnabled(true);
    ui->BitBtn3->click();
    QCOMPARE(ui->ListBox3->texts(), (QStringList{"Первый", "Третий"}));
    QCOMPARE(ui->ComboBoxEx1->count(), 2);
    // Row 1 is now the former third trader. Its path must have moved down with its name: /3.ltx,
    // not the deleted trader's /2.ltx.
    ui->ListBox3->setItemIndex(1);
    emit ui->ListBox3->clicked();
    QCOMPARE(ui->Label11->text(), QString("/3.ltx"));
    ui->BitBtn6->click();
    // The deletion marked a change, so the save also removes the deleted trader's key from the
    // file.
    QCOMPARE(settingsBytes(), cp1251("[SoC]\r\nGamePath=/soc\r\n[Traders_SoC]\r\nПервый=/1.ltx\r\nТретий=/3.ltx\r\n"
                                     "[System]\r\nLastDate=16.12.2026\r\n"));
}

void TestSettings::deleteWithoutSelection()
{
    start("[SoC]\r\nGamePath=/soc\r\n[Traders_SoC]\r\nA=/a.ltx\r\n");
    ui->Edit1->setText("typed");
    ui->Label11->setCaption("/a.ltx");
    // With nothing selected, the click removes no trader, yet it clears the name field and the
    // path label, enables Save and marks a change.
    ui->BitBtn3->setEnabled(true);
    ui->BitBtn3->click();
    QCOMPARE(ui->ListBox3->count(), 1);
    QCOMPARE(ui->Edit1->text(), QString());
    QCOMPARE(ui->Label11->text(), QString());
    QVERIFY(ui->BitBtn6->isEnabled());
    QVERIFY(m_form->state().SettingsChanged);
}

void TestSettings::deleteLastTrader()
{
    start("[SoC]\r\nGamePath=/soc\r\n[Traders_SoC]\r\nA=/a.ltx\r\n");
    ui->ListBox3->setItemIndex(0);
    emit ui->ListBox3->clicked();
    ui->BitBtn3->click();
    // Deleting needs a trader, so the button goes off with the last one, and the combo box must
    // not keep the old name as its text.
    QVERIFY(!ui->BitBtn3->isEnabled());
    QCOMPARE(ui->ComboBoxEx1->count(), 0);
    QCOMPARE(ui->ComboBoxEx1->currentText(), QString());
}

void TestSettings::addTraderDialog()
{
    start("[SoC]\r\nGamePath=/games/soc\r\n");
    addTrader("Сидорович", "/games/soc/gamedata/config/misc/trade_trader.ltx");
    QCOMPARE(m_platform->fileRequests.size(), 1);
    // A reference into the platform's list, so it is good only until another request is recorded.
    const Kvelar::OpenFileRequest &r = m_platform->fileRequests[0];
    QCOMPARE(r.filter, QString("ltx-файлы (*.ltx) |*.ltx|Все файлы (*.*) |*.*|"));
    QCOMPARE(r.filterIndex, 1);
    QCOMPARE(r.title, QString("Выберите файл"));
    // The subfolder is appended with backslashes to the game folder as typed, whose own slashes
    // stay as they are.
    QCOMPARE(r.initialDir, QString("/games/soc\\gamedata\\"));
    QCOMPARE(ui->ListBox3->texts(), QStringList{"Сидорович"});
    QCOMPARE(ui->ComboBoxEx1->itemText(0), QString("Сидорович"));
    QCOMPARE(m_form->state().LastTraderIndex, 0);
    // Inside the game folder: kept relative to it, so that it follows the folder.
    QCOMPARE(m_form->state().Traders[0].TraderPath, QDir::toNativeSeparators("gamedata/config/misc/trade_trader.ltx"));
    QVERIFY(ui->BitBtn3->isEnabled());
    QVERIFY(ui->BitBtn6->isEnabled());
    QCOMPARE(ui->Edit1->text(), QString());
    QVERIFY(m_form->state().SettingsChanged);
    // An empty name asks for one and changes nothing.
    ui->BitBtn2->click();
    // The addition above emptied Edit1, so this second click meets an empty name. The request
    // count stays at 1 because the name is checked before the dialog opens.
    QCOMPARE(m_platform->messages.last().text, QString("Введите имя торговца."));
    QCOMPARE(m_platform->fileRequests.size(), 1);
}

void TestSettings::cancelledFileDialogMarksChanged()
{
    start();
    ui->Edit1->setText("A");
    ui->BitBtn2->click(); // the scripted dialog is cancelled
    QCOMPARE(ui->ListBox3->count(), 0);
    QCOMPARE(ui->Edit1->text(), QString("A"));
    // Cancelling marks a change but leaves Save disabled, so the switch below gives the notice
    // although the list is the same as before.
    QVERIFY(!ui->BitBtn6->isEnabled());
    QVERIFY(m_form->state().SettingsChanged);
    ui->RadioGroup1->setItemIndex(1);
    QCOMPARE(m_platform->texts(), QStringList{"Изменения не были сохранены!"});
}

// The page's rules without a window.
void TestSettings::traderNameRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("listed");
    // The verdict travels as an int, so the enum need not be registered as a Qt meta type;
    // traderNameRules() casts the result the same way.
    QTest::addColumn<int>("judged");
    const QStringList listed{"Сидорович", "Barman"};
    const int ok = int(TraderName::Acceptable), bad = int(TraderName::NotStorable), twice = int(TraderName::Duplicate);
    QTest::newRow("new name") << "Бармен" << listed << ok;
    QTest::newRow("inner blank, digits, brackets later") << "Торговец 2 [юг]" << listed << ok;
    QTest::newRow("nothing typed") << "" << listed << int(TraderName::Empty);
    // Blanks alone are not the Empty case: that verdict is for no characters at all, and in the
    // window it has its own message.
    QTest::newRow("blanks only") << "   " << listed << bad;
    QTest::newRow("leading blank") << " Бармен" << listed << bad;
    QTest::newRow("trailing tab") << "Бармен\t" << listed << bad;
    // The name becomes the key of a "name=path" line. An equals sign would end the key early, and
    // a leading bracket or semicolon would make the line a section or a comment. Further inside,
    // brackets do no harm, as the "[юг]" row shows.
    QTest::newRow("equals") << "a=b" << listed << bad;
    QTest::newRow("bracket first") << "[a" << listed << bad;
    QTest::newRow("semicolon first") << ";a" << listed << bad;
    QTest::newRow("line break") << "a\nb" << listed << bad;
    // The file becomes UTF-8 for a name its code page cannot hold; only
    // what no encoding holds is refused.
    QTest::newRow("outside code page") << "商人" << listed << ok;
    // Half of a UTF-16 pair is no character by itself, so not even UTF-8 can hold it.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << listed << bad;
    QTest::newRow("same name, Cyrillic case") << "СИДОРОВИЧ" << listed << twice;
    QTest::newRow("same name, Latin case") << "barman" << listed << twice;
    QTest::newRow("empty list") << "Barman" << QStringList{} << ok;
}

void TestSettings::traderNameRules()
{
    QFETCH(QString, name);
    QFETCH(QStringList, listed);
    QFETCH(int, judged);
    QCOMPARE(int(judgeTraderName(name, listed)), judged);
}

void TestSettings::traderTableRules()
{
    // The argument is the number of traders already there: with 50 one more fits, with 51 the
    // table is full.
    QVERIFY(traderTableHasRoom(50));
    QVERIFY(!traderTableHasRoom(51));
    std::array<STALKERTraderRecord, WorkingState::TradersCapacity> traders;
    for (int i = 0; i < WorkingState::TradersCapacity; ++i)
        traders[size_t(i)] = {QString("T%1").arg(i), QString("/t%1.ltx").arg(i)};
    // Places 0 to 50 hold T0 to T50. Removing place 1 moves T2 to T50 down by one, into places 1
    // to 49, so place 49 ends up with /t50.ltx and place 50 is free.
    removeTraderAt(traders, 1);
    QCOMPARE(traders[0].TraderName, QString("T0"));
    QCOMPARE(traders[1].TraderName, QString("T2"));
    QCOMPARE(traders[49].TraderPath, QString("/t50.ltx"));
    QCOMPARE(traders[50].TraderName, QString()); // the last place emptied
    removeTraderAt(traders, 60); // no such place: nothing moves
    QCOMPARE(traders[1].TraderName, QString("T2"));
}

// The unstorable names again, this time through the window. The empty name is left out because it
// gets a different message.
void TestSettings::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("blanks only") << "   ";
    QTest::newRow("leading blank") << " Бармен";
    QTest::newRow("trailing tab") << "Бармен\t";
    QTest::newRow("equals") << "a=b";
    QTest::newRow("bracket first") << "[a";
    QTest::newRow("semicolon first") << ";a";
    QTest::newRow("line break") << "a\nb";
    QTest::newRow("no encoding holds it") << QString(QChar(0xDC00));
}

void TestSettings::refusedNames()
{
    QFETCH(QString, name);
    start();
    ui->Edit1->setText(name);
    ui->BitBtn2->click();
    // The name is refused before any dialog opens. The typed text stays for correction and no
    // change is marked, unlike a duplicate name, which clears the field.
    QCOMPARE(m_platform->texts(), QStringList{"Недопустимое имя торговца."});
    QVERIFY(m_platform->fileRequests.isEmpty());
    QCOMPARE(ui->Edit1->text(), name);
    QVERIFY(!m_form->state().SettingsChanged);
}

// A name the code page cannot hold turns the settings file into UTF-8 with
// a byte order mark, every line kept; a file in UTF-8 without one (as
// Notepad saves it) is read as UTF-8; both read back as written.
void TestSettings::settingsOnAnyCodePage()
{
    start(cp1251("[SoC]\r\nGamePath=/игры/тч\r\n[Traders_SoC]\r\nСидорович=/a.ltx\r\n"));
    // One name outside the code page converts the whole file, so the Cyrillic folder and the first
    // trader must come through the change of encoding too.
    addTrader("商人", "/b.ltx");
    ui->BitBtn6->click();
    QVERIFY(m_platform->messages.isEmpty());
    QCOMPARE(settingsBytes(), QByteArray("\xEF\xBB\xBF") + QString("[SoC]\r\nGamePath=/игры/тч\r\n[Traders_SoC]\r\nСидорович=/a.ltx\r\n"
                                                                  "商人=/b.ltx\r\n[System]\r\nLastDate=16.12.2026\r\n").toUtf8());
    start();
    QCOMPARE(ui->ListBox3->texts(), (QStringList{"Сидорович", "商人"}));
    QCOMPARE(ui->Edit2->text(), QString("/игры/тч"));

    // Notepad's UTF-8: read as UTF-8, written as UTF-8.
    start(QString("[SoC]\r\nGamePath=/Мои моды/тч\r\n[Traders_SoC]\r\nБорода=/c.ltx\r\n").toUtf8());
    QCOMPARE(ui->Edit2->text(), QString("/Мои моды/тч"));
    QCOMPARE(ui->ListBox3->texts(), QStringList{"Борода"});
    // Nothing was changed, so Save is enabled by hand. The expected bytes have no byte order mark:
    // a UTF-8 file that came without one is saved without one.
    ui->BitBtn6->setEnabled(true);
    ui->BitBtn6->click();
    QCOMPARE(settingsBytes(), QString("[SoC]\r\nGamePath=/Мои моды/тч\r\n[Traders_SoC]\r\nБорода=/c.ltx\r\n"
                                      "[System]\r\nLastDate=16.12.2026\r\n").toUtf8());
    // Plain ASCII, or bytes that are no UTF-8, stay the code page's.
    start(cp1251("[SoC]\r\nGamePath=/тч\r\n"));
    // In code page 1251 "тч" is the bytes F2 F7. F2 would open a four-byte UTF-8 sequence, but F7
    // cannot continue it, so the file is not UTF-8 and is read by the code page.
    QCOMPARE(ui->Edit2->text(), QString("/тч"));
}

// A Cyrillic game folder and trader name save and load back on whatever
// code page the system has; where it cannot hold them (an English-locale
// Windows: the Windows tests run this once in that locale), the file is
// UTF-8 with a byte order mark.
void TestSettings::settingsOnTheSystemCodePage()
{
    // Makes sure the special run really has a code page without Cyrillic; otherwise the test could
    // pass there without ever reaching the UTF-8 branch.
    if (qEnvironmentVariable("KVELAR_CODE_PAGE") == QLatin1String("1252")) // the run in that locale
        QVERIFY(!Kvelar::encodeText("Борода", Kvelar::Encoding::Cp1251));
    start("[SoC]\r\nGamePath=/soc\r\n");
    const QString folder = QStringLiteral("/tmp/Мои моды/cop");
    m_platform->folderAnswers.enqueue(folder);
    ui->BitBtn7->click();
    addTrader("Борода", "/b.ltx");
    ui->BitBtn6->click();
    // On failure this prints the recorded messages, which tell why the save was refused.
    QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->texts().join('\n')));
    // (Encoding::Cp1251 stands for the system's code page, whatever it is.)
    QCOMPARE(settingsBytes().startsWith("\xEF\xBB\xBF"), !Kvelar::encodeText("Борода", Kvelar::Encoding::Cp1251).has_value());
    start();
    QCOMPARE(ui->Edit2->text(), folder);
    QCOMPARE(ui->ListBox3->texts(), QStringList{"Борода"});
}

void TestSettings::duplicateNameCyrillicCase()
{
    start(cp1251("[SoC]\r\nGamePath=/soc\r\n[Traders_SoC]\r\nСидорович=/a.ltx\r\n"));
    // No file answer is queued, because the duplicate must be caught before the dialog, and
    // regardless of case in Cyrillic as well as Latin letters.
    ui->Edit1->setText("СИДОРОВИЧ");
    ui->BitBtn2->click();
    QCOMPARE(m_platform->messages,
             (QList<ScriptedPlatform::Message>{{ScriptedPlatform::Message::Error, "Имя торговца уже присутствует в списке!"}}));
    QCOMPARE(ui->Edit1->text(), QString());
    QVERIFY(m_platform->fileRequests.isEmpty());
    QCOMPARE(ui->ListBox3->count(), 1);
    QVERIFY(!m_form->state().SettingsChanged);
}

void TestSettings::traderTableFull()
{
    start();
    for (int i = 1; i <= 51; ++i)
        addTrader(QString("T%1").arg(i), QString("/t%1.ltx").arg(i));
    QCOMPARE(ui->ListBox3->count(), 51);
    QVERIFY(m_platform->messages.isEmpty());
    // The 52nd trader is turned away while its name stays in Edit1, and neither the list nor the
    // combo box grows.
    addTrader("T52", "/t52.ltx");
    QCOMPARE(m_platform->texts(), QStringList{"Слишком много записей (50)! Операция прервана."});
    QCOMPARE(ui->ListBox3->count(), 51);
    QCOMPARE(ui->ComboBoxEx1->count(), 51);
    QCOMPARE(ui->Edit1->text(), QString("T52"));
    // Nothing else lost: the 51 traders are saved.
    ui->BitBtn6->click();
    // Counted by reading the file afresh, so it shows what was stored and not what the window
    // holds.
    QCOMPARE(Kvelar::TIniFile(settingsPath()).ReadSection("Traders_SoC").size(), 51);
}

void TestSettings::saveWithoutChangeKeepsOldKeys()
{
    const QByteArray before = "[SoC]\r\nGamePath=/soc\r\n[Traders_SoC]\r\nA=/a.ltx\r\nB=/b.ltx\r\n";
    start(before);
    ui->BitBtn6->setEnabled(true);
    ui->BitBtn6->click();
    const QByteArray once = settingsBytes();
    // Saving unchanged settings leaves the old lines byte for byte and only appends the date
    // section.
    QCOMPARE(once, before + "[System]\r\nLastDate=16.12.2026\r\n");
    m_platform->todayDate = QDate(2026, 12, 17);
    ui->BitBtn6->setEnabled(true);
    ui->BitBtn6->click();
    // replace() changes the array it is called on, so it works on a copy of the const "once".
    // Apart from the day, the second save must write the same bytes.
    QCOMPARE(settingsBytes(), QByteArray(once).replace("16.12", "17.12"));
    // Without a marked change, a trader gone from the list keeps its key.
    delete ui->ListBox3->takeItem(1);
    ui->BitBtn6->click();
    QVERIFY(settingsBytes().contains("B=/b.ltx"));
}

void TestSettings::refusedSave()
{
#ifdef Q_OS_WIN
    QSKIP("a read-only folder: Windows ignores the attribute on folders");
#endif
    const QByteArray before = "[SoC]\r\nGamePath=/soc\r\n[Traders_SoC]\r\nA=/a.ltx\r\n";
    start(before);
    addTrader("B", "/b.ltx");
    // Only the folder loses its write permission; the file keeps its own. The test needs an
    // ordinary user, since root may write in spite of these bits.
    QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    ui->BitBtn6->click();
    // Given back before the checks: a failing QCOMPARE leaves the function at once, and the
    // temporary folder could not then be emptied and removed.
    QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(m_platform->texts(), QStringList{Kvelar::Texts::unableToWrite(settingsPath())});
    // After a failed save the button stays enabled and the change stays marked, so the user can
    // try again, and the old file is whole.
    QVERIFY(ui->BitBtn6->isEnabled());
    QVERIFY(m_form->state().SettingsChanged);
    QCOMPARE(settingsBytes(), before);
}

void TestSettings::folderDialog()
{
    start("[SoC]\r\nGamePath=/no/such/folder\r\n");
    ui->BitBtn7->click(); // cancelled: a folder that does not exist is emptied
    // A request is recorded as the dialog's caption, which names the edition, and the folder it
    // opens in. That folder is empty here because the stored one does not exist.
    QCOMPARE(m_platform->folderRequests.last(),
             qMakePair(QString("Выберите папку с игрой S.T.A.L.K.E.R. Тень Чернобыля"), QString()));
    QCOMPARE(ui->Edit2->text(), QString());
    // Emptying the folder enables Save but marks no change, just as choosing a folder does.
    QVERIFY(ui->BitBtn6->isEnabled());
    QVERIFY(!m_form->state().SettingsChanged);

    m_platform->folderAnswers.enqueue(m_dir->path());
    // The queued folder is not used up by the switch; it waits for the next folder dialog.
    ui->RadioGroup1->setItemIndex(2);
    ui->BitBtn7->click();
    QCOMPARE(m_form->state().GamePath, m_dir->path());
    QCOMPARE(ui->Edit2->text(), m_dir->path());
    ui->BitBtn7->click(); // cancelled: an existing folder stays and opens selected
    QCOMPARE(m_platform->folderRequests.last(),
             qMakePair(QString("Выберите папку с игрой S.T.A.L.K.E.R. Зов Припяти"), m_dir->path()));
    QCOMPARE(ui->Edit2->text(), m_dir->path());
}

// Supplies main() with an application object, which the widgets need. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSettings)
#include "test_settings.moc"
