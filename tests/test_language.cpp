// Kvelar in English: the translation file, the window with every page in
// English, the command line's --lang and KVELAR_LANG, and the settings
// file's [Options] Language.
#include "tests/CliRun.h"
#include "tests/ScriptedPlatform.h"
#include "tests/TestFiles.h"
#include "app/CheckPage.h"
#include "app/PricesPage.h"
#include "app/TForm1.h"
#include "core/Language.h"
#include "settings/SettingsModel.h"
#include "ui_TForm1.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeWidget>
#include <QXmlStreamReader>
#include <QtTest>

using namespace Kvelar;

namespace {

// KVELAR_SOURCE has to be a string literal, because the compiler joins it to the path that
// follows. Both paths lead into the source tree itself, so a test that could write must work on a
// copy, as englishWindow does.
const QString kDemo = QStringLiteral(KVELAR_SOURCE "/examples/demo-mod");
const QString kTranslation = QStringLiteral(KVELAR_SOURCE "/translations/kvelar_en.ts");
// The Cyrillic block, U+0400 to U+04FF, which holds every Russian letter. One match is taken as a
// sign of untranslated text; punctuation such as « or a long dash lies outside the block and
// passes.
const QRegularExpression kCyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));

// Every text a user can see in a widget and its children: texts, titles,
// tooltips, placeholders, items and headers. Each with where it stands.
QStringList shownTexts(QWidget *root)
{
    QStringList texts;
    // Empty texts are dropped here, so the callers below need no checks of their own. The "name:
    // text" form matters to englishWindow, which recognises the mod's own words by the ending ": "
    // plus that text.
    const auto add = [&](QObject *where, const QString &text) {
        if (!text.isEmpty())
            texts << where->objectName() + ": " + text;
    };
    // findChildren goes down through all levels and includes hidden widgets, but leaves out the
    // root, whose title and tooltip would be missed without the prepend.
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        add(w, w->toolTip());
        add(w, w->windowTitle());
        if (auto *label = qobject_cast<QLabel *>(w))
            add(w, label->text());
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            add(w, button->text());
        if (auto *group = qobject_cast<QGroupBox *>(w))
            add(w, group->title());
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            add(w, edit->text());
            add(w, edit->placeholderText());
        }
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                add(w, tabs->tabText(i));
        }
        if (auto *combo = qobject_cast<QComboBox *>(w)) {
            for (int i = 0; i < combo->count(); ++i) {
                add(w, combo->itemText(i));
                // An item without a tooltip gives an invalid QVariant, which turns into an empty
                // string and is dropped by add.
                add(w, combo->itemData(i, Qt::ToolTipRole).toString());
            }
        }
        if (auto *list = qobject_cast<QListWidget *>(w)) {
            for (int i = 0; i < list->count(); ++i) {
                add(w, list->item(i)->text());
                add(w, list->item(i)->toolTip());
            }
        }
        if (auto *tree = qobject_cast<QTreeWidget *>(w)) {
            // The header is read as one more row, so column titles and their tooltips go through
            // the same loop. Only top-level items are listed; nested ones are not visited.
            QList<QTreeWidgetItem *> items{tree->headerItem()};
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                items << tree->topLevelItem(i);
            for (const QTreeWidgetItem *item : items) {
                for (int c = 0; c < tree->columnCount(); ++c) {
                    add(w, item->text(c));
                    add(w, item->toolTip(c));
                }
            }
        }
    }
    return texts;
}

} // namespace

// Drives the same language switch from several sides: the translation file as plain XML, the code
// lookup, the real window, and command line runs. The language in force is state shared by the
// whole process, so each test has to start from Russian. The data functions feed the test of the
// same name, which runs once per row.
class TestLanguage : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after each test function and each data row, also after a failed one.
    // Without it the English set by englishWindow would carry over into the tests that follow.
    void cleanup() { useLanguage(Language::Russian); }
    void translationFile();
    void languageCodes_data();
    void languageCodes();
    void englishWindow();
    void commandLine_data();
    void commandLine();
    void settingsKey();
    void help();
};

