// The data layer: profile files, the line reader and game paths.
#include "core/EditorCommand.h"
#include "core/GamePaths.h"
#include "core/LineReader.h"
#include "core/ShortDate.h"
#include "core/RussianCounts.h"
#include "core/TIniFile.h"
#include "tests/TestFiles.h"
#include "core/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "core/FixedTexts.h"

#include <QtTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace Kvelar;

namespace {

// The worked example of the profile-file rules, CRLF.
const QByteArray kTrader = "; trader\r\n"
                           "[supplies_start]\r\n"
                           "wpn_pm    = 1, 0.5   ; rare\r\n"
                           "ammo_9x18 = 10, 0.5\r\n"
                           "\r\n"
                           "[supplies_after]:supplies_start\r\n"
                           "wpn_ak74 = 1\r\n";

} // namespace

// Qt Test builds one object and runs its private slots in order, calling a test once for each row
// its _data partner adds. Most tests put exact bytes into a fresh file through file(), act on it
// through TIniFile or LineReader, and compare either what is read back or the raw bytes.
class TestCore : public QObject
{
    Q_OBJECT

private slots:
    void editorCalls_data();
    void editorCalls();
    void russianCounts_data();
    void russianCounts();
    void readString_data();
    void readString();
    // Shares the table of readString, so a row added there is also held against Windows. If the
    // rules part from the system on that row, its name must go into one of the skip lists below.
    void systemProfileFunctions_data() { readString_data(); }
    void systemProfileFunctions();
    void readSection_data();
    void readSection();
    void readSections();
    void existence();
    void readInteger_data();
    void readInteger();
    void dates_data();
    void dates();
    void write_data();
    void write();
    void oddUtf16ReadsBack();
    void encodings_data();
    void encodings();
    void refusedTexts_data();
    void refusedTexts();
    void readOnlyFileAndFolder();
    void permissionsKept();
    void missingFileAndEmptyPath();
    void noCacheBetweenObjects();
    void lineReader_data();
    void lineReader();
    void lineReaderMissingFile();
    void paths_data();
    void paths();
    void realTradeFileRoundTrip();

private:
    // Removed with all its contents when the test object goes, so a test that takes permissions
    // away in here has to give them back.
    QTemporaryDir m_dir;
    // Counts up over the whole run and is never reset; the first file is f1.ltx, the next f2.ltx.
    int m_files = 0;
    // Gives each call a file of its own, so no row can see what an earlier row wrote.
    QString file(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("f%1.ltx").arg(++m_files));
        writeBytes(path, bytes);
        return path;
    }
};

