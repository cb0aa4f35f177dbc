// The main window: its controls at start, the counter reset, start-up order.
#include "tests/ScriptedPlatform.h"
#include "tests/TestFiles.h"
#include "app/TForm1.h"
#include "ui_TForm1.h"

#include "core/FixedTexts.h"

#include <QScreen>
#include <QtTest>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

// Drives a real TForm1 built on a ScriptedPlatform, with the program's folder moved into a
// temporary directory, and compares its controls, state and written settings with expected values.
// init() builds directory, platform and form before a test or data row, and cleanup() deletes them
// after it, so nothing carries over between runs. Where a test needs settings at start-up, it
// deletes the form, writes Kvelar.ini into that directory and builds a new form on the same
// platform. Slots ending in _data fill the table for the slot of the same name. The screenshot and
// large-tree tests are skipped unless environment variables name their folders.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void windowGrows_data();
    void windowGrows();
    void windowStateKept();
    void headersWhole();
    void cleanup();
    void keptOnScreen_data();
    void keptOnScreen();
    void placedOnScreen();
    void startState_data();
    void startState();
    void enabledAtStart_data();
    void enabledAtStart();
    void pagesAndWindow();
    void upDownSettings();
    void resetCounters();
    void createLoadsFirstEditionOnce();
    void handlerErrorsAreShown();
    void screenshots();
    void gammaScale();

private:
    QTemporaryDir *m_dir = nullptr;
    ScriptedPlatform *m_platform = nullptr;
    // Tests may replace this during a run. The new form has to be stored here again, because
    // cleanup() deletes whatever this points to.
    TForm1 *m_form = nullptr;
};

// Qt Test calls this before each test function and before each row of a data-driven one, so a row
// can change the form freely.
void TestWindow::init()
{
    m_dir = new QTemporaryDir;
    m_platform = new ScriptedPlatform;
    // Both paths have to be set before the form is built, since its constructor already reads
    // Kvelar.ini from exeDir.
    m_platform->exeDir = m_dir->path();
    m_platform->configDir = m_dir->filePath("config");
    m_form = new TForm1(*m_platform);
}

void TestWindow::cleanup()
{
    // The reverse of the order in init(): the form was given a reference to the platform, so it
    // goes first. Closing it or deleting it may come before the directory goes, because deleting
    // the QTemporaryDir removes the folder with its settings file.
    delete m_form;
    delete m_platform;
    delete m_dir;
}

