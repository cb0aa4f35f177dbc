#pragma once

#include <QString>

namespace Kvelar {

// A count with its noun in the Russian form the count asks for:
// 1 ошибка, 2 ошибки, 5 ошибок, 21 ошибка, 111 ошибок.
enum class RussianForm { One, Few, Many };
RussianForm russianForm(qint64 n);
QString russianCount(qint64 n, const char *one, const char *few, const char *many);

// The counts the program words.
QString errorCount(qint64 n);
QString warningCount(qint64 n);
QString fileCount(qint64 n);
QString sectionCount(qint64 n);
QString itemCount(qint64 n);

} // namespace Kvelar