// Where a row expects a found value to be empty, its default is "d"; otherwise a key that was
// missed and a key that was found empty would look the same.
void TestCore::readString_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("expected");

    // Reading does not cut a trailing comment: "; rare" comes back as part of the value, with the
    // blanks before it.
    QTest::newRow("example, any case") << kTrader << "SUPPLIES_START" << "Wpn_Pm" << "" << "1, 0.5   ; rare";
    QTest::newRow("parent list not in name") << kTrader << "supplies_after" << "wpn_ak74" << "" << "1";
    QTest::newRow("absent key gives default") << kTrader << "supplies_start" << "nope" << "]" << "]";
    QTest::newRow("absent section") << kTrader << "nope" << "wpn_pm" << "d" << "d";
    QTest::newRow("arguments trimmed") << kTrader << "  supplies_start\t" << " ammo_9x18 " << "" << "10, 0.5";
    QTest::newRow("header blanks") << QByteArray("[ sect ]\nk=v\n") << "sect" << "k" << "" << "v";
    // With no closing bracket the name runs to the end of the line and is then trimmed, so "[ open
    // sect " names "open sect".
    QTest::newRow("header without ]") << QByteArray("[ open sect \nk=v\n") << "open sect" << "k" << "" << "v";
    QTest::newRow("indented header") << QByteArray("  \t[s]\nk=v\n") << "s" << "k" << "" << "v";
    // Tab, vertical tab, form feed and space all count as blanks at the ends of a key or value;
    // the one inside "v v" stays.
    QTest::newRow("blanks around key and value") << QByteArray("[s]\n\t k \v=\f v v \t\n") << "s" << "k" << "" << "v v";
    // With no byte order mark the file is read as cp1251, where byte A0 is U+00A0. Trimming by
    // Unicode's idea of white space would lose it.
    QTest::newRow("nbsp is no blank") << QByteArray("[s]\nk=\xA0v\n") << "s" << "k" << "" << QString(QChar(0xA0)) + "v";
    QTest::newRow("comment line is no key") << QByteArray("[s]\n;k=v\n") << "s" << "k" << "d" << "d";
    QTest::newRow("indented comment") << QByteArray("[s]\n  ;k=v\n") << "s" << "k" << "d" << "d";
    // Even the full text of the line, asked for as a key, finds nothing, because only a line with
    // "=" holds a key.
    QTest::newRow("line without = reads absent") << QByteArray("[s]\naf_medusa ;NO TRADE\n") << "s" << "af_medusa ;NO TRADE" << "d" << "d";
    QTest::newRow("include line is no key") << QByteArray("[s]\n#include \"w.ltx\"\n") << "s" << "#include \"w.ltx\"" << "d" << "d";
    QTest::newRow("slashes are ordinary") << QByteArray("[s]\n//k=v\n") << "s" << "//k" << "" << "v";
    QTest::newRow("first = splits") << QByteArray("[s]\nk = a=b\n") << "s" << "k" << "" << "a=b";
    // The blank after the closing quote has to be trimmed first, or the last character would not
    // be a quote and the pair would stay.
    QTest::newRow("double quotes") << QByteArray("[s]\nk = \"hello world\" \n") << "s" << "k" << "" << "hello world";
    QTest::newRow("single quotes") << QByteArray("[s]\nk='x'\n") << "s" << "k" << "" << "x";
    QTest::newRow("unmatched quote") << QByteArray("[s]\nk=\"hello\n") << "s" << "k" << "" << "\"hello";
    QTest::newRow("mixed quotes") << QByteArray("[s]\nk=\"hello'\n") << "s" << "k" << "" << "\"hello'";
    // One character is both the first and the last here, so taking off a pair needs a length of at
    // least two.
    QTest::newRow("lone quote") << QByteArray("[s]\nk=\"\n") << "s" << "k" << "" << "\"";
    // A quoted nothing is still a value, so the default "d" must not step in.
    QTest::newRow("two quotes") << QByteArray("[s]\nk=\"\"\n") << "s" << "k" << "d" << "";
    // The default goes through the same quote stripping as a stored value.
    QTest::newRow("quoted default") << QByteArray() << "s" << "k" << "'dflt'" << "dflt";
    QTest::newRow("default trailing blanks") << QByteArray() << "s" << "k" << "d  " << "d";
    QTest::newRow("empty value") << QByteArray("[s]\nk=\n") << "s" << "k" << "d" << "";
    QTest::newRow("blank value") << QByteArray("[s]\nk=   \n") << "s" << "k" << "d" << "";
    QTest::newRow("cyrillic names any case") << cp1251("[Торговец]\nЦена=5\n") << "торговец" << "ЦЕНА" << "" << "5";
    // [S] is the same name as [s] but is not searched: b stands only in the second section, so the
    // default comes back.
    QTest::newRow("first section of a name wins") << QByteArray("[s]\na=1\n[S]\na=2\nb=3\n") << "s" << "b" << "d" << "d";
    QTest::newRow("first key of a name wins") << QByteArray("[s]\na=1\nA=2\n") << "s" << "a" << "" << "1";
    // The line before the first header belongs to no section, not to one with an empty name. The
    // next row shows the contrast: there [] is a real section, and its k=v is found rather than
    // the k=0 above it.
    QTest::newRow("lines before header") << QByteArray("k=v\n[s]\n") << "" << "k" << "d" << "d";
    QTest::newRow("empty section name") << QByteArray("k=0\n[]\nk=v\n") << "" << "k" << "" << "v";
    QTest::newRow("empty key name") << QByteArray("[s]\n = v\n") << "s" << "" << "" << "v";
    // A lone CR ends a line here, while LineReader drops it and joins the text on both sides.
    QTest::newRow("lone CR ends a line") << QByteArray("[s]\ra=1\rb=2") << "s" << "b" << "" << "2";
    QTest::newRow("no final newline") << QByteArray("[s]\r\nk=last") << "s" << "k" << "" << "last";
    // The literal is split before "cost" because a hex escape takes every hex digit that follows,
    // and c is one. Only the mark at the start of the file is dropped; the second stays as the
    // first character of the key, so plain "cost" is not found.
    QTest::newRow("U+FEFF starts a name") << QByteArray("\xEF\xBB\xBF[s]\r\n\xEF\xBB\xBF" "cost=1\r\n") << "s" << "cost" << "d" << "d";
    QTest::newRow("U+FEFF name read as spelled") << QByteArray("\xEF\xBB\xBF[s]\r\n\xEF\xBB\xBF" "cost=1\r\n") << "s" << QString(QChar(0xFEFF)) + "cost" << "d" << "1";
    // 2047 is what fits a 2048-character buffer with its closing zero, the size
    // systemProfileFunctions hands to Windows.
    QTest::newRow("long value cut at 2047") << QByteArray("[s]\nk=" + QByteArray(3000, 'x') + "\n") << "s" << "k" << "" << QString(2047, 'x');
}

void TestCore::readString()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, defaultValue);
    QFETCH(QString, expected);
    TIniFile ini(file(content));
    QCOMPARE(ini.ReadString(section, key, defaultValue), expected);
}

