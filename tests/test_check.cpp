// The mod check: one fixture tree per rule, whose expected findings stand
// in the fixture itself as comments the game ignores ("; expect: error
// duplicate-section" on the line concerned; a finding on a whole file is on
// its first line); the command line's forms and exit codes.
#include "app/TForm1.h"
#include "check/ModCheck.h"
#include "check/InventoryClasses.h"
#include "core/RussianCounts.h"
#include "cli/Commands.h"
#include "tests/CliRun.h"
#include "tests/ScriptedPlatform.h"
#include "tests/TestFiles.h"
#include "ui_TForm1.h"

#include <QComboBox>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QCheckBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QtTest>

using namespace Kvelar;

namespace {

// KVELAR_FIXTURES has to be a string literal set by the build, since it is joined to "/check" at
// compile time. Each folder directly below this path is one fixture, and its folder name becomes
// the name of the test row.
const QString kFixtures = QStringLiteral(KVELAR_FIXTURES "/check");

// What one fixture folder boils down to: the request to run and the findings its own files
// announce. loadFixture fills both, so adding a rule's test means adding a folder, with no change
// to the code here.
struct Fixture
{
    CheckRequest request;
    QStringList expected; // "path:line: severity code", sorted
};

// Builds the request from check.txt and the .ltx files, and collects the expected findings on the
// same walk. Every .ltx file at any depth is scanned for expectations, but a file is checked as a
// trader when its name starts with "trade_". A preset file with that prefix would therefore be
// treated as a trader of its own.
Fixture loadFixture(const QString &name)
{
    Fixture f;
    const QString dir = kFixtures + "/" + name;
    f.request.gamePath = dir;
    // Edition 2 is the one the command line calls cop and 0 is soc. A fixture that says nothing
    // gets 2, along with the request's own default for the rules.
    f.request.edition = 2;
    // One option per line, compared whole: a trailing space or carriage return would make the line
    // match nothing and leave the default in force without a message. Later lines win over earlier
    // ones.
    for (const QString &option : QString::fromUtf8(readBytes(dir + "/check.txt")).split('\n', Qt::SkipEmptyParts)) {
        if (option == "edition soc")
            f.request.edition = 0;
        if (option == "rules vanilla")
            f.request.rules = RulesChoice::Vanilla;
        if (option == "rules dltx")
            f.request.rules = RulesChoice::Dltx;
    }
    // The pattern takes everything after "; expect: " up to the end of the line, so the
    // expectation must be the last thing on it. The line is trimmed before matching, which drops
    // the carriage return of a CRLF file.
    static const QRegularExpression expect("; expect: (.*)$");
    QDirIterator files(dir, {"*.ltx"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = QDir(dir).relativeFilePath(path);
        if (QFileInfo(path).fileName().startsWith("trade_"))
            f.request.traderFiles.append(path);
        const QList<QByteArray> lines = readBytes(path).split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch m = expect.match(QString::fromUtf8(lines[i]).trimmed());
            if (!m.hasMatch())
                continue;
            for (const QString &entry : m.captured(1).split(','))
                f.expected << QString("%1:%2: %3").arg(relative).arg(i + 1).arg(entry.trimmed());
        }
    }
    // QDirIterator promises no order, so the trader files are sorted to give the check the same
    // request on every system.
    f.request.traderFiles.sort();
    f.expected.sort();
    return f;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is no test
// itself: it fills the table for the slot of the same name, which then runs once per row.
class TestCheck : public QObject
{
    Q_OBJECT

private slots:
    void fixtures_data();
    void fixtures();
    void commandLine();
    void commandLineRefusals_data();
    void commandLineRefusals();
    void realTree();
    void page();
    void missingTradeFile();
    void sharedFile();
    void inventoryClasses_data();
    void inventoryClasses();
};

void TestCheck::fixtures_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : QDir(kFixtures).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QTest::newRow(qPrintable(name)) << name;
}

// Compares complete lists, so a finding the fixture does not announce fails the test just as a
// missing one does. Both sides are brought to "path:line: severity code", with the path relative
// to the game folder and with forward slashes.
void TestCheck::fixtures()
{
    QFETCH(QString, name);
    const Fixture f = loadFixture(name);
    const CheckReport report = runModCheck(f.request);
    QVERIFY(report.ran);
    QStringList found;
    for (const Finding &finding : report.findings) {
        found << QString("%1:%2: %3 %4")
                     .arg(QDir::fromNativeSeparators(QDir(f.request.gamePath).relativeFilePath(finding.file)))
                     .arg(finding.line)
                     .arg(finding.severity == Severity::Error ? "error" : "warning", finding.code);
        // The wording of messages is left out of the comparison, so a message can be reworded
        // without touching the fixtures; it just may not be empty.
        QVERIFY2(!finding.message.isEmpty(), qPrintable(finding.code));
    }
    found.sort();
    QCOMPARE(found, f.expected);
    // The comparison above would also pass if somebody put an expect comment into the clean tree
    // and the check agreed with it. This line keeps that tree free of expected findings.
    if (name == "clean")
        QVERIFY(f.expected.isEmpty()); // a vanilla-shaped tree gives nothing
}

// Runs one faulty tree through the text form, the JSON form and a settings file, then a clean
// tree. Exit code 1 stands for at least one error; warnings alone leave it at 0, as the DLTX run
// shows.
void TestCheck::commandLine()
{
    const QString game = kFixtures + "/trade-item-undefined";
    const QString trade = game + "/gamedata/configs/misc/trade_a.ltx";

    const CliResult text = cli({"check", "--game", game, "--edition", "cop", "--trader", trade});
    QCOMPARE(text.code, 1);
    // The path is printed relative to the game folder and with the system's own separators, so the
    // expected text is converted as well and holds on Windows too.
    const QString path = QDir::toNativeSeparators("gamedata/configs/misc/trade_a.ltx");
    QVERIFY2(text.out.startsWith(path + ":13: error: Предмета «wpn_none» нет в конфигурации игры"), qPrintable(text.out));
    QVERIFY(text.out.contains("[trade-item-undefined]\n"));
    QVERIFY(text.out.endsWith("1 ошибка, 0 предупреждений\n"));

    const CliResult json = cli({"check", "--game", game, "--edition", "cop", "--trader", trade, "--json"});
    QCOMPARE(json.code, 1);
    const QJsonObject report = QJsonDocument::fromJson(json.out.toUtf8()).object();
    // QJsonObject returns its keys in alphabetical order, so this list must stay sorted. It also
    // pins the set of fields: adding one to the report means adding it here.
    QCOMPARE(report.keys(), (QStringList{"errors", "files", "problems", "rules", "sections", "warnings"}));
    QCOMPARE(report["rules"].toString(), QString("vanilla"));
    QCOMPARE(report["errors"].toInt(), 1);
    QCOMPARE(report["files"].toInt(), 1);
    const QJsonObject problem = report["problems"].toArray().first().toObject();
    QCOMPARE(problem["severity"].toString(), QString("error"));
    QCOMPARE(problem["code"].toString(), QString("trade-item-undefined"));
    QCOMPARE(problem["file"].toString(), path);
    QCOMPARE(problem["line"].toInt(), 13);

    // The same trader from a settings file; DLTX rules make it a warning.
    QTemporaryDir dir;
    // No --trader is passed in the next run, so the finding can come only from this file. The
    // section Traders_CoP belongs to --edition cop; the key is the trader's name and the value is
    // the path of the trade file.
    writeBytes(dir.filePath("Kvelar.ini"), ("[Traders_CoP]\r\nSidor=" + trade + "\r\n").toUtf8());
    const CliResult dltx = cli({"check", "--game", game, "--edition", "cop", "--settings", dir.filePath("Kvelar.ini"),
                                "--rules", "dltx"});
    QCOMPARE(dltx.code, 0);
    QVERIFY2(dltx.out.contains("warning: Предмета «wpn_none»"), qPrintable(dltx.out));

    const CliResult clean = cli({"check", "--game", kFixtures + "/clean", "--edition", "cop"});
    QCOMPARE(clean.code, 0);
    // Compared whole and not by its end, which proves that no finding line comes before the
    // summary.
    QCOMPARE(clean.out, QString("0 ошибок, 0 предупреждений\n"));
}

// Each row is a command that ends before a report exists, with the start of its error text. The
// first two fail on their arguments. The third has valid arguments and fails on opening the tree;
// its row stops before the path, which is spelled differently on each system.
void TestCheck::commandLineRefusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("err");
    QTest::newRow("no game") << QStringList{"check", "--edition", "cop"} << "usage: kvelar-cli check";
    QTest::newRow("unknown rules") << QStringList{"check", "--game", "x", "--edition", "cop", "--rules", "ogsr"}
                                   << "usage: kvelar-cli check";
    QTest::newRow("no system.ltx") << QStringList{"check", "--game", "/nonexistent", "--edition", "soc"}
                                   << "Ошибка открытия файла ";
}

