#pragma once

#include <QDate>
#include <QString>

namespace Kvelar {

// A date in the user's short date format (a QDate format string), as the
// settings file stores it and the window shows it.
QString formatShortDate(const QDate &date, const QString &dateFormat);

// Parses a date written in a short date format, leniently: the numbers in
// the format's day/month/year order, any separators between them; a missing
// year is `currentYear`, a two-digit one lies within 50 years of it. An
// invalid QDate when the text is no date.
QDate parseShortDate(const QString &text, const QString &dateFormat, int currentYear);

} // namespace Kvelar