// The reads held against the system's own profile functions (under Wine,
// Wine's), on the same table; rows that the rules settle otherwise than the
// system does are left out.
void TestCore::systemProfileFunctions()
{
#ifndef Q_OS_WIN
    QSKIP("the Windows profile functions exist only on Windows");
#else
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, defaultValue);
    QFETCH(QString, expected);
    static const QStringList settledOtherwise = {
        "default trailing blanks", // a default loses its trailing blanks
        "U+FEFF starts a name",    // a UTF-8 file with its mark is UTF-8 text
        "U+FEFF name read as spelled",
    };
    // Rows are matched by their tag, so renaming one in readString_data without renaming it in
    // these lists makes it run again.
    if (settledOtherwise.contains(QTest::currentDataTag()))
        QSKIP("settled otherwise for Kvelar");
    // Where Wine's functions part from Windows' (the rules follow Windows).
    static const QStringList wineDiffers = {
        "header without ]",        // Wine finds no section under such a header
        "cyrillic names any case", // Wine finds no Cyrillic name in another letter case
        "lines before header",     // Wine reads them as the section ""
        "empty section name",
    };
    // Wine's ntdll exports this function and Windows' does not. The static keeps the answer for
    // all later rows.
    static const bool underWine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    if (underWine && wineDiffers.contains(QTest::currentDataTag()))
        QSKIP("Wine's profile functions differ from Windows' here");
    // Windows looks for a profile file given without a folder in its own Windows folder, so the
    // full path matters.
    const QString path = QDir::toNativeSeparators(file(content));
    wchar_t buffer[2048] = {};
    // The pointer lives only as long as the string it came from, so this is for named variables
    // that outlast the call. The cast holds because wchar_t is 16 bits wide on Windows.
    const auto wide = [](const QString &text) { return reinterpret_cast<const wchar_t *>(text.utf16()); };
    // The size counts the closing zero but the result does not, so the longest value comes back as
    // 2047 characters.
    const DWORD size = GetPrivateProfileStringW(wide(section), wide(key), wide(defaultValue), buffer, 2048, wide(path));
    const QString system = QString::fromWCharArray(buffer, int(size));
    QCOMPARE(TIniFile(path).ReadString(section, key, defaultValue), system);
    // Tells a wrong table from a wrong reader: if the line above passes and this one fails,
    // TIniFile agrees with the system and the expected text is off.
    QCOMPARE(system, expected);
#endif
}

void TestCore::readSection_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("example") << kTrader << "supplies_start" << QStringList{"wpn_pm", "ammo_9x18"};
    // Names are compared without regard to letter case and the first spelling is the one listed,
    // so wpn adds nothing after Wpn.
    QTest::newRow("spelling kept, duplicates once") << QByteArray("[s]\nWpn=1\nx=2\nwpn=3\n") << "S" << QStringList{"Wpn", "x"};
    QTest::newRow("comments and bare lines skipped") << QByteArray("[s]\n;a=1\nb\n#include \"c\"\nd = 4\n") << "s" << QStringList{"d"};
    QTest::newRow("absent section") << kTrader << "none" << QStringList{};
    QTest::newRow("first of duplicate sections") << QByteArray("[s]\na=1\n[s]\nb=2\n") << "s" << QStringList{"a"};
    // ReadString can still reach such a key by asking for an empty name; it is only left out of
    // the list.
    QTest::newRow("empty key name skipped") << QByteArray("[s]\r\n=v\r\nk=1\r\n") << "s" << QStringList{"k"};
    // The mark makes the first name a different one, so the two are not duplicates and both are
    // listed.
    QTest::newRow("U+FEFF kept in a name") << QByteArray("\xEF\xBB\xBF[s]\r\n\xEF\xBB\xBF" "cost=1\r\ncost=2\r\n") << "s"
        << QStringList{QString(QChar(0xFEFF)) + "cost", "cost"};
    QTest::newRow("cyrillic section") << cp1251("[Торговцы]\nСидорович=/x.ltx\n") << "ТОРГОВЦЫ" << QStringList{"Сидорович"};
}

void TestCore::readSection()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QStringList, expected);
    TIniFile ini(file(content));
    // The old entry shows that ReadSection replaces the list instead of adding to it, for an
    // absent section too.
    QStringList keys{"stale"};
    ini.ReadSection(section, keys);
    QCOMPARE(keys, expected);
}

void TestCore::readSections()
{
    // The added header has blanks inside its brackets, yet is listed trimmed. Unlike the keys of a
    // section, repeated section names are all kept, in file order, so supplies_start appears
    // twice.
    TIniFile ini(file(kTrader + "[ supplies_start ]\n[x]:a,b\n"));
    QStringList sections{"stale"};
    ini.ReadSections(sections);
    QCOMPARE(sections, (QStringList{"supplies_start", "supplies_after", "supplies_start", "x"}));
}

void TestCore::existence()
{
    TIniFile ini(file("[empty]\n; only a comment\nbare line\n[full]\nk=\n"));
    // A header alone is not enough: with only a comment and a bare line below it, the section
    // counts as absent. [full] exists because "k=" is a key, though its value is empty.
    QVERIFY(!ini.SectionExists("empty"));
    QVERIFY(ini.SectionExists("FULL"));
    QVERIFY(!ini.SectionExists("absent"));
    QVERIFY(ini.ValueExists("full", "K"));
    QVERIFY(!ini.ValueExists("empty", "bare line"));
    QVERIFY(!ini.ValueExists("full", "other"));
}

void TestCore::readInteger_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("decimal") << "2" << 2;
    QTest::newRow("negative") << "-15" << -15;
    QTest::newRow("plus") << "+7" << 7;
    QTest::newRow("hex 0x") << "0x1F" << 31;
    QTest::newRow("hex 0X") << "0XfF" << 255;
    // All 32 bits are set, which as a signed int is -1; a hex value may use the full width where a
    // decimal one may not.
    QTest::newRow("hex full width") << "0xFFFFFFFF" << -1;
    QTest::newRow("int max") << "2147483647" << 2147483647;
    // The LL is needed because 2147483648 does not fit an int before the minus is applied.
    QTest::newRow("int min") << "-2147483648" << int(-2147483648LL);
    // One above the largest int gives the default and does not wrap round to a negative number.
    QTest::newRow("overflow") << "2147483648" << -99;
    // The comment is part of the value as read, so the text as a whole is no number and the
    // default is returned.
    QTest::newRow("trailing comment") << "2 ; slot" << -99;
    QTest::newRow("fraction") << "1.5" << -99;
    QTest::newRow("empty") << "" << -99;
    QTest::newRow("0x alone") << "0x" << -99;
    QTest::newRow("word") << "two" << -99;
}