void TestCheck::commandLineRefusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, err);
    const CliResult r = cli(args);
    // Code 2 keeps "the check could not run" apart from 1, "the check found errors", so a script
    // can tell the two.
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.startsWith(err), qPrintable(r.err));
}

// Puts the real tree through four stages: the check itself, the command line, the page, and a copy
// with defects added. Each of the first three must agree with the same report. QSKIP leaves the
// whole function, so without the tree none of the stages run.
void TestCheck::realTree()
{
    const QString game = QStringLiteral(KVELAR_REALDATA "/soc");
    if (!QFile::exists(game + "/gamedata/config/system.ltx"))
        QSKIP("the real game tree is not here");
    // The members are given by position: game folder, edition, trader files, rules and trader
    // names. ByTree leaves the choice of rules to the check, and the test below requires it to
    // settle on the vanilla ones.
    CheckRequest request{game, 0, {}, RulesChoice::ByTree, {}};
    for (const QString &trade : QDir(game + "/gamedata/config/misc").entryList({"trade_*.ltx"}))
        request.traderFiles << game + "/gamedata/config/misc/" + trade;
    // The game loads this tree and its traders: no error, and a check in CI passes.
    const CheckReport report = runModCheck(request);
    QVERIFY(report.ran);
    QCOMPARE(report.rules, TreeRules::Vanilla);
    QCOMPARE(report.errors(), 0);
    QStringList args{"check", "--game", game, "--edition", "soc"};
    for (const QString &trade : request.traderFiles)
        args << "--trader" << trade;
    const CliResult ci = cli(args);
    QCOMPARE(ci.code, 0);
    // The number of warnings is taken from the report and put into words by warningCount, so the
    // test compares the two outputs with each other and needs no fixed count for this tree.
    QVERIFY2(ci.out.endsWith("0 ошибок, " + warningCount(report.warnings()) + "\n"), qPrintable(ci.out));

    // The page shows the same, from the settings of the first game.
    QTemporaryDir exe;
    QByteArray settings = "[SoC]\r\nGamePath=" + game.toUtf8() + "\r\n[Traders_SoC]\r\n";
    // The file's base name serves as the trader's name, so each trade file gets a key of its own
    // in the section.
    for (const QString &trade : request.traderFiles)
        settings += QFileInfo(trade).baseName().toUtf8() + "=" + trade.toUtf8() + "\r\n";
    writeBytes(exe.filePath("Kvelar.ini"), settings);
    ScriptedPlatform platform;
    platform.exeDir = exe.path();
    TForm1 form(platform);
    // The spy has to exist before the click. A signal sent while nobody listens is not recorded,
    // and the wait would then run to its time limit.
    QSignalSpy done(&form, &TForm1::checkFinished);
    form.findChild<QPushButton *>("CheckButton")->click();
    QVERIFY(done.wait(20000));
    QCOMPARE(form.findChild<QTreeWidget *>("CheckList")->topLevelItemCount(), int(report.findings.size()));
    QVERIFY(form.findChild<QLabel *>("CheckSummary")->text().contains("0 ошибок"));
    // Pictures are saved only when this variable names a folder. An ordinary run does not show the
    // window at this point.
    const QString shots = qEnvironmentVariable("KVELAR_SCREENSHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        form.show();
        form.controls()->PageControl1->setCurrentWidget(form.findChild<QWidget *>("CheckSheet"));
        QCoreApplication::processEvents();
        QVERIFY(form.grab().save(shots + "/real-soc-check.png"));
    }

    // Seeded defects on a copy, one per error rule, each found where it is.
    QTemporaryDir dir;
    // The defects go into a temporary copy, because the real tree is read by the stages above and
    // has to stay as it is.
    const QString copy = dir.filePath("soc");
    QDirIterator it(game, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        writeBytes(copy + "/" + QDir(game).relativeFilePath(from), readBytes(from));
    }
    const QString config = copy + "/gamedata/config/";
    // Adds text at the end of a file and returns the number of its last line, found by counting
    // line breaks. With ten breaks in the file, adding "[broken\n" gives 11, the line of that
    // header. This holds if the file already ended with a line break and the added text does too.
    // Since text is only ever added at the end, numbers returned earlier stay right.
    const auto append = [&](const QString &file, const QByteArray &text) {
        writeBytes(config + file, readBytes(config + file) + text);
        return int(readBytes(config + file).count('\n'));
    };
    // One defect to look for: the finding's code, the file below the config folder, and the line.
    // A negative line marks a rule that gives no error in this edition, and the search below
    // passes over it.
    struct Seed
    {
        QString code, file;
        int line;
    };
    QList<Seed> seeds;
    seeds << Seed{"missing-include", "system.ltx", append("system.ltx", "#include \"gone.ltx\"\n")};
    seeds << Seed{"duplicate-section", "weapons/w_pm.ltx", append("weapons/w_pm.ltx", "[wpn_ak74]\n")};
    seeds << Seed{"bad-header", "weapons/w_pm.ltx", append("weapons/w_pm.ltx", "[broken\n")};
    seeds << Seed{"parent-not-defined", "weapons/w_pm.ltx", append("weapons/w_pm.ltx", "[wpn_seed]:wpn_nowhere\n")};
    seeds << Seed{"line-too-long", "weapons/w_pm.ltx", append("weapons/w_pm.ltx", "[seed_long]\nk = " + QByteArray(5000, 'x') + "\n")};
    // Two lines are added and append returns the second, but the finding belongs to the section's
    // header, hence the minus one.
    seeds << Seed{"item-without-cost", "weapons/w_pm.ltx", append("weapons/w_pm.ltx", "[wpn_unsold]:identity_immunities\nclass = WP_PM\n") - 1};
    // Not looked for itself. This section without a cost is needed further down, where a trader
    // offers wpn_nocost.
    append("weapons/w_pm.ltx", "[wpn_nocost]:identity_immunities\nclass = WP_PM\n");
    seeds << Seed{"include-cycle", "weapons/w_pm.ltx", append("weapons/w_pm.ltx", "#include \"w_pm.ltx\"\n")};
    seeds << Seed{"wildcard-include", "system.ltx", append("system.ltx", "#include \"weapons\\w_*.ltx\"\n")};
    seeds << Seed{"unclosed-quote", "weapons/w_pm.ltx", -1}; // a warning in the first game
    seeds << Seed{"trader-section-missing", "misc/trade_seed.ltx", append("misc/trade_seed.ltx", "[trader]\nbuy_condition = none\n") - 1};
    // A well-formed trader whose last section is [s], the one buy_supplies names. Because append
    // writes at the end, the two offers that follow land in [s] and are read as supplies.
    append("misc/trade_sold.ltx", "[trader]\nbuy_condition = b\nsell_condition = b\nbuy_supplies = s\n[b]\n[s]\n");
    seeds << Seed{"trade-item-undefined", "misc/trade_sold.ltx", append("misc/trade_sold.ltx", "wpn_nowhere = 1, 1\n")};
    seeds << Seed{"traded-item-without-cost", "misc/trade_sold.ltx", append("misc/trade_sold.ltx", "wpn_nocost = 1, 1\n")};
    request.gamePath = copy;
    request.rules = RulesChoice::Vanilla;
    // The list is replaced and not extended, since the old paths lead to the original tree and not
    // to the copy.
    request.traderFiles = {config + "misc/trade_trader.ltx", config + "misc/trade_seed.ltx", config + "misc/trade_sold.ltx"};
    const CheckReport seeded = runModCheck(request);
    for (const Seed &seed : seeds) {
        if (seed.line < 0)
            continue;
        // Looks for each seeded defect among all findings and ignores the rest, because one defect
        // may bring others with it. Paths are compared in canonical form, so a symbolic link in
        // the temporary folder's path or a different spelling does not hide a match.
        const bool found = std::any_of(seeded.findings.cbegin(), seeded.findings.cend(), [&](const Finding &f) {
            return f.code == seed.code && f.line == seed.line && QFileInfo(f.file).canonicalFilePath() == QFileInfo(config + seed.file).canonicalFilePath();
        });
        QVERIFY2(found, qPrintable(seed.code + " at " + seed.file + ":" + QString::number(seed.line)));
    }
}

