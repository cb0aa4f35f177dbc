#include "editor/SupplyValue.h"

#include "core/Numbers.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace Kvelar {
namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The shortest form of x with at most 15 significant digits, ',' as the
// decimal mark: 33.3 -> "33,3", 100 -> "100".
QString shortestDecimal(double x)
{
    QString text = QString::number(x, 'g', 15);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

} // namespace

QString FormatFixed(quint8 decimals, long double x)
{
    long double scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // Decide the rounding on the value's 15 significant decimal digits, so
    // that a binary 0.35 rounds as the written 0.35 does.
    const long double scaled = std::fabs(x) * scale;
    const long double cleaned = std::stold(QString::number(double(scaled), 'g', 15).toStdString());
    const long double rounded = std::floor(cleaned + 0.5L);
    QString digits = QString::fromStdString(std::to_string(static_cast<unsigned long long>(rounded)));
    if (decimals > 0) {
        if (digits.size() <= decimals)
            digits = QString(decimals + 1 - digits.size(), QLatin1Char('0')) + digits;
        digits.insert(digits.size() - decimals, QLatin1Char('.'));
    }
    if (x < 0 && rounded != 0)
        digits.prepend(QLatin1Char('-'));
    return digits;
}

QString ProbabilityText(const QString &percentText)
{
    // A hundredth of the percentage, worked on its digits so that 88 is
    // exactly 0.88 and 33,3 exactly 0.333; no trailing zeros.
    const QString text = percentText.trimmed();
    const qsizetype mark = std::max(text.indexOf(QLatin1Char(',')), text.indexOf(QLatin1Char('.')));
    const QString whole = mark < 0 ? text : text.left(mark);
    const QString fraction = mark < 0 ? QString() : text.mid(mark + 1);
    const auto digitsOnly = [](const QString &s) { return std::all_of(s.cbegin(), s.cend(), isAsciiDigit); };
    if (whole.isEmpty() || !digitsOnly(whole) || !digitsOnly(fraction) || (mark >= 0 && fraction.isEmpty()))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(percentText));
    QString digits = whole + fraction;
    qsizetype point = whole.size() - 2; // digits before the decimal mark
    while (point < 1) {
        digits.prepend(QLatin1Char('0'));
        ++point;
    }
    QString integer = digits.left(point), decimals = digits.mid(point);
    while (integer.size() > 1 && integer.front() == u'0')
        integer.remove(0, 1);
    while (!decimals.isEmpty() && decimals.back() == u'0')
        decimals.chop(1);
    return decimals.isEmpty() ? integer : integer + QLatin1Char('.') + decimals;
}

QString SupplyValueText(const QString &countText, const QString &percentText)
{
    return countText + QStringLiteral(", ") + ProbabilityText(percentText);
}

ParsedSupplyValue ParseSupplyValue(const QString &value, const QString &missingPercent)
{
    ParsedSupplyValue result;
    qsizetype j = 0;
    while (j < value.size() && isAsciiDigit(value[j]))
        ++j;
    result.count = value.left(j);
    result.countTooLarge = result.count.size() > 3;

    // The character that ended the count (normally the comma) is skipped;
    // of the rest only digits and decimal marks count.
    QString p;
    for (qsizetype i = j + 1; i < value.size(); ++i) {
        const QChar c = value[i];
        if (isAsciiDigit(c) || c == u'.' || c == u',')
            p += c;
    }
    // No probability: what the engine reads for none. One digit: that
    // number, as the game reads it (`5, 0` is never stocked).
    if (p.isEmpty()) {
        result.percent = missingPercent;
        return result;
    }
    if (p.size() == 1) {
        if (!isAsciiDigit(p[0])) {
            result.conversionError = QStringLiteral("'%1' is not a valid floating point value").arg(p);
            return result;
        }
        p += QStringLiteral(",0");
    }
    p[1] = QLatin1Char(',');
    bool convertible = isAsciiDigit(p[0]);
    for (qsizetype i = 2; i < p.size() && convertible; ++i)
        convertible = isAsciiDigit(p[i]);
    if (!convertible) {
        result.conversionError = QStringLiteral("'%1' is not a valid floating point value").arg(p);
        return result;
    }
    QString dotted = p;
    dotted[1] = QLatin1Char('.');
    const double percent = dotted.toDouble() * 100.0;
    if (percent > 100.0) {
        result.percentTooLarge = QCoreApplication::translate("Editor", "Значение %1% превышает допустимое!").arg(shortestDecimal(percent));
        result.percent = QStringLiteral("100");
    } else {
        result.percent = shortestDecimal(percent);
    }
    return result;
}

QString missingProbabilityPercent(int edition, bool dltx)
{
    return edition == 2 && !dltx ? QStringLiteral("0") : QStringLiteral("100");
}

} // namespace Kvelar