void TestCore::readInteger()
{
    QFETCH(QString, value);
    QFETCH(int, expected);
    TIniFile ini(file(("[s]\nk=" + value + "\n").toUtf8()));
    QCOMPARE(ini.ReadInteger("s", "k", -99), expected);
    QCOMPARE(ini.ReadInteger("s", "absent", -99), -99);
}

void TestCore::dates_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("russian") << "dd.MM.yyyy" << "16.12.2026" << QDate(2026, 12, 16);
    // The two-digit year 26 is taken as 2026, not 1926.
    QTest::newRow("us short year") << "M/d/yy" << "12/16/26" << QDate(2026, 12, 16);
    QTest::newRow("iso") << "yyyy-MM-dd" << "2026-12-16" << QDate(2026, 12, 16);
    // The format settles the order of day, month and year; the separators in the stored text need
    // not match it.
    QTest::newRow("other separators") << "dd.MM.yyyy" << "16/12/2026" << QDate(2026, 12, 16);
    QTest::newRow("unreadable") << "dd.MM.yyyy" << "someday" << QDate(1899, 12, 30);
    // It has the right shape but February has no 31st, so the default comes back rather than a
    // date moved into March.
    QTest::newRow("impossible") << "dd.MM.yyyy" << "31.02.2026" << QDate(1899, 12, 30);
    QTest::newRow("empty") << "dd.MM.yyyy" << "" << QDate(1899, 12, 30);
    QTest::newRow("no year: the caller's") << "dd.MM.yyyy" << "16.12" << QDate(2031, 12, 16);
}

void TestCore::dates()
{
    QFETCH(QString, format);
    QFETCH(QString, stored);
    QFETCH(QDate, expected);
    TIniFile ini(file(("[System]\nLastDate=" + stored + "\n").toUtf8()));
    // Fixed, so that the row without a year gives 2031 whatever the clock says.
    const int currentYear = 2031;
    QCOMPARE(ini.ReadDate("System", "LastDate", QDate(1899, 12, 30), format, currentYear), expected);
    // Rows that expect the default of 1899 have no date worth writing, so only the others are
    // written back and read again.
    if (expected.year() > 1900) {
        ini.WriteDate("System", "Next", expected, format);
        QCOMPARE(ini.ReadString("System", "Next", ""), expected.toString(format));
        // The default is now an invalid date, so a failed read cannot pass for a good one.
        QCOMPARE(ini.ReadDate("System", "Next", QDate(), format, currentYear), expected);
    }
}

// Each folder of fixtures/writes is one write: before.ltx, action.txt (the
// operation, section, key and value, a line each, as given) and the exact
// bytes after.ltx.
void TestCore::russianCounts_data()
{
    // Russian has three forms, chosen by the end of the number: one for a last digit of 1, one for
    // 2 to 4 and one for the rest, with 11 to 14 always in the last group.
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<QString>("warnings");
    QTest::addColumn<QString>("others"); // files, sections, items
    const auto row = [](qint64 n, const char *e, const char *w, const char *o) {
        QTest::newRow(qPrintable(QString::number(n))) << n << QString(e) << QString(w) << QString(o);
    };
    row(0, "0 ошибок", "0 предупреждений", "файлов секций предметов");
    row(1, "1 ошибка", "1 предупреждение", "файл секция предмет");
    row(2, "2 ошибки", "2 предупреждения", "файла секции предмета");
    row(4, "4 ошибки", "4 предупреждения", "файла секции предмета");
    row(5, "5 ошибок", "5 предупреждений", "файлов секций предметов");
    row(11, "11 ошибок", "11 предупреждений", "файлов секций предметов");
    row(12, "12 ошибок", "12 предупреждений", "файлов секций предметов");
    row(14, "14 ошибок", "14 предупреждений", "файлов секций предметов");
    row(21, "21 ошибка", "21 предупреждение", "файл секция предмет");
    row(22, "22 ошибки", "22 предупреждения", "файла секции предмета");
    // The last two digits decide before the last one: 111 ends in 11 and so takes the form of 5,
    // while 21 and 1001 take the form of 1.
    row(111, "111 ошибок", "111 предупреждений", "файлов секций предметов");
    row(363, "363 ошибки", "363 предупреждения", "файла секции предмета");
    row(1001, "1001 ошибка", "1001 предупреждение", "файл секция предмет");
}

void TestCore::russianCounts()
{
    QFETCH(qint64, n);
    QFETCH(QString, errors);
    QFETCH(QString, warnings);
    QFETCH(QString, others);
    QCOMPARE(errorCount(n), errors);
    QCOMPARE(warningCount(n), warnings);
    const QString number = QString::number(n) + " ";
    // Each count starts with the number, so for 5 the joined text is "5 файлов 5 секций 5
    // предметов". Removing every "5 " leaves the bare words of the table.
    QCOMPARE((QStringList{fileCount(n), sectionCount(n), itemCount(n)}.join(' ').remove(number)), others);
}