// Walks the page as a user would: run the check, narrow the list by text, severity, code and file,
// open a finding, copy rows, and close a window in the middle of a check. The steps share one
// form, so every filter is switched off again and the full count of 4 confirmed before the next is
// tried.
void TestCheck::page()
{
    // Settings for «Зов Припяти» with the fixture's game folder and trader.
    const QString game = kFixtures + "/supply-values";
    const QString trade = game + "/gamedata/configs/misc/trade_a.ltx";
    QTemporaryDir exe;
    writeBytes(exe.filePath("Kvelar.ini"), ("[CoP]\r\nGamePath=" + game + "\r\n[Traders_CoP]\r\nSidor=" + trade + "\r\n").toUtf8());
    ScriptedPlatform platform;
    platform.exeDir = exe.path();
    TForm1 form(platform);
    Ui::TForm1 &ui = *form.controls();
    ui.RadioGroup1->setItemIndex(2);
    auto *button = form.findChild<QPushButton *>("CheckButton");
    auto *list = form.findChild<QTreeWidget *>("CheckList");
    auto *summary = form.findChild<QLabel *>("CheckSummary");
    QVERIFY(button && list && summary);

    QSignalSpy done(&form, &TForm1::checkFinished);
    button->click();
    // The click returns while the check is still running, so the button must already be off here.
    // It comes back on once checkFinished has arrived.
    QVERIFY(!button->isEnabled()); // one check at a time
    QVERIFY(done.wait(10000));
    QVERIFY(button->isEnabled());
    QVERIFY2(summary->text().contains("0 ошибок, 4 предупреждения"), qPrintable(summary->text()));
    QCOMPARE(list->topLevelItemCount(), 4);
    const QTreeWidgetItem *first = list->topLevelItem(0);
    QCOMPARE(first->text(1), QDir::toNativeSeparators("gamedata/configs/misc/trade_a.ltx"));
    QCOMPARE(first->text(2), QString("13"));
    QVERIFY(first->text(3).endsWith("[supply-never-stocked]"));

    // The filter: every word in the message, code or file; errors only.
    const auto shown = [&] {
        int n = 0;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            n += list->topLevelItem(i)->isHidden() ? 0 : 1;
        return n;
    };
    auto *filter = form.findChild<QLineEdit *>("CheckFilter");
    auto *errorsOnly = form.findChild<QCheckBox *>("CheckErrorsOnly");
    int neverStocked = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        neverStocked += list->topLevelItem(i)->text(3).endsWith("[supply-never-stocked]") ? 1 : 0;
    // If all four rows or none had this code, the filter could do nothing and still pass. The
    // bounds make sure it has rows to keep and rows to hide.
    QVERIFY(neverStocked > 0 && neverStocked < 4);
    // The two words are met in different columns, the first by the code at the end of the message
    // and the second by the file name. A filter that looked for the whole phrase in one column
    // would show nothing.
    filter->setText("never-stocked trade_a");
    QCOMPARE(shown(), neverStocked);
    QVERIFY(form.findChild<QLabel *>("CheckShown")->text().contains(QString::number(neverStocked)));
    filter->clear();
    QCOMPARE(shown(), 4);
    errorsOnly->setChecked(true);
    QCOMPARE(shown(), 0); // this tree has warnings only
    errorsOnly->setChecked(false);
    // Every code with its count; one chosen keeps its findings alone.
    auto *code = form.findChild<QComboBox *>("CheckCode");
    QCOMPARE(code->itemText(0), QString("Все коды (4)"));
    // Looked up by the item's data, which is the bare code; the visible text also carries the
    // count and would change with the fixture.
    const int neverIndex = code->findData("supply-never-stocked");
    QVERIFY(neverIndex > 0);
    QCOMPARE(code->itemText(neverIndex), QString("supply-never-stocked (%1)").arg(neverStocked));
    code->setCurrentIndex(neverIndex);
    // Qt sends activated only for a choice made by the user. Setting the index from code does not,
    // so the test sends the signal itself.
    emit code->activated(neverIndex);
    QCOMPARE(shown(), neverStocked);
    code->setCurrentIndex(0);
    emit code->activated(0);
    QCOMPARE(shown(), 4);
    // Only the chosen row's file (the two traders' shared file is tried in sharedFile).
    auto *thisFile = form.findChild<QCheckBox *>("CheckThisFile");
    int inTradeA = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        inTradeA += list->topLevelItem(i)->text(1) == first->text(1) ? 1 : 0;
    list->setCurrentItem(list->topLevelItem(0));
    thisFile->click();
    QCOMPARE(shown(), inTradeA);
    thisFile->click();
    QCOMPARE(shown(), 4);

    // Double-click: the file in the viewer.
    list->setCurrentItem(list->topLevelItem(3));
    emit list->itemDoubleClicked(list->topLevelItem(3), 1);
    QCOMPARE(platform.viewerStarts.size(), 1);
    QCOMPARE(QDir::fromNativeSeparators(platform.viewerStarts.first()), trade);
    // With the modder's editor set: that editor, at the finding's line.
    form.findChild<QComboBox *>("EditorCommand")->setCurrentText("code -g {file}:{line}");
    emit list->itemDoubleClicked(list->topLevelItem(3), 1);
    // Still one viewer start, the one from before: with an editor command set, the double-click
    // must not open the viewer as well.
    QCOMPARE(platform.viewerStarts.size(), 1);
    QCOMPARE(platform.programStarts.size(), 1);
    QCOMPARE(platform.programStarts[0].mid(0, 2), (QStringList{"code", "-g"}));
    // The placeholders are replaced inside a single argument. "{file}:{line}" stays one word, so a
    // path containing spaces would not be split.
    QCOMPARE(QDir::fromNativeSeparators(platform.programStarts[0][2]), trade + ":" + list->topLevelItem(3)->text(2));
    QVERIFY(readBytes(exe.filePath("Kvelar.ini")).contains("EditorCommand=code -g {file}:{line}"));

    // Ctrl+C: the selected rows as the command line prints them.
    form.show();
    // The key press goes to the list through the window's focus, which needs the window to be
    // active first.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    ui.PageControl1->setCurrentWidget(form.findChild<QWidget *>("CheckSheet"));
    list->selectAll();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    const CliResult cliText = cli({"check", "--game", game, "--edition", "cop", "--trader", trade});
    // The clipboard must equal the command line's output without its summary, line for line. That
    // ties the page's row order and wording to the text form of the same check.
    QStringList lines = cliText.out.split('\n', Qt::SkipEmptyParts);
    lines.removeLast(); // the summary
    QCOMPARE(platform.clipboard, lines.join('\n') + '\n');

    // A window closed while its check still reads the tree waits for it.
    {
        // The inner block ends straight after the click, so the form is destroyed while its check
        // may still be running. The test passes if the destructor waits instead of leaving the
        // work with a dead window.
        TForm1 closing(platform);
        closing.controls()->RadioGroup1->setItemIndex(2);
        closing.findChild<QPushButton *>("CheckButton")->click();
    }

    const QString shots = qEnvironmentVariable("KVELAR_SCREENSHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        list->clearSelection();
        QCoreApplication::processEvents();
        QVERIFY(form.grab().save(shots + "/check-page.png"));
    }
}

