#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace Kvelar {

// x in fixed-point notation with exactly `decimals` digits after a '.',
// rounded half away from zero at the last kept digit (0.25 -> "0.3").
QString FormatFixed(quint8 decimals, long double x);

// The probability part of a supply value, from the percentage text of the
// probability field, with the decimals it needs: "1" for 100, "0.88" for
// 88, "0.5" for 50, "0.333" for "33,3". Written with '.', as the game reads
// it (a ',' would split the value). Throws EConvertError when the text is
// no number.
QString ProbabilityText(const QString &percentText);

// count + ", " + ProbabilityText(percent): the value of an offer.
QString SupplyValueText(const QString &countText, const QString &percentText);

// A supply value taken apart for the count and probability fields.
struct ParsedSupplyValue
{
    QString count;                 // the leading digits
    bool countTooLarge = false;    // more than 3 digits
    std::optional<QString> percent; // for the probability field; none on failure
    QString percentTooLarge;       // the message when above 100 %
    QString conversionError;       // the message when the probability is no number
};

// `missingPercent`: what the field shows for a value without a probability,
// as the edition's engine reads it (missingProbabilityPercent).
ParsedSupplyValue ParseSupplyValue(const QString &value, const QString &missingPercent = QStringLiteral("100"));

// The probability, in percent, that an engine reads for a supply value
// without one: vanilla «Зов Припяти» reads none as 0 (never stocked); the
// others, and DLTX engines, as 1.
QString missingProbabilityPercent(int edition, bool dltx);

} // namespace Kvelar