// Every entry finished, with the same placeholders as its source; plural
// entries have both English forms.
void TestLanguage::translationFile()
{
    QFile file(kTranslation);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    int messages = 0;
    // These carry one message's parts from token to token; the checks wait for its end tag, when
    // source, forms and translation have been read.
    QString source;
    QStringList forms;
    QString translation;
    bool numerus = false;
    const QRegularExpression placeholder(QStringLiteral("%(\\d|n)"));
    const auto placeholders = [&](const QString &text) {
        QStringList found;
        for (auto it = placeholder.globalMatch(text); it.hasNext();)
            found << it.next().captured();
        // Sorting lets a translation change the word order: "%2 of %1" and "%1: %2" both give %1,
        // %2. Duplicates stay in the list, so a placeholder used twice must appear twice on both
        // sides.
        found.sort();
        return found;
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("message")) {
            numerus = xml.attributes().value("numerus") == QLatin1String("yes");
            forms.clear();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("translation")) {
            const QString type = xml.attributes().value("type").toString();
            // Qt's tools mark entries that are unfinished or no longer used with a type attribute,
            // and a finished entry has none, so any value at all fails.
            QVERIFY2(type.isEmpty(), qPrintable(type + ": " + source));
            // A plural entry keeps its texts in numerusform children, and readElementText raises
            // an error on child elements by default. It is therefore left alone here, and the loop
            // goes on to the children.
            if (!numerus)
                translation = xml.readElementText();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("numerusform")) {
            forms << xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            ++messages;
            const QStringList texts = numerus ? forms : QStringList{translation};
            // English has two plural forms, singular and plural, where Russian has three.
            QCOMPARE(texts.size(), numerus ? 2 : 1);
            for (const QString &text : texts) {
                QVERIFY2(!text.isEmpty(), qPrintable(source));
                QVERIFY2(!text.contains(kCyrillic), qPrintable(text));
                QCOMPARE(placeholders(text), placeholders(source));
            }
        }
    }
    // atEnd also turns true on a parse error, so a broken file would otherwise end the loop
    // quietly with its remaining entries unread.
    QVERIFY(!xml.hasError());
    // Guards against a file with few or no messages, for which the loop would have checked next to
    // nothing.
    QVERIFY(messages > 150);
}

void TestLanguage::languageCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("language"); // -1: none
    QTest::newRow("en") << "en" << int(Language::English);
    QTest::newRow("EN") << "EN" << int(Language::English);
    QTest::newRow("ru") << "ru" << int(Language::Russian);
    QTest::newRow("another") << "de" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestLanguage::languageCodes()
{
    QFETCH(QString, code);
    QFETCH(int, language);
    const std::optional<Language> found = languageOf(code);
    // The optional is flattened to an int so that one column can also express "no language". This
    // holds as long as no Language has the value -1.
    QCOMPARE(found ? int(*found) : -1, language);
}

