/*
 * Writes dates in a given format and reads them back leniently. Reading takes only the order of
 * day, month and year from the format, collects the runs of digits in the text and assigns them in
 * that order.
 */
#include "core/ShortDate.h"

#include <QList>
#include <QLocale>

namespace Kvelar {

QString formatShortDate(const QDate &date, const QString &dateFormat)
{
    return QLocale::c().toString(date, dateFormat);
}

QDate parseShortDate(const QString &text, const QString &dateFormat, int currentYear)
{
    // The order of day, month and year as the format gives them.
    QString order;
    bool quoted = false;
    // Letters between apostrophes are literal text, not date parts. "yyyy-MM-dd" gives "yMd", as
    // repeated letters count once.
    for (QChar c : dateFormat) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y'))
                 && !order.contains(c))
            order += c;
    }
    // A format lacking one of the three parts gives no full order, so day, month, year is assumed.
    if (order.size() != 3)
        order = QStringLiteral("dMy");

    QList<int> numbers;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!text[i].isDigit()) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < text.size() && text[j].isDigit())
            ++j;
        if (j - i > 4)
            return {};
        numbers.append(QStringView(text).mid(i, j - i).toInt());
        i = j;
    }
    int day = 0, month = 0, year = currentYear;
    if (numbers.size() == 3) {
        for (int k = 0; k < 3; ++k) {
            const QChar part = order[k];
            (part == QLatin1Char('d') ? day : part == QLatin1Char('M') ? month : year) = numbers[k];
        }
        if (year < 100) {
            // With 2024 as the current year, 30 becomes 2030, while 80 becomes 2080, lies beyond
            // 2074 and falls back to 1980.
            year += (currentYear / 100) * 100;
            if (year > currentYear + 50)
                year -= 100;
            else if (year <= currentYear - 50)
                year += 100;
        }
    } else if (numbers.size() == 2) {
        // With no year in the text, only the relative order of day and month matters.
        const bool dayFirst = order.indexOf(QLatin1Char('d')) < order.indexOf(QLatin1Char('M'));
        day = numbers[dayFirst ? 0 : 1];
        month = numbers[dayFirst ? 1 : 0];
    } else {
        return {};
    }
    // Impossible values, such as day 31 in month 2, give an invalid QDate.
    return QDate(year, month, day);
}

} // namespace Kvelar