void TestWindow::startState_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("geometry");

    // The name serves twice: as the row's tag in the test output and as the object name
    // startState() searches for. Positions are relative to the control's parent, which is why
    // ListBox1 and ListBox2 can both stand at 11,24 in different group boxes.
    const auto row = [](const char *name, const QString &text, QRect geometry) {
        QTest::newRow(name) << QString::fromUtf8(name) << text << geometry;
    };
    row("BitBtn1", "Анализ", QRect(559, 40, 78, 25));
    // A width of -1 means that only the position is compared; startState() then leaves the size
    // alone.
    row("Label29", "", QRect(559, 84, -1, -1));
    row("GroupBox1", "Обработанные файлы", QRect(3, 16, 534, 220));
    row("ListBox1", "", QRect(11, 24, 510, 177));
    row("GroupBox2", "Отсутствующие файлы", QRect(3, 274, 534, 220));
    row("ListBox2", "", QRect(11, 24, 510, 177));
    row("Label1", "Обработанных :", QRect(14, 250, -1, -1));
    row("Label2", "0", QRect(103, 250, -1, -1));
    row("Label3", "отсутствующих:", QRect(126, 250, -1, -1));
    row("Label4", "0", QRect(218, 250, -1, -1));
    row("ComboBoxEx2", "", QRect(14, 20, 145, 22));
    row("Label8", "секция", QRect(165, 23, -1, -1));
    row("ComboBoxEx1", "", QRect(339, 20, 145, 22));
    row("Label7", "торговец", QRect(490, 23, -1, -1));
    row("GroupBox3", "В наличии", QRect(14, 48, 310, 244));
    row("CheckListBox1", "", QRect(11, 24, 286, 201));
    row("GroupBox6", "В продаже", QRect(338, 48, 309, 244));
    row("CheckListBox2", "", QRect(11, 24, 286, 201));
    row("BitBtn4", "Добавить", QRect(246, 308, 78, 25));
    row("BitBtn5", "Удалить", QRect(340, 308, 78, 25));
    row("Edit5", "", QRect(14, 310, 165, 21));
    row("Edit6", "", QRect(482, 310, 165, 21));
    row("Label19", "Количество", QRect(14, 353, -1, -1));
    row("Edit3", "1", QRect(80, 350, 26, 21));
    row("UpDown1", "", QRect(106, 350, 17, 21));
    row("Label20", "вероятность, %", QRect(125, 353, -1, -1));
    row("Edit4", "100", QRect(214, 350, 26, 21));
    row("UpDown2", "", QRect(240, 350, 17, 21));
    row("Label35", "цена", QRect(262, 353, -1, -1));
    row("Edit7", "0", QRect(292, 350, 61, 21));
    row("Label38", "слот", QRect(359, 353, -1, -1));
    row("Edit8", "0", QRect(388, 350, 34, 21));
    row("BitBtn9", "Сохранить", QRect(482, 349, 82, 25));
    row("BitBtn8", "Смотреть", QRect(566, 349, 82, 25));
    row("GroupBox4", "Инвентарь в моде", QRect(14, 380, 309, 98));
    row("Label10", "Найдено :", QRect(11, 24, -1, -1));
    row("Label9", "0", QRect(68, 24, -1, -1));
    row("Label16", "Выбрано :", QRect(11, 43, -1, -1));
    row("Label15", "0", QRect(68, 43, -1, -1));
    row("CheckBox1", "квестовый предмет", QRect(11, 70, 121, 13));
    row("GroupBox7", "Инвентарь у торговца", QRect(339, 380, 309, 98));
    row("Label5", "Найдено :", QRect(11, 24, -1, -1));
    row("Label6", "0", QRect(68, 24, -1, -1));
    row("Label13", "Выбрано :", QRect(11, 43, -1, -1));
    row("Label14", "0", QRect(68, 43, -1, -1));
    row("Label18", "Добавлено :", QRect(11, 70, -1, -1));
    row("Label17", "0", QRect(80, 70, -1, -1));
    row("StatusBar1", "", QRect(0, 490, 662, 19));
    row("GroupBox5", "Торговцы", QRect(3, 16, 398, 217));
    row("ListBox3", "", QRect(11, 24, 294, 129));
    row("BitBtn2", "Добавить", QRect(311, 24, 79, 25));
    row("BitBtn3", "Удалить", QRect(311, 64, 79, 25));
    row("BitBtn6", "Сохранить", QRect(314, 120, 79, 25));
    row("Edit1", "", QRect(11, 168, 376, 21));
    row("Label12", "Файл :", QRect(6, 248, -1, -1));
    row("Label11", "", QRect(45, 248, -1, -1));
    row("GroupBox8", "Папка с игрой", QRect(3, 280, 398, 81));
    row("Edit2", "", QRect(11, 34, 294, 21));
    row("BitBtn7", "Открыть", QRect(311, 32, 79, 25));
    row("RadioGroup1", "S.T.A.L.K.E.R.", QRect(424, 280, 217, 105));
    row("Image1", "", QRect(424, 16, 217, 217));
    row("Label37", "Изменения внесены", QRect(3, 485, -1, -1));
    row("Label36", "", QRect(109, 485, -1, -1));
    // The same text as the window title, which ResetCounters() also puts back into this label.
    row("Label21", "Kvelar ver. 1.4 beta", QRect(208, 24, -1, -1));
#ifdef Q_OS_WIN
    row("Label30", "Windows", QRect(276, 85, -1, -1));
#else
    row("Label30", "Linux", QRect(276, 85, -1, -1));
#endif
}

// Reads the visible text through the first matching widget type, so one text column can serve
// buttons, labels, edits and boxes alike. A widget of none of these types gives a null string,
// which compares equal to the empty text in the table.
static QString textOf(QWidget *w)
{
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    if (auto *s = qobject_cast<TStatusBar *>(w))
        return s->simpleText();
    // An empty list gives an empty string, while a filled one gives its count, such as "<3 rows>".
    // A row that expects "" therefore fails if the list starts with entries, and the failure
    // message says how many.
    if (auto *list = qobject_cast<QListWidget *>(w))
        return list->count() ? QStringLiteral("<%1 rows>").arg(list->count()) : QString();
    return QString();
}

void TestWindow::startState()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, geometry);
    // findChild() searches the whole tree below the form, so the row needs no parent name. A
    // missing control stops the test here, before the pointer is used.
    auto *w = m_form->findChild<QWidget *>(name);
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(textOf(w), text);
    QCOMPARE(w->pos(), geometry.topLeft());
    // BitBtn1 has 78 x 25 in its row and gets its size compared; Label2 has -1 and is checked by
    // position and text only.
    if (geometry.width() > 0)
        QCOMPARE(w->size(), geometry.size());
}