void TestCore::write_data()
{
    QTest::addColumn<QString>("folder");
    const QDir writes(QStringLiteral(KVELAR_FIXTURES "/writes"));
    const QStringList folders = writes.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // A missing or empty folder fails here instead of leaving a test with nothing to check.
    QVERIFY(!folders.isEmpty());
    // The folder name becomes the row's tag, so a new case needs only a new folder and no code.
    for (const QString &name : folders)
        QTest::newRow(qPrintable(name)) << writes.filePath(name);
}

void TestCore::write()
{
    QFETCH(QString, folder);
    // Split at LF only, so a CR in action.txt would end up inside the section, key or value.
    const QStringList action = QString::fromUtf8(readBytes(folder + "/action.txt")).split(QLatin1Char('\n'));
    // The value is the fourth line, and a deletion has to supply it too. A closing line break is
    // enough: "del", "s" and "k", each ended by LF, split into four parts, the last one empty.
    QVERIFY(action.size() >= 4);
    const QString path = file(readBytes(folder + "/before.ltx"));
    TIniFile ini(path);
    // The line-addressed writes take a line number where the others take a section.
    const int line = action[1].toInt();
    if (action[0] == QLatin1String("set"))
        ini.WriteString(action[1], action[2], action[3]);
    else if (action[0] == QLatin1String("del"))
        ini.DeleteKey(action[1], action[2]);
    else if (action[0] == QLatin1String("line-set"))
        QVERIFY(ini.WriteStringAtLine(line, action[2], action[3]));
    else if (action[0] == QLatin1String("line-insert"))
        QVERIFY(ini.InsertKeyAfterLine(line, action[2], action[3]));
    else if (action[0] == QLatin1String("line-replace"))
        // A line that names something else is left alone, with false.
        QCOMPARE(ini.ReplaceLineAt(line, action[2], action[3]),
                 readBytes(folder + "/after.ltx") != readBytes(folder + "/before.ltx"));
    else if (action[0] == QLatin1String("line-delete"))
        QVERIFY(ini.DeleteLineAt(line, action[2]));
    else
        QFAIL(qPrintable(action[0]));
    // Compared byte for byte, so a changed line ending, blank or neighbouring line counts as a
    // failure too.
    QCOMPARE(readBytes(path), readBytes(folder + "/after.ltx"));
}

void TestCore::oddUtf16ReadsBack()
{
    // Every write to a UTF-16 file with a stray last byte can be read back.
    const QString path = file(QByteArray("\xFF\xFE[\0a\0]\0\r\0\n\0k\0=\0" "1\0\n", 19));
    // The file is the two-byte mark, eight two-byte characters and a lone LF byte, 19 in all. The
    // length is given because the literal is full of zero bytes, and it is split before the 1
    // because \01 would be read as a single octal escape.
    TIniFile ini(path);
    QCOMPARE(ini.ReadString("a", "k", "d"), QString("1"));
    // The three writes take different routes: a new section, a new key in an old section and a new
    // value for an old key.
    ini.WriteString("b", "n", "2");
    ini.WriteString("a", "m", "3");
    ini.WriteString("a", "k", "4");
    QCOMPARE(ini.ReadSections(), (QStringList{"a", "b"}));
    QCOMPARE(ini.ReadSection("a"), (QStringList{"k", "m"}));
    QCOMPARE(ini.ReadString("a", "k", "d"), QString("4"));
    QCOMPARE(ini.ReadString("a", "m", "d"), QString("3"));
    QCOMPARE(ini.ReadString("b", "n", "d"), QString("2"));
    // Added text comes in whole two-byte units, so the size stays odd for as long as the stray
    // byte is kept, and it must still be the last one.
    QCOMPARE(readBytes(path).size() % 2, 1);
    QCOMPARE(readBytes(path).back(), '\n');
}

void TestCore::encodings_data()
{
    QTest::addColumn<QByteArray>("bom");
    QTest::addColumn<int>("encoding");
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF") << int(Encoding::Utf8);
    QTest::newRow("utf-16 le") << QByteArray("\xFF\xFE") << int(Encoding::Utf16LE);
    QTest::newRow("utf-16 be") << QByteArray("\xFE\xFF") << int(Encoding::Utf16BE);
    // Without a mark the file is taken as cp1251.
    QTest::newRow("cp1251") << QByteArray() << int(Encoding::Cp1251);
}

void TestCore::encodings()
{
    QFETCH(QByteArray, bom);
    QFETCH(int, encoding);
    const auto enc = Encoding(encoding);
    // The mark is put in front here, so the same helper builds both the file at the start and the
    // bytes expected after the writes.
    const auto encode = [&](const QString &text) { return bom + *encodeText(text, enc); };
    const QString path = file(encode("; цены\r\n[Предмет]\r\ncost = 10 ; старая\r\n"));
    TIniFile ini(path);
    QCOMPARE(ini.ReadString("предмет", "COST", ""), QString("10 ; старая"));
    ini.WriteString("Предмет", "cost", "20");
    ini.WriteString("Новая", "ключ", "значение");
    // Only "10" gives way to "20"; the blanks round it and the comment stay. The new section goes
    // to the end of the file, in the file's own encoding, with CRLF.
    QCOMPARE(readBytes(path), encode("; цены\r\n[Предмет]\r\ncost = 20 ; старая\r\n[Новая]\r\nключ=значение\r\n"));
    QCOMPARE(ini.ReadSections(), (QStringList{"Предмет", "Новая"}));

    // A character the file's encoding cannot hold is refused, nothing written.
    const QByteArray before = readBytes(path);
    if (enc == Encoding::Cp1251) {
        QVERIFY_THROWS_EXCEPTION(EIniFileException, ini.WriteString("Предмет", "cost", "日本"));
        QCOMPARE(readBytes(path), before);
    } else {
        // The Unicode encodings can hold these characters, so the same write succeeds and still
        // keeps the comment.
        ini.WriteString("Предмет", "cost", "日本");
        QCOMPARE(ini.ReadString("Предмет", "cost", ""), QString("日本 ; старая"));
    }
}

