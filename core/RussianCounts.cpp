#include "core/RussianCounts.h"

namespace Kvelar {

RussianForm russianForm(qint64 n)
{
    const qint64 last2 = (n < 0 ? -n : n) % 100, last = last2 % 10;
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

QString errorCount(qint64 n)
{
    return russianCount(n, "ошибка", "ошибки", "ошибок");
}

QString warningCount(qint64 n)
{
    return russianCount(n, "предупреждение", "предупреждения", "предупреждений");
}

QString fileCount(qint64 n)
{
    return russianCount(n, "файл", "файла", "файлов");
}

QString sectionCount(qint64 n)
{
    return russianCount(n, "секция", "секции", "секций");
}

QString itemCount(qint64 n)
{
    return russianCount(n, "предмет", "предмета", "предметов");
}

} // namespace Kvelar