// A presets file two traders include: its findings once, naming both
// traders; each trader's own file keeps its own; the page filters by file.
void TestCheck::sharedFile()
{
    // Two traders, a and b, include one preset file. Its second line offers wpn_a with a 0 and its
    // third an item that does not exist, which makes two findings. Each trader's own eighth line,
    // "wpn_a = 0, 1" under [sell], gives one more per file.
    QTemporaryDir dir;
    const QString configs = dir.filePath("gamedata/configs/");
    writeBytes(configs + "system.ltx", "[wpn_base]\nclass = WP_AK74\ncost = 100\n[wpn_a]:wpn_base\n");
    writeBytes(configs + "misc/trade_presets.ltx", "[supplies_shared]\nwpn_a = 0, 1\nwpn_gone = 1, 1\n");
    for (const char *name : {"a", "b"})
        writeBytes(configs + "misc/trade_" + name + ".ltx",
                   "#include \"trade_presets.ltx\"\n[trader]\nbuy_condition = buy\nsell_condition = sell\n"
                   "buy_supplies = supplies_shared\n[buy]\n[sell]\nwpn_a = 0, 1\n");
    // The names run parallel to the trader files. The second is empty, so the message falls back
    // on the file's base name, trade_b.
    CheckRequest request{dir.path(), 2, {configs + "misc/trade_a.ltx", configs + "misc/trade_b.ltx"}, RulesChoice::ByTree, {"Сидор", ""}};
    const CheckReport report = runModCheck(request);
    QStringList shared, own;
    // The conditional picks which of the two lists receives the text, so every finding lands in
    // exactly one of them and an unexpected one shows up in a comparison below.
    for (const Finding &f : report.findings)
        (f.file.endsWith("trade_presets.ltx") ? shared : own) << QString("%1:%2 %3").arg(QFileInfo(f.file).fileName()).arg(f.line).arg(f.code);
    QCOMPARE(shared, (QStringList{"trade_presets.ltx:2 supply-never-stocked", "trade_presets.ltx:3 trade-item-undefined"}));
    for (const Finding &f : report.findings) {
        // A name from the settings, else the file's.
        QCOMPARE(f.message.endsWith(" Файл читают торговцы: Сидор, trade_b."), f.file.endsWith("trade_presets.ltx"));
        QVERIFY(f.line > 0);
    }
    // The same line of each trader's own file is two places to mend.
    QCOMPARE(own, (QStringList{"trade_a.ltx:8 trade-buyback", "trade_b.ltx:8 trade-buyback"}));

    // The page: the shared file's findings alone, by the switch.
    QTemporaryDir exe;
    // Written in code page 1251 because the traders' names are Cyrillic. Both have names here, so
    // the page's message reads "Сидор, Борода" where the direct call above gave trade_b.
    writeBytes(exe.filePath("Kvelar.ini"), cp1251("[CoP]\r\nGamePath=" + dir.path() + "\r\n[Traders_CoP]\r\nСидор=" + request.traderFiles[0]
                                                  + "\r\nБорода=" + request.traderFiles[1] + "\r\n"));
    ScriptedPlatform platform;
    platform.exeDir = exe.path();
    TForm1 form(platform);
    form.controls()->RadioGroup1->setItemIndex(2);
    QSignalSpy done(&form, &TForm1::checkFinished);
    form.findChild<QPushButton *>("CheckButton")->click();
    QVERIFY(done.wait(10000));
    auto *list = form.findChild<QTreeWidget *>("CheckList");
    const QList<QTreeWidgetItem *> presets = list->findItems("trade_presets.ltx", Qt::MatchEndsWith, 1);
    QCOMPARE(presets.size(), 2);
    QVERIFY(presets[0]->text(3).contains("торговцы: Сидор, Борода"));
    // There must be rows from other files too, or the switch would have nothing to hide.
    QVERIFY(list->topLevelItemCount() > 2);
    list->setCurrentItem(presets[0]);
    form.findChild<QCheckBox *>("CheckThisFile")->click();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        QCOMPARE(list->topLevelItem(i)->isHidden(), !list->topLevelItem(i)->text(1).endsWith("trade_presets.ltx"));
    QCOMPARE(form.findChild<QLabel *>("CheckShown")->text(), QString("показано 2 из %1").arg(list->topLevelItemCount()));
}