// The window in English after a modder's walk through the demo mod: no
// Russian text on any page, the mod's own texts aside.
void TestLanguage::englishWindow()
{
    QVERIFY(useLanguage(Language::English));
    QCOMPARE(currentLanguage(), Language::English);
    QTemporaryDir dir;
    const QString game = dir.filePath("demo-mod");
    copyTree(kDemo, game);
    const QString configs = game + "/gamedata/configs/";
    ScriptedPlatform platform;
    platform.exeDir = dir.filePath("program");
    // The trader's name is in Latin letters on purpose of the scan below: the prices page lists
    // traders by this name, and a Cyrillic one would count as untranslated text.
    writeBytes(platform.exeDir + "/Kvelar.ini", cp1251("[CoP]\r\nGamePath=" + game + "\r\n[Traders_CoP]\r\nSidorovich="
                                                       + configs + "misc/trade_sidorovich.ltx\r\n"));
    TForm1 form(platform);
    Ui::TForm1 &ui = *form.controls();
    ui.RadioGroup1->setItemIndex(2);
    ui.BitBtn1->click();
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    ui.PageControl1->setCurrentWidget(ui.TabSheet2);
    ui.ComboBoxEx1->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt reserves for a user's choice, so the
    // signal is sent by hand after each selection.
    emit ui.ComboBoxEx1->activated(0);
    ui.ComboBoxEx2->setCurrentIndex(0);
    emit ui.ComboBoxEx2->activated(0);
    ui.CheckListBox2->setItemIndex(0);
    emit ui.CheckListBox2->clicked();
    QSignalSpy checked(&form, &TForm1::checkFinished);
    form.check().CheckButtonClick();
    // wait only counts a signal that arrives while it runs, so this relies on the check finishing
    // through the event loop after CheckButtonClick has returned.
    QVERIFY(checked.wait(10000));

    QStringList tabs;
    for (int i = 0; i < ui.PageControl1->count(); ++i) {
        if (ui.PageControl1->isTabVisible(i))
            tabs << ui.PageControl1->tabText(i);
    }
    QCOMPARE(tabs, (QStringList{"Info", "Check", "Editor", "Prices", "Settings", "About"})); // «Моды» only for an MO2 instance
    const QString version = ui.StatusBar1->simpleText(); // the mod's own words
    const QString shots = qEnvironmentVariable("KVELAR_SCREENSHOTS");
    const QStringList names{"info", "check", "editor", "prices", "settings", "about"};
    // i counts all tabs and shown only the visible ones, which is what names is indexed by. Were
    // tab 2 hidden, tab 3 would take names[2], "editor". The comparison of tabs above ensures
    // there are exactly six visible tabs for the six names.
    for (int i = 0, shown = 0; i < ui.PageControl1->count(); ++i) {
        if (!ui.PageControl1->isTabVisible(i))
            continue;
        const QString name = names[shown++];
        ui.PageControl1->setCurrentIndex(i);
        QCoreApplication::processEvents();
        for (const QString &text : shownTexts(&form)) {
            if (!text.endsWith(": " + version))
                QVERIFY2(!text.contains(kCyrillic), qPrintable(text));
        }
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            QVERIFY(form.grab().save(shots + "/english-" + name + ".png"));
        }
    }
    // The check speaks English too, its summary in English plurals.
    QVERIFY(form.findChild<QLabel *>("CheckSummary")->text().contains("1 error, 1 warning"));
}

void TestLanguage::commandLine_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("text") << false;
    QTest::newRow("json") << true;
}