void TestWindow::enabledAtStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("enabled");
    // The two lists split the controls by expected state; the name is again both the row tag and
    // the object name.
    for (const char *n : {"BitBtn1", "BitBtn2", "BitBtn7", "BitBtn8", "Edit3", "Edit8", "CheckBox1"})
        QTest::newRow(n) << QString(n) << true;
    for (const char *n : {"BitBtn3", "BitBtn4", "BitBtn5", "BitBtn6", "BitBtn9", "UpDown1", "UpDown2", "Edit7"})
        QTest::newRow(n) << QString(n) << false;
}

void TestWindow::enabledAtStart()
{
    QFETCH(QString, name);
    QFETCH(bool, enabled);
    auto *w = m_form->findChild<QWidget *>(name);
    QVERIFY(w);
    // isEnabled() gives the effective state, so a control inside a disabled parent counts as
    // disabled too.
    QCOMPARE(w->isEnabled(), enabled);
}

void TestWindow::pagesAndWindow()
{
    QCOMPARE(m_form->objectName(), QString("Form1"));
    QCOMPARE(m_form->windowTitle(), QString("Kvelar ver. 1.4 beta"));
    QCOMPARE(m_form->size(), QSize(670, 537));
    QCOMPARE(m_form->minimumSize(), QSize(670, 537)); // the designed size is the least; the window grows
    // Equal minimum and maximum sizes would fix the window, so the maximum has to lie above the
    // designed size in both directions.
    QVERIFY(m_form->maximumSize().width() > 670 && m_form->maximumSize().height() > 537);
    // Only the title bar button is absent. A stored Maximized=1 still opens the window maximised,
    // as windowStateKept() checks.
    QVERIFY(!(m_form->windowFlags() & Qt::WindowMaximizeButtonHint));
    auto *pages = m_form->findChild<QTabWidget *>("PageControl1");
    QVERIFY(pages);
    QCOMPARE(pages->currentIndex(), 0);
    QStringList titles, names;
    // count(), tabText() and widget() include hidden tabs, so the lists below hold seven pages
    // although one of them is not visible.
    for (int i = 0; i < pages->count(); ++i) {
        titles << pages->tabText(i);
        names << pages->widget(i)->objectName();
    }
    // The four pages of the original, the check after «Инфо», the prices
    // after «Редактор», the mods after them (hidden but for an MO2 instance).
    QCOMPARE(titles, (QStringList{"Инфо", "Проверка", "Редактор", "Цены", "Моды", "Настройка", "О программе"}));
    // One page has a Cyrillic object name, «Настройка». The parent check on BitBtn6 below finds
    // the page by that same name, so renaming it affects both places.
    QCOMPARE(names, (QStringList{"TabSheet1", "CheckSheet", "TabSheet2", "PricesSheet", "ModsSheet", "Настройка", "TabSheet3"}));
    // Index 4 is counted from 0 with hidden tabs included, which makes it «Моды».
    QVERIFY(!pages->isTabVisible(4));
    // Parents as designed.
    QCOMPARE(m_form->findChild<QWidget *>("ListBox1")->parent()->objectName(), QString("GroupBox1"));
    QCOMPARE(m_form->findChild<QWidget *>("BitBtn6")->parent()->objectName(), QString("Настройка"));
    QCOMPARE(m_form->findChild<QWidget *>("Edit2")->parent()->objectName(), QString("GroupBox8"));
    QCOMPARE(m_form->findChild<QWidget *>("CheckBox1")->parent()->objectName(), QString("GroupBox4"));
    // Hints, digits-only and read-only settings.
    QCOMPARE(m_form->controls()->BitBtn1->toolTip(), QString("Обработка файлов мода"));
    QCOMPARE(m_form->controls()->BitBtn4->toolTip(), QString("Добавить в продажу товар"));
    QCOMPARE(m_form->controls()->BitBtn5->toolTip(), QString("Убрать из продажи товар"));
    QCOMPARE(m_form->controls()->BitBtn9->toolTip(), QString("Сохранить изменения"));
    QCOMPARE(m_form->controls()->BitBtn8->toolTip(), QString("Просмотреть текущий файл"));
    QCOMPARE(m_form->controls()->BitBtn2->toolTip(), QString("Добавить торговца в список"));
    QCOMPARE(m_form->controls()->BitBtn3->toolTip(), QString("Удалить торговца из списка"));
    QCOMPARE(m_form->controls()->BitBtn6->toolTip(), QString("Сохранить настройки"));
    QCOMPARE(m_form->controls()->BitBtn7->toolTip(), QString("Выбрать папку с игрой"));
    for (TEdit *e : {m_form->controls()->Edit3, m_form->controls()->Edit7, m_form->controls()->Edit8})
        QVERIFY(e->digitsOnly());
    QVERIFY(!m_form->controls()->Edit2->digitsOnly());
    // The percentage is typed, whole or decimal, up to 100.
    TEdit *percent = m_form->controls()->Edit4;
    QVERIFY(!percent->isReadOnly());
    // The first element is spelled as std::pair so that the type of the list can be deduced; the
    // others convert to it. Both comma and point are accepted as the decimal sign, and 100 is the
    // last accepted value: "100,5" is refused.
    for (const auto &[typed, taken] : {std::pair{"88", true}, {"33,3", true}, {"12.5", true}, {"100", true}, {"0", true},
                                       {"101", false}, {"100,5", false}, {"-1", false}, {"abc", false}}) {
        // validate() takes its text and cursor position by non-const reference, hence the local
        // copies.
        QString text = typed;
        int at = 0;
        // Only Acceptable counts as taken. Refused text may come back as Invalid or as
        // Intermediate, and the test treats the two alike.
        QCOMPARE(percent->validator()->validate(text, at) == QValidator::Acceptable, taken);
    }
    QCOMPARE(m_form->controls()->RadioGroup1->items(), (QStringList{"Тень Чернобыля", "Чистое Небо", "Зов Припяти"}));
    // The first edition is preselected. createLoadsFirstEditionOnce() relies on the same default
    // when it expects the SoC settings to be loaded.
    QCOMPARE(m_form->controls()->RadioGroup1->itemIndex(), 0);
    QVERIFY(!m_form->controls()->CheckBox1->isChecked());
    QCOMPARE(m_form->controls()->Label24->cursor().shape(), Qt::PointingHandCursor);
}