// Which classes read a price, as the engines register them.
// A trade file named in the settings that is not there is said where the
// modder looks: the editor, «Цены» (no branches of the trader shown before)
// and «Проверка» (the trader's name, no line).
void TestCheck::missingTradeFile()
{
    const QString game = kFixtures + "/supply-values";
    const QString trade = game + "/gamedata/configs/misc/trade_a.ltx";
    const QString gone = game + "/gamedata/configs/misc/trade_gone.ltx";
    QTemporaryDir exe;
    writeBytes(exe.filePath("Kvelar.ini"),
               cp1251("[Options]\r\nEdition=CoP\r\n[CoP]\r\nGamePath=" + game + "\r\n[Traders_CoP]\r\nSidor=" + trade + "\r\nБорода=" + gone + "\r\n"));
    ScriptedPlatform platform;
    platform.exeDir = exe.path();
    TForm1 form(platform);
    Ui::TForm1 &ui = *form.controls();
    ui.BitBtn1->click();
    // Drops whatever was reported up to now, so that the comparison below sees just the message
    // caused by choosing the second trader.
    platform.messages.clear();

    ui.ComboBoxEx1->setCurrentIndex(1);
    emit ui.ComboBoxEx1->activated(1);
    QCOMPARE(platform.texts(), QStringList{"Ошибка открытия файла " + QDir::toNativeSeparators(gone)});
    QCOMPARE(ui.ComboBoxEx2->count(), 0);

    auto *prices = form.findChild<QWidget *>("PricesSheet");
    ui.PageControl1->setCurrentWidget(prices);
    auto *trader = form.findChild<QComboBox *>("PricesTrader");
    // The first trader's file exists, so its fields are built and PricesList_buy_condition can be
    // found. Only then does the switch to the missing file prove that old fields are taken away.
    trader->setCurrentIndex(0);
    QVERIFY(form.findChild<QComboBox *>("PricesList_buy_condition"));
    trader->setCurrentIndex(1);
    // Widgets released with deleteLater stay findable until their deferred delete event is
    // handled. Sending those events now keeps findChild from returning a field that is already on
    // its way out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!form.findChild<QComboBox *>("PricesList_buy_condition"));
    QCOMPARE(form.findChild<QLabel *>("PricesStatus")->text(), "Ошибка открытия файла " + QDir::toNativeSeparators(gone));

    QSignalSpy done(&form, &TForm1::checkFinished);
    form.findChild<QPushButton *>("CheckButton")->click();
    QVERIFY(done.wait(10000));
    const QList<QTreeWidgetItem *> rows =
        form.findChild<QTreeWidget *>("CheckList")->findItems("Борода", Qt::MatchContains | Qt::MatchRecursive, 3);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0]->text(2), QString()); // the file as a whole, no line 0
    QVERIFY(rows[0]->text(3).endsWith("[trader-section-missing]"));
    const Finding finding{Severity::Error, "trader-section-missing", gone, 0, "x"};
    QVERIFY(!findingLine(finding, game).contains(":0:"));
}