void TestCore::refusedTexts_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Each text here would read back as something else. A line break would split the line in two,
    // and key "a=b" with value "v" would come back as key "a" with value "b=v".
    QTest::newRow("value with LF") << "s" << "k" << "a\nb";
    QTest::newRow("value with CR") << "s" << "k" << "a\rb";
    QTest::newRow("key with LF") << "s" << "k\nx" << "v";
    QTest::newRow("key with =") << "s" << "a=b" << "v";
    // The leading blank is no way round the rule: reading skips it, and the line would be a
    // comment.
    QTest::newRow("key starting with ;") << "s" << " ;k" << "v";
    QTest::newRow("key starting with [") << "s" << "[k" << "v";
    // The name would end at the first bracket and read back as "s".
    QTest::newRow("section with ]") << "s]x" << "k" << "v";
    QTest::newRow("section with line break") << "s\nx" << "k" << "v";
}

void TestCore::refusedTexts()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QString path = file(kTrader);
    TIniFile ini(path);
    try {
        ini.WriteString(section, key, value);
        // QFAIL leaves the function, so the byte comparison at the end is reached only after a
        // refusal.
        QFAIL("write was not refused");
    } catch (const EIniFileException &e) {
        QCOMPARE(e.message(), Kvelar::Texts::unableToWrite(path));
    }
    QCOMPARE(readBytes(path), kTrader);
}

void TestCore::readOnlyFileAndFolder()
{
    // Read-only file.
    const QString path = file(kTrader);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    TIniFile ini(path);
    QVERIFY_THROWS_EXCEPTION(EIniFileException, ini.WriteString("supplies_start", "wpn_pm", "9"));
    QVERIFY_THROWS_EXCEPTION(EIniFileException, ini.DeleteKey("supplies_start", "wpn_pm"));
    QCOMPARE(readBytes(path), kTrader);
    // Windows does not delete a read-only file, so write permission is given back before m_dir is
    // removed.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

#ifdef Q_OS_WIN
    // Windows ignores the read-only attribute of a folder.
#else
    // Writable file in a read-only folder: no temporary file can be made.
    const QString folder = m_dir.filePath("ro");
    QVERIFY(QDir().mkpath(folder));
    const QString inner = folder + "/trade.ltx";
    writeBytes(inner, kTrader);
    // The execute bit stays so that the file inside can still be reached; without the write bit
    // nothing can be created in the folder or renamed into it.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    TIniFile innerIni(inner);
    QVERIFY_THROWS_EXCEPTION(EIniFileException, innerIni.WriteString("supplies_start", "wpn_pm", "9"));
    QVERIFY_THROWS_EXCEPTION(EIniFileException, TIniFile(folder + "/new.ltx").WriteString("s", "k", "v"));
    // Given back before the checks, since a failing check leaves the function and m_dir could then
    // not be emptied.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(readBytes(inner), kTrader);
    // A refused write must leave no temporary file behind, nor a new.ltx.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"trade.ltx"});
#endif
}

void TestCore::permissionsKept()
{
#ifdef Q_OS_WIN
    QSKIP("Unix permission bits; Windows files have only the read-only attribute");
#endif
    const QString path = file(kTrader);
    // Read for others but not for the group is an unusual mix, so a file created anew with default
    // permissions would be noticed.
    const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther;
    QFile::setPermissions(path, perms);
    TIniFile(path).WriteString("supplies_start", "wpn_pm", "3");
    // QFile also reports what the current user may do, in the bits 0x0700, which were never set
    // here. The mask drops them: 0x6604 and 0x6004 both come out as 0x6004.
    QCOMPARE(QFile::permissions(path) & 0x7077, perms & 0x7077); // owner, group, other
}

void TestCore::missingFileAndEmptyPath()
{
    const QString path = m_dir.filePath("missing.ltx");
    TIniFile ini(path);
    QCOMPARE(ini.ReadString("s", "k", "d"), QString("d"));
    QVERIFY(ini.ReadSections().isEmpty());
    // Deleting from a file that is not there does nothing and must not create it; only the write
    // below does.
    ini.DeleteKey("s", "k");
    ini.UpdateFile();
    QVERIFY(!QFile::exists(path));
    ini.WriteString("s", "k", "v");
    // A file made from nothing gets CRLF line ends and no byte order mark.
    QCOMPARE(readBytes(path), QByteArray("[s]\r\nk=v\r\n"));

    // The braces matter: with round brackets this line would declare a function instead of an
    // object.
    TIniFile none{QString()};
    QCOMPARE(none.ReadString("s", "k", "x"), QString("x"));
    QCOMPARE(none.ReadInteger("s", "k", 7), 7);
    QVERIFY(none.ReadSection("s").isEmpty());
    QVERIFY(none.ReadSections().isEmpty());
    QVERIFY(!none.SectionExists("s"));
    none.UpdateFile();
}