void TestWindow::upDownSettings()
{
    TUpDown *u1 = m_form->controls()->UpDown1, *u2 = m_form->controls()->UpDown2;
    QCOMPARE(u1->associate(), m_form->controls()->Edit3);
    QCOMPARE(u2->associate(), m_form->controls()->Edit4);
    // Minimum, maximum, step and position. The positions 1 and 100 agree with the start texts of
    // Edit3 and Edit4 in startState_data().
    QCOMPARE((QList<int>{u1->minimum(), u1->maximum(), u1->increment(), u1->position()}), (QList<int>{1, 999, 1, 1}));
    QCOMPARE((QList<int>{u2->minimum(), u2->maximum(), u2->increment(), u2->position()}), (QList<int>{0, 100, 10, 100}));
    // With a range of 1 to 999, wrapping lets UpDown1 pass from one end to the other; the
    // percentage must stop at its ends instead.
    QVERIFY(u1->wrap() && !u2->wrap());
    // The percentage's arrows stop at 100 and at 0.
    TEdit *percent = m_form->controls()->Edit4;
    // UpDown2 is disabled at start, see enabledAtStart_data(), so it is enabled before its steps
    // are tried.
    u2->setEnabled(true);
    percent->setText("100");
    // The step is 10, so an unlimited step would give 110.
    u2->stepBy(+1);
    QCOMPARE(percent->text(), QString("100"));
    // The steps have to count from the text just set, not from the earlier position: 10 goes to 0,
    // and the second step stays at 0 instead of reaching -10. Counting down from the old 100 would
    // leave 80.
    percent->setText("10");
    u2->stepBy(-1);
    u2->stepBy(-1);
    QCOMPARE(percent->text(), QString("0"));
}

// Puts values that differ from the expected ones into the controls and the state, calls
// ResetCounters() and compares. Label2 and FileCount are changed as well, to prove that the reset
// leaves them as they are.
void TestWindow::resetCounters()
{
    auto &ui = *m_form->controls();
    // References, not copies: the values set here must be the ones the form itself sees in
    // ResetCounters().
    auto &st = m_form->state();
    for (TLabel *l : {ui.Label6, ui.Label9, ui.Label14, ui.Label15, ui.Label17})
        l->setText("7");
    ui.Label29->setCaption("x");
    ui.Label11->setCaption("x");
    ui.Label21->setCaption("x");
    ui.Edit1->setText("x");
    ui.Edit5->setText("x");
    ui.Edit6->setText("x");
    ui.Label2->setCaption("5");
    st.AddedCount = 3;
    // Set to 0 because the reset value is 1; leaving 1 here would let the check pass without a
    // reset.
    st.ActiveList = 0;
    st.SlotEdited = true;
    st.TraderFileOpen = true;
    st.FileCount = 9;
    m_form->ResetCounters();
    for (TLabel *l : {ui.Label6, ui.Label9, ui.Label14, ui.Label15, ui.Label17})
        QCOMPARE(l->text(), QString("0"));
    // Unlike the labels and edits checked next, this label goes back to the window title and not
    // to an empty text.
    QCOMPARE(ui.Label21->text(), m_form->windowTitle());
    for (QString t : {ui.Label29->text(), ui.Label11->text(), ui.Edit1->text(), ui.Edit5->text(), ui.Edit6->text()})
        QVERIFY(t.isEmpty());
    QCOMPARE(st.AddedCount, 0);
    QCOMPARE(st.ActiveList, 1);
    QVERIFY(!st.SlotEdited);
    QVERIFY(!st.TraderFileOpen);
    // Everything else stays.
    QCOMPARE(ui.Label2->text(), QString("5"));
    QCOMPARE(st.FileCount, 9);
}