// Each row gives a class, an edition and the rules, with the expected answer. The pairs matter
// most: EQ_HLMET reads a price in edition 2 but not in 0, and D_DSMETR does under DLTX rules but
// not under vanilla ones, so neither edition nor rules can be ignored.
void TestCheck::inventoryClasses_data()
{
    QTest::addColumn<QString>("classId");
    QTest::addColumn<int>("edition");
    QTest::addColumn<bool>("dltx");
    QTest::addColumn<bool>("reads");
    QTest::newRow("weapon, script class, first game") << "WP_AK74" << 0 << false << true;
    QTest::newRow("weapon, engine class") << "W_AK74" << 2 << false << true;
    QTest::newRow("ammo") << "AMMO" << 1 << false << true;
    QTest::newRow("fake grenade: a rocket, an inventory item") << "G_FAKE" << 0 << false << true;
    QTest::newRow("mounted gun") << "W_STMGUN" << 2 << false << false;
    QTest::newRow("mounted gun, first game") << "W_MOUNTD" << 0 << false << false;
    QTest::newRow("stalker") << "AI_STL_S" << 2 << false << false;
    QTest::newRow("physics object") << "O_PHYS_S" << 2 << false << false;
    QTest::newRow("no class") << "" << 2 << false << false;
    QTest::newRow("helmet: none in the first game") << "EQ_HLMET" << 0 << false << false;
    QTest::newRow("helmet, later games") << "EQ_HLMET" << 2 << false << true;
    QTest::newRow("DLTX engine's own device") << "D_DSMETR" << 2 << true << true;
    QTest::newRow("...which the released engine lacks") << "D_DSMETR" << 2 << false << false;
    QTest::newRow("letter case matters") << "wp_ak74" << 2 << false << false;
}

void TestCheck::inventoryClasses()
{
    QFETCH(QString, classId);
    QFETCH(int, edition);
    QFETCH(bool, dltx);
    QFETCH(bool, reads);
    QCOMPARE(readsCost(classId, edition, dltx ? TreeRules::Dltx : TreeRules::Vanilla), reads);
}

// The page tests create real widgets, so the main function needs an application object with a user
// interface. The .moc file is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(TestCheck)
#include "test_check.moc"
