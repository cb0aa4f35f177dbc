/*
 * Turns text into a 32-bit integer, reading it once from left to right: spaces, sign, base prefix,
 * digits. parseInteger reports failure as an empty result, and strToInt turns that into an
 * exception.
 */
#include "core/Numbers.h"

namespace Kvelar {

std::optional<int> parseInteger(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    int base = 10;
    if (text.mid(i, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0) {
        base = 16;
        i += 2;
    } else if (i < text.size() && text[i] == QLatin1Char('$')) {
        base = 16;
        i += 1;
    }
    // Nothing is left for digits: an empty text, a lone "-" or a bare "0x" is no number.
    if (i >= text.size())
        return std::nullopt;
    quint64 value = 0;
    // Negative decimals reach one further than positive ones: "-2147483648" passes, "2147483648"
    // does not.
    const quint64 limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = 10 + (c - u'a');
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = 10 + (c - u'A');
        if (digit < 0)
            return std::nullopt;
        value = value * quint64(base) + quint64(digit);
        // Checked after each digit, so value stays within 32 bits before the next multiplication
        // and cannot overflow its 64 bits.
        if (value > limit)
            return std::nullopt;
    }
    // Hexadecimal fills all 32 bits: "$FFFFFFFF" is -1.
    const qint64 magnitude = base == 16 ? qint64(qint32(quint32(value))) : qint64(value);
    return int(negative ? -magnitude : magnitude);
}

int strToInt(const QString &text)
{
    if (const auto value = parseInteger(text))
        return *value;
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

} // namespace Kvelar