// The same findings, codes, lines and exit code in both languages; only
// the messages change.
void TestLanguage::commandLine()
{
    QFETCH(bool, json);
    const QString misc = kDemo + "/gamedata/configs/misc/";
    QStringList args{"check", "--game", kDemo, "--edition", "cop", "--trader", misc + "trade_sidorovich.ltx",
                     "--trader", misc + "trade_barman.ltx"};
    if (json)
        args << "--json";
    const CliResult russian = cli(args);
    const CliResult english = cli(QStringList{"--lang", "en"} + args);
    QCOMPARE(english.code, russian.code);
    QCOMPARE(english.code, 1);
    // Without Russian text in this run, the absence of it in the English one would prove nothing.
    QVERIFY(russian.out.contains(kCyrillic));
    QVERIFY2(!english.out.contains(kCyrillic), qPrintable(english.out));
    if (json) {
        QJsonObject ru = QJsonDocument::fromJson(russian.out.toUtf8()).object();
        QJsonObject en = QJsonDocument::fromJson(english.out.toUtf8()).object();
        QCOMPARE(en.keys(), ru.keys());
        QJsonArray ruProblems = ru["problems"].toArray(), enProblems = en["problems"].toArray();
        QCOMPARE(enProblems.size(), ruProblems.size());
        for (qsizetype i = 0; i < enProblems.size(); ++i) {
            QJsonObject a = enProblems[i].toObject(), b = ruProblems[i].toObject();
            // The message must differ, then it is removed from both, so that one comparison covers
            // every other field of the finding.
            QVERIFY(a["message"] != b["message"]);
            a.remove("message");
            b.remove("message");
            QCOMPARE(a, b);
        }
    } else {
        const QStringList ruLines = russian.out.split('\n'), enLines = english.out.split('\n');
        QCOMPARE(enLines.size(), ruLines.size());
        // Captures the place with the severity, and the code, skipping the message between them.
        // "a.ltx:12: error: some text [supply-never-sold]" gives "a.ltx:12: error" and
        // "[supply-never-sold]". Here \w matches ASCII only, so the severity word has to stay
        // English in the Russian output too.
        const QRegularExpression place(QStringLiteral("^(\\S+:\\d+: \\w+): .*(\\[[a-z-]+\\])$"));
        // The output ends with a line break, so split leaves an empty last entry, with the summary
        // just before it. Two findings make four entries, and the loop visits 0 and 1.
        for (qsizetype i = 0; i + 2 < enLines.size(); ++i) {
            const QRegularExpressionMatch a = place.match(enLines[i]), b = place.match(ruLines[i]);
            QVERIFY2(a.hasMatch() && b.hasMatch(), qPrintable(enLines[i]));
            QCOMPARE(a.captured(1), b.captured(1));
            QCOMPARE(a.captured(2), b.captured(2));
        }
        QCOMPARE(enLines[enLines.size() - 2], QString("1 error, 1 warning"));
        QCOMPARE(ruLines[ruLines.size() - 2], QString("1 ошибка, 1 предупреждение"));
    }
    // KVELAR_LANG does the same; --lang wins over it; an unknown one is refused.
    qputenv("KVELAR_LANG", "en");
    QCOMPARE(cli(args).out, english.out);
    QCOMPARE(cli(QStringList{"--lang", "ru"} + args).out, russian.out);
    qunsetenv("KVELAR_LANG");
    const CliResult unknown = cli(QStringList{"--lang", "de"} + args);
    QCOMPARE(unknown.code, 2);
    QVERIFY(unknown.err.contains("--lang ru|en"));
    QCOMPARE(currentLanguage(), Language::Russian); // a run leaves the language as it found it
}

// The window's choice lives in the settings file, a key the original
// ignores; saving the settings page keeps it.
void TestLanguage::settingsKey()
{
    QTemporaryDir dir;
    ScriptedPlatform platform;
    platform.exeDir = dir.filePath("program");
    platform.configDir = dir.filePath("config");
    const QString file = settingsFileLocation(platform.exeDir, platform.configDir);
    // No settings file has been written yet; the answer is then an empty string, not an error.
    QCOMPARE(languageSetting(file), QString());
    writeBytes(platform.exeDir + "/Kvelar.ini", "[Options]\r\nLanguage=en\r\n[SoC]\r\nGamePath=C:\\Games\r\n");
    QCOMPARE(settingsFileLocation(platform.exeDir, platform.configDir), platform.exeDir + "/Kvelar.ini");
    QCOMPARE(languageSetting(platform.exeDir + "/Kvelar.ini"), QString("en"));
    {
        TForm1 form(platform);
        Ui::TForm1 &ui = *form.controls();
        ui.Edit2->setText(dir.path());
        // click does nothing on a disabled button, so it is enabled by hand to make sure the save
        // runs.
        ui.BitBtn6->setEnabled(true);
        ui.BitBtn6->click();
    }
    QCOMPARE(languageSetting(platform.exeDir + "/Kvelar.ini"), QString("en"));
}

// The command line's help is English in both languages.
void TestLanguage::help()
{
    for (const char *command : {"ini", "analyze", "section", "check", "set", "prices"}) {
        // --help has to succeed on its own: none of the commands gets a --game or --trader here,
        // and the exit code must still be 0.
        const CliResult r = cli({"--lang", "en", command, "--help"});
        QCOMPARE(r.code, 0);
        QVERIFY2(!r.out.contains(kCyrillic), command);
    }
    QVERIFY(!cli({"--help"}).out.contains(kCyrillic));
}

// Supplies main with a QApplication, which the window tests need. The moc include after it is
// required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestLanguage)
#include "test_language.moc"