void TestWindow::createLoadsFirstEditionOnce()
{
    // A settings file with SoC traders: Create loads them exactly once.
    delete m_form;
    // The same folder as the platform's exeDir, so the form built below finds the file.
    QFile file(m_dir->filePath("Kvelar.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[SoC]\r\nGamePath=/games/soc\r\n[Traders_SoC]\r\nA=/a.ltx\r\nB=/b.ltx\r\n");
    // Closing flushes the file; the constructor must be able to read the complete text.
    file.close();
    m_form = new TForm1(*m_platform);
    QCOMPARE(m_form->controls()->ListBox3->texts(), (QStringList{"A", "B"}));
    // The combo box receives the same two traders as ListBox3. If they were loaded a second time
    // and appended, the count would be 4.
    QCOMPARE(m_form->controls()->ComboBoxEx1->count(), 2);
    // The traders are listed but none is chosen yet, so the current text is empty.
    QCOMPARE(m_form->controls()->ComboBoxEx1->currentText(), QString());
    QCOMPARE(m_form->controls()->Edit2->text(), QString("/games/soc"));
    QCOMPARE(m_form->state().EditionName, QString("Тень Чернобыля"));
    QCOMPARE(m_form->state().ActiveList, 1);
    QVERIFY(m_platform->messages.isEmpty());
    // The button captions copied by Create.
    QCOMPARE(m_form->controls()->BitBtn9->text(), m_form->controls()->BitBtn6->text());
    QCOMPARE(m_form->controls()->BitBtn4->text(), m_form->controls()->BitBtn2->text());
    QCOMPARE(m_form->controls()->BitBtn5->text(), m_form->controls()->BitBtn3->text());
}

void TestWindow::handlerErrorsAreShown()
{
    // A refused write inside a handler shows the error and the window goes on.
    QFile file(m_dir->filePath("Kvelar.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is left empty: it only has to exist, so that it can be made read-only before the
    // save. The form was built earlier, in init(), and has read nothing from it.
    file.close();
    QFile::setPermissions(file.fileName(), QFileDevice::ReadOwner);
    // The save button starts disabled, and click() does nothing on a disabled button, so the
    // handler would not run without this.
    m_form->controls()->BitBtn6->setEnabled(true);
    m_form->controls()->BitBtn6->click();
    // Comparing the whole list also proves that the message appears exactly once.
    QCOMPARE(m_platform->texts(), QStringList{Kvelar::Texts::unableToWrite(file.fileName())});
    // The button stays enabled after the refused write, so saving can be tried again.
    QVERIFY(m_form->controls()->BitBtn6->isEnabled());
}

void TestWindow::screenshots()
{
    const QString folder = qEnvironmentVariable("KVELAR_SCREENSHOTS");
    if (folder.isEmpty())
        QSKIP("no screenshot folder given");
    QDir().mkpath(folder);
    auto *pages = m_form->findChild<QTabWidget *>("PageControl1");
    m_form->show();
    // One name for each visible page, in tab order. Another visible page needs a name here too, or
    // the index below runs past the end.
    const QStringList names{"1-info", "2-check", "3-editor", "4-prices", "5-settings", "6-about"};
    // i walks through the tabs with the hidden one included, while shown counts saved pages. The
    // settings page is therefore tab 5 but takes names[4].
    for (int i = 0, shown = 0; i < pages->count(); ++i) {
        if (!pages->isTabVisible(i))
            continue; // «Моды»: an MO2 instance's
        pages->setCurrentIndex(i);
        // Lets the page change be laid out and painted before the window is grabbed.
        QCoreApplication::processEvents();
        QVERIFY(m_form->grab().save(folder + "/page-" + names[shown++] + ".png"));
    }
}

void TestWindow::windowGrows_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("designed") << QSize(670, 537);
    QTest::newRow("1600 x 1000") << QSize(1600, 1000);
    // The extra width is 1001 - 670 = 331, an odd number, which tries the rounding when two lists
    // share it.
    QTest::newRow("odd sizes") << QSize(1001, 777);
}

// At any size the designed pages keep their controls' places from the top
// left, give the extra room to the lists, and nothing overlaps that did not
// at the designed size, nor leaves the page.
void TestWindow::windowGrows()
{
    QFETCH(QSize, size);
    // Collects the pairs of direct children whose rectangles intersect. Siblings share one
    // coordinate system, so geometry() can be compared directly. Comparing the pointers takes each
    // pair once and leaves out a widget with itself; the order of names in a pair is stable
    // because the same widgets are measured before and after.
    const auto overlaps = [&](QWidget *page) {
        QSet<QString> pairs;
        const QList<QWidget *> children = page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget *a : children)
            for (QWidget *b : children)
                if (a < b && a->geometry().intersects(b->geometry()))
                    pairs.insert(a->objectName() + "/" + b->objectName());
        return pairs;
    };
    auto *ui = m_form->controls();
    // Overlaps that the design already has are recorded before the window is resized, so only a
    // changed set fails.
    QHash<QWidget *, QSet<QString>> designed;
    for (QWidget *page : {static_cast<QWidget *>(ui->TabSheet1), static_cast<QWidget *>(ui->TabSheet2)})
        designed.insert(page, overlaps(page));
    const QSize listBefore = ui->CheckListBox1->size(), filesBefore = ui->ListBox1->size();
    m_form->show(); // a hidden window is laid out when shown
    m_form->resize(size);
    QCoreApplication::processEvents();
    QCOMPARE(m_form->size(), size);
    const QSize grow = size - QSize(670, 537);
    for (QWidget *page : {static_cast<QWidget *>(ui->TabSheet1), static_cast<QWidget *>(ui->TabSheet2)}) {
        QCOMPARE(overlaps(page), designed.value(page));
        // Starts at 0,0 because a child's geometry is relative to its page.
        const QRect room(QPoint(0, 0), ui->PageControl1->size());
        for (QWidget *child : page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            QVERIFY2(room.contains(child->geometry()), qPrintable(child->objectName()));
    }
    // Half the extra width, as the group boxes for stock and sale stand side by side, but the full
    // extra height. At 1600 x 1000 the growth is 930 x 463, so 286 x 201 becomes 751 x 664. At
    // 1001 x 777 the half of 331 is rounded down to 165.
    QCOMPARE(ui->CheckListBox1->size(), listBefore + QSize(grow.width() / 2, grow.height()));
    // This list takes the full extra width: 510 becomes 1440 at 1600 x 1000.
    QCOMPARE(ui->ListBox1->width(), filesBefore.width() + grow.width());
    // BitBtn1 keeps its distance to the right edge and its height on the page; at 1600 its x is
    // 559 + 930 = 1489.
    QCOMPARE(ui->BitBtn1->pos(), QPoint(559 + grow.width(), 40));
    // Edit5 stands below the lists and moves down with them: at a height of 1000 its y is 310 +
    // 463 = 773.
    QCOMPARE(ui->Edit5->pos(), QPoint(14, 310 + grow.height()));
    QCOMPARE(ui->ComboBoxEx2->pos(), QPoint(14, 20)); // the top left stays
    if (size == QSize(1600, 1000)) {
        if (const QString shots = qEnvironmentVariable("KVELAR_SCREENSHOTS"); !shots.isEmpty()) {
            QDir().mkpath(shots);
            ui->PageControl1->setCurrentWidget(ui->TabSheet2);
            QCoreApplication::processEvents();
            QVERIFY(m_form->grab().save(shots + "/window-1600x1000.png"));
        }
    }
}

// Size, place and the maximised state come back from the settings file.
void TestWindow::windowStateKept()
{
    // Taken from the form built without a settings file; the maximised lists are compared with it
    // after that form is gone.
    const QSize designedList = m_form->controls()->CheckListBox1->size();
    delete m_form;
    // Geometry holds x, y, width and height in that order.
    writeBytes(m_platform->exeDir + "/Kvelar.ini", "[Window]\r\nGeometry=40,30,1200,900\r\nMaximized=0\r\n");
    m_form = new TForm1(*m_platform);
    m_form->show();
    QCOMPARE(m_form->size(), QSize(1200, 900));
    m_form->resize(1000, 700);
    m_form->close();
    // Closing the window writes the settings. Only the size is compared, and the leading comma
    // ties 1000 to the width field; the position is left open.
    QVERIFY(QString::fromUtf8(readBytes(m_platform->exeDir + "/Kvelar.ini")).contains(",1000,700"));

    // Maximised: the whole screen, the lists grown, nothing off the page;
    // the size to come back to is kept beside the state.
    delete m_form;
    writeBytes(m_platform->exeDir + "/Kvelar.ini", "[Window]\r\nGeometry=40,30,900,700\r\nMaximized=1\r\n");
    m_form = new TForm1(*m_platform);
    m_form->show();
    QCoreApplication::processEvents();
    QVERIFY(m_form->isMaximized());
    auto *ui = m_form->controls();
    const QSize screen = m_form->screen()->availableGeometry().size();
    // On a smaller screen maximising could not make the window grow, so the checks below would
    // mean nothing. This names the cause in the output.
    QVERIFY2(screen.width() > 670 && screen.height() > 537, "the test screen is larger than the designed window");
    QVERIFY(m_form->width() > 670 && m_form->height() > 537);
    QVERIFY(ui->CheckListBox1->width() > designedList.width() && ui->CheckListBox1->height() > designedList.height());
    const QRect room(QPoint(0, 0), ui->PageControl1->size());
    for (QWidget *child : ui->TabSheet2->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        QVERIFY2(room.contains(child->geometry()), qPrintable(child->objectName()));
    m_form->close();
    const QString kept = QString::fromUtf8(readBytes(m_platform->exeDir + "/Kvelar.ini"));
    QVERIFY(kept.contains("Maximized=1"));
    // The stored size is still the normal 900 x 700, not the size of the screen, so leaving the
    // maximised state later has a size to return to.
    QVERIFY(kept.contains(",900,700"));
}

// Every header of the price tables shows its whole text.
void TestWindow::headersWhole()
{
    for (const char *name : {"PricesTable", "PricesAcross"}) {
        auto *table = m_form->findChild<QTreeWidget *>(name);
        QVERIFY(table);
        // The header's own font, which may differ from the table's.
        const QFontMetrics metrics(table->header()->font());
        for (int c = 0; c < table->columnCount(); ++c) {
            // A header text can hold several lines, and the widest one decides the needed width,
            // so the lines are measured one by one. The column must be strictly wider than the
            // text.
            for (const QString &line : table->headerItem()->text(c).split('\n'))
                QVERIFY2(table->header()->sectionSize(c) > metrics.horizontalAdvance(line), qPrintable(line));
        }
    }
}

// «Цены» and «Проверка» on a tree of GAMMA's size at 1600 x 1000: the
// price list opens on what the trader trades, the lists take the room.
// Needs a tree written by `bench-prices --generate DIR` in
// KVELAR_GAMMA_TREE; saves the screenshots where KVELAR_SCREENSHOTS says.
void TestWindow::gammaScale()
{
    const QString game = qEnvironmentVariable("KVELAR_GAMMA_TREE");
    if (game.isEmpty())
        QSKIP("no generated tree given");
    QString settings = "[Options]\r\nEdition=CoP\r\n[CoP]\r\nGamePath=" + game + "\r\n[Traders_CoP]\r\n";
    // arg() replaces both occurrences of %1, so for i = 7 the line names «Торговец 7» and the file
    // trade_gen_7.ltx.
    for (int i = 0; i < 30; ++i)
        settings += QString("Торговец %1=gamedata\\configs\\misc\\trade\\trade_gen_%1.ltx\r\n").arg(i);
    delete m_form;
    // The trader names are Cyrillic, so the text goes through cp1251() before it is written.
    writeBytes(m_platform->exeDir + "/Kvelar.ini", cp1251(settings));
    m_form = new TForm1(*m_platform);
    m_form->show();
    m_form->resize(1600, 1000);
    auto *ui = m_form->controls();
    // The files are analysed first; the price table checked below is opened on the result.
    ui->BitBtn1->click();
    ui->PageControl1->setCurrentWidget(m_form->findChild<QWidget *>("PricesSheet"));
    QCoreApplication::processEvents();
    auto *table = m_form->findChild<QTreeWidget *>("PricesTable");
    int shown = 0;
    // The filter hides rows without removing them, so visible rows have to be counted separately
    // from topLevelItemCount().
    for (int i = 0; i < table->topLevelItemCount(); ++i)
        shown += table->topLevelItem(i)->isHidden() ? 0 : 1;
    QVERIFY(shown > 1000);
    // The label shows visible and total rows; 1500 visible of 4000 would read "1500 из 4000".
    QCOMPARE(m_form->findChild<QLabel *>("PricesShown")->text(), QString("%1 из %2").arg(shown).arg(table->topLevelItemCount()));
    const QString shots = qEnvironmentVariable("KVELAR_SCREENSHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        QVERIFY(m_form->grab().save(shots + "/gamma-prices-1600x1000.png"));
    }
    QVERIFY2(table->height() > 600, qPrintable(QString::number(table->height())));
    ui->PageControl1->setCurrentWidget(m_form->findChild<QWidget *>("CheckSheet"));
    // The spy must exist before the click, or an early signal would go unrecorded.
    QSignalSpy done(m_form, &TForm1::checkFinished);
    m_form->findChild<QPushButton *>("CheckButton")->click();
    // wait() returns true only for a signal that arrives while it runs its event loop, here within
    // 60 seconds. The check therefore has to finish after click() has returned.
    QVERIFY(done.wait(60000));
    auto *findings = m_form->findChild<QTreeWidget *>("CheckList");
    QVERIFY(findings->topLevelItemCount() > 100);
    QVERIFY(findings->height() > 700);
    if (!shots.isEmpty()) {
        QCoreApplication::processEvents();
        QVERIFY(m_form->grab().save(shots + "/gamma-check-1600x1000.png"));
    }
}

// The generated main() needs only the class declaration, so member functions can still be defined
// after it.
QTEST_MAIN(TestWindow)
void TestWindow::keptOnScreen_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("placed");
    // The two free areas differ in what they can hold: a frame of height 566 at y 186 ends at 752,
    // which fits into 1040 but not into 728.
    const QRect hd(0, 0, 1920, 1040), small(0, 0, 1366, 728);
    QTest::newRow("fits: stays") << QRect(309, 186, 672, 566) << hd << QPoint(309, 186);
    // Moved up just far enough: 728 - 566 = 162. The x stays, as 309 + 672 = 981 is within 1366.
    QTest::newRow("under the taskbar") << QRect(309, 186, 672, 566) << small << QPoint(309, 162);
    // The width fits after a move to 1280 - 1008 = 272. The height of 849 does not fit into 680,
    // so the top edge wins: y is 0 and not -169, which keeps the title bar reachable.
    QTest::newRow("at 150 %: higher than the screen") << QRect(463, 279, 1008, 849) << QRect(0, 0, 1280, 680) << QPoint(272, 0);
    // 1920 - 672 = 1248 is the last x at which the frame still fits.
    QTest::newRow("off the right") << QRect(1500, 100, 672, 566) << hd << QPoint(1248, 100);
    QTest::newRow("left of the screen") << QRect(-40, -10, 672, 566) << hd << QPoint(0, 0);
    // The free area starts at x 1920, so limits have to be counted from its own corner; measured
    // from 0 the frame would be moved without need.
    QTest::newRow("a second screen") << QRect(2100, 50, 672, 566) << QRect(1920, 0, 1280, 984) << QPoint(2100, 50);
    // The free area begins at y 40, so a frame at y 10 is lowered to 40.
    QTest::newRow("taskbar on top") << QRect(309, 10, 672, 566) << QRect(0, 40, 1920, 1040) << QPoint(309, 40);
}

void TestWindow::keptOnScreen()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, available);
    QFETCH(QPoint, placed);
    // The leading :: picks the free function; inside the class the plain name means this test
    // slot.
    const QRect result = ::keptOnScreen(frame, available);
    QCOMPARE(result.topLeft(), placed);
    // The frame may be moved but not resized, even when it is higher than the screen.
    QCOMPARE(result.size(), frame.size());
}

// Shown, the window lies inside the screen's free area (offscreen: 800 x 600).
void TestWindow::placedOnScreen()
{
    m_form->show();
    // The frame around the window is known only once the window system shows it, and
    // frameGeometry() is read below.
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QCoreApplication::processEvents();
    const QRect available = m_form->screen()->availableGeometry();
    // A frame wider than the free area cannot lie inside it, so that case passes. Otherwise the
    // whole frame, not just the client area, must be contained.
    QVERIFY2(available.contains(m_form->frameGeometry()) || m_form->frameGeometry().width() > available.width(),
             qPrintable(QString("%1,%2 %3x%4 in %5x%6").arg(m_form->frameGeometry().x()).arg(m_form->frameGeometry().y())
                            .arg(m_form->frameGeometry().width()).arg(m_form->frameGeometry().height()).arg(available.width()).arg(available.height())));
}

#include "test_window.moc"
