/*
 * Words a number together with its noun. Each count function asks Qt for a translation first;
 * counted() keeps it if there is one and otherwise has russianCount pick among three Russian forms
 * by the number's last digits.
 */
#include "core/RussianCounts.h"

#include <QCoreApplication>

namespace Kvelar {

RussianForm russianForm(qint64 n)
{
    // The sign is dropped for choosing the form only; -21 takes the same form as 21.
    const qint64 last2 = (n < 0 ? -n : n) % 100, last = last2 % 10;
    // The teens come before the last digit is looked at: 112 ends in 2 but takes Many, while 122
    // takes Few.
    if (last2 >= 11 && last2 <= 14)
        return RussianForm::Many;
    if (last == 1)
        return RussianForm::One;
    if (last >= 2 && last <= 4)
        return RussianForm::Few;
    return RussianForm::Many;
}

QString russianCount(qint64 n, const char *one, const char *few, const char *many)
{
    const RussianForm form = russianForm(n);
    const char *noun = form == RussianForm::One ? one : form == RussianForm::Few ? few : many;
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(noun);
}

namespace {

// A translation speaks its own plural forms (Qt's "%n" entries); with none
// loaded, Qt gives the source back and the Russian forms are chosen here.
QString counted(qint64 n, const QString &translated, const char *source, const char *one, const char *few, const char *many)
{
    // Without a translation Qt only fills in the number: for 1 it gives "1 ошибок", equal to the
    // filled source, so the result becomes "1 ошибка".
    if (translated != QString::fromUtf8(source).replace(QLatin1String("%n"), QString::number(n)))
        return translated;
    return russianCount(n, one, few, many);
}

} // namespace

QString errorCount(qint64 n)
{
    // The source text is given twice and must be identical in both places, or counted() would
    // mistake the untranslated text for a translation.
    return counted(n, QCoreApplication::translate("Counts", "%n ошибок", nullptr, int(n)), "%n ошибок", "ошибка", "ошибки",
                   "ошибок");
}

QString warningCount(qint64 n)
{
    return counted(n, QCoreApplication::translate("Counts", "%n предупреждений", nullptr, int(n)), "%n предупреждений",
                   "предупреждение", "предупреждения", "предупреждений");
}

QString fileCount(qint64 n)
{
    return counted(n, QCoreApplication::translate("Counts", "%n файлов", nullptr, int(n)), "%n файлов", "файл", "файла",
                   "файлов");
}

QString sectionCount(qint64 n)
{
    return counted(n, QCoreApplication::translate("Counts", "%n секций", nullptr, int(n)), "%n секций", "секция", "секции",
                   "секций");
}

QString itemCount(qint64 n)
{
    // As in the other counts, the nouns go in the order one, few, many: 1 предмет, 22 предмета, 12
    // предметов.
    return counted(n, QCoreApplication::translate("Counts", "%n предметов", nullptr, int(n)), "%n предметов", "предмет",
                   "предмета", "предметов");
}

} // namespace Kvelar