void TestCore::noCacheBetweenObjects()
{
    const QString path = file(kTrader);
    // Both objects exist before the first write, and b reads once before a changes the file, so
    // any content b held on to would show up as the old value.
    TIniFile a(path), b(path);
    QCOMPARE(b.ReadString("supplies_start", "wpn_pm", ""), QString("1, 0.5   ; rare"));
    a.WriteString("supplies_start", "wpn_pm", "7");
    QCOMPARE(b.ReadString("supplies_start", "wpn_pm", ""), QString("7   ; rare"));
    b.DeleteKey("supplies_start", "ammo_9x18");
    QCOMPARE(a.ReadSection("supplies_start"), QStringList{"wpn_pm"});
}

void TestCore::lineReader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("LF") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("CRLF") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    // The CR vanishes without ending the line, so a and b run together as "ab".
    QTest::newRow("lone CR dropped") << QByteArray("a\rb\nc") << QStringList{"ab", "c"};
    QTest::newRow("blank lines") << QByteArray("\n\nx") << QStringList{"", "", "x"};
    // Byte 1A ends the text at once: b before it still counts as a line, and c after it is never
    // seen.
    QTest::newRow("ctrl-z ends file") << QByteArray("a\nb\x1A\nc\n") << QStringList{"a", "b"};
    QTest::newRow("cp1251") << cp1251("; Цена\n") << QStringList{"; Цена"};
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF") + QString("Цена\r\n").toUtf8() << QStringList{"Цена"};
    QTest::newRow("utf-16 le") << QByteArray("\xFF\xFE") + *encodeText("a\r\nЯ", Encoding::Utf16LE) << QStringList{"a", "Я"};
    // LineReader has no counterpart to the 2047-character limit of ReadString.
    QTest::newRow("long line") << QByteArray(100000, 'x') + "\ny" << QStringList{QString(100000, 'x'), "y"};
    QTest::newRow("empty") << QByteArray() << QStringList{};
}

void TestCore::lineReader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    LineReader reader;
    QVERIFY(reader.open(file(bytes)));
    QStringList read;
    // The end is checked before each read, so an empty file gives no lines, and a closing line
    // break adds no empty one.
    while (!reader.atEnd())
        read << reader.readLine();
    QCOMPARE(read, lines);
}

void TestCore::lineReaderMissingFile()
{
    LineReader reader;
    QVERIFY(!reader.open(m_dir.filePath("nothing.ltx")));
    QVERIFY(!reader.open(m_dir.path())); // a folder is no file
}

void TestCore::paths_data()
{
    // Each lookup stands twice, with and without the folder cache, because both ways must give the
    // same answer. An empty found means that nothing matches.
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("found");
    QTest::addColumn<bool>("cached"); // inside one analysis's folder cache
    QTest::newRow("exact") << "gamedata/config/weapons/w_ak74.ltx" << "gamedata/config/weapons/w_ak74.ltx" << false;
    QTest::newRow("cached, exact") << "gamedata/config/weapons/w_ak74.ltx" << "gamedata/config/weapons/w_ak74.ltx" << true;
    QTest::newRow("other case") << "GameData/Config/Weapons/W_AK74.ltx" << "gamedata/config/weapons/w_ak74.ltx" << false;
    QTest::newRow("cached, other case") << "GameData/Config/Weapons/W_AK74.ltx" << "gamedata/config/weapons/w_ak74.ltx" << true;
    QTest::newRow("trailing blanks and dots") << "gamedata/config/weapons/w_ak74.ltx .." << "gamedata/config/weapons/w_ak74.ltx" << false;
    QTest::newRow("cached, trailing blanks and dots") << "gamedata/config/weapons/w_ak74.ltx .." << "gamedata/config/weapons/w_ak74.ltx" << true;
    QTest::newRow("folder") << "GAMEDATA/config" << "gamedata/config" << false;
    QTest::newRow("cached, folder") << "GAMEDATA/config" << "gamedata/config" << true;
    QTest::newRow("missing") << "gamedata/config/none.ltx" << "" << false;
    QTest::newRow("cached, missing") << "gamedata/config/none.ltx" << "" << true;
    QTest::newRow("missing folder") << "gamedata/none/w_ak74.ltx" << "" << false;
    QTest::newRow("cached, missing folder") << "gamedata/none/w_ak74.ltx" << "" << true;
    // Both W_TWIN.ltx and w_twin.ltx match when case is ignored. Capital letters sort before small
    // ones, so W_TWIN.ltx is chosen, whatever order the folder lists them in.
    QTest::newRow("two spellings, first in name order") << "gamedata/config/weapons/W_Twin.ltx" << "gamedata/config/weapons/W_TWIN.ltx" << false;
    QTest::newRow("cached, two spellings, first in name order") << "gamedata/config/weapons/W_Twin.ltx" << "gamedata/config/weapons/W_TWIN.ltx" << true;
}

void TestCore::paths()
{
#ifdef Q_OS_WIN
    QSKIP("Linux lookups: on Windows the file system matches letter case and trailing dots itself");
#endif
    QFETCH(QString, asked);
    QFETCH(QString, found);
    QFETCH(bool, cached);
    // The same tree serves all rows; making it again does no harm, as existing folders are
    // accepted and the files get the same content.
    const QString root = m_dir.filePath("tree");
    QDir().mkpath(root + "/gamedata/config/weapons");
    writeBytes(root + "/gamedata/config/weapons/w_ak74.ltx", "[wpn_ak74]\n");
    writeBytes(root + "/gamedata/config/weapons/W_TWIN.ltx", "[wpn_ak74]\n");
    writeBytes(root + "/gamedata/config/weapons/w_twin.ltx", "[wpn_ak74]\n");
    std::optional<FolderListingCache> cache;
    if (cached) {
        // The cache is not passed to any call: lookups use it while it is alive. The optional
        // keeps it to the rows that ask for it and ends it with the row.
        cache.emplace();
        resolveExistingPath(root + "/" + asked); // the second lookup is served from the cache
    }
    QCOMPARE(resolveExistingPath(root + "/" + asked), found.isEmpty() ? QString() : root + "/" + found);
    // The folder rows resolve to a path but are no files, so the ending .ltx tells which rows
    // expect a file.
    QCOMPARE(gameFileExists(root + "/" + asked), found.endsWith(".ltx"));
    // Joining turns backslashes into slashes but leaves the letter case as given; finding the real
    // spelling is the work of resolveExistingPath.
    QCOMPARE(joinGamePath(root + "/gamedata", "Config\\Weapons\\W_AK74.ltx"), root + "/gamedata/Config/Weapons/W_AK74.ltx");
    LineReader reader;
    QCOMPARE(reader.open(root + "/" + asked), found.endsWith(".ltx"));
    if (found.endsWith(".ltx"))
        QCOMPARE(TIniFile(root + "/" + asked).ReadSections(), QStringList{"wpn_ak74"});
}

void TestCore::realTradeFileRoundTrip()
{
    const QString source = QStringLiteral(KVELAR_REALDATA "/soc/gamedata/config/misc/trade_trader.ltx");
    if (!QFile::exists(source))
        QSKIP("the real game tree is not here");
    const QByteArray original = readBytes(source);
    const QString path = file(original);
    const QList<QByteArray> originalLines = original.split('\n');
    TIniFile ini(path);
    int checked = 0;
    for (const QString &section : ini.ReadSections()) {
        for (const QString &key : ini.ReadSection(section)) {
            // Put back before each write, so that one key's change is never counted against the
            // next. The open ini sees it because it reads the file anew.
            writeBytes(path, original);
            ini.WriteString(section, key, "42, 0.5");
            // The inner call is QString's own section(), which takes the text before the first
            // semicolon, so a kept comment such as "; rare" does not upset the comparison.
            QCOMPARE(ini.ReadString(section, key, "").section(';', 0, 0).trimmed(), QString("42, 0.5"));
            const QList<QByteArray> lines = readBytes(path).split('\n');
            QCOMPARE(lines.size(), originalLines.size());
            int changed = 0;
            for (int i = 0; i < lines.size(); ++i)
                changed += lines[i] != originalLines[i];
            // No change at all is allowed as well, for a key that already had this value.
            QVERIFY2(changed <= 1, qPrintable(section + "/" + key));
            ++checked;
        }
    }
    // Guards against loops that found few or no keys and so proved nothing.
    QVERIFY(checked > 50);
}

void TestCore::editorCalls_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QStringList>("call"); // program, then its arguments; empty: the desktop's opener
    // Blanks and quotes in the path would break it up if it were put in before the command is
    // split.
    const QString odd = "/mods/Weapon \"Pack\" 2/w ak.ltx";
    QTest::newRow("VS Code") << "code -g {file}:{line}" << odd << 12 << QStringList{"code", "-g", odd + ":12"};
    QTest::newRow("Notepad++") << "notepad++ -n{line} {file}" << odd << 3 << QStringList{"notepad++", "-n3", odd};
    // The quotes hold the program path together and are then dropped, while its backslashes are
    // kept as ordinary characters.
    QTest::newRow("a quoted program path") << "\"C:\\Program Files\\Ed\\ed.exe\" {file}" << "a b.ltx" << 0
                                           << QStringList{"C:\\Program Files\\Ed\\ed.exe", "a b.ltx"};
    QTest::newRow("no line known: 1") << "ed +{line} {file}" << "f" << 0 << QStringList{"ed", "+1", "f"};
    // Without {file} in the command the path is added as the last argument.
    QTest::newRow("a bare program") << "kate" << odd << 5 << QStringList{"kate", odd};
    // The semicolon only sticks to the argument it touches, giving "f;", and the words after it
    // are plain arguments to ed.
    QTest::newRow("shell text stays text") << "ed {file}; rm -rf /" << "f" << 1 << QStringList{"ed", "f;", "rm", "-rf", "/"};
    QTest::newRow("empty") << "  " << "f" << 1 << QStringList();
}

// The editor's command split as a shell would, the path always inside one
// argument, never through a shell.
void TestCore::editorCalls()
{
    QFETCH(QString, command);
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(QStringList, call);
    const auto got = editorCall(command, file, line);
    // Program and arguments are joined into one list so that a single comparison covers both; a
    // blank command gives no call, which counts as the empty list.
    QCOMPARE(got ? QStringList{got->program} + got->arguments : QStringList(), call);
}

// Supplies a main() without a GUI, so the tests need no display. The moc file has to be included
// below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCore)
#include "test_core.moc"
