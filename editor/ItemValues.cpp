#include "editor/ItemValues.h"

#include "core/FixedTexts.h"
#include "core/Numbers.h"
#include "core/TIniFile.h"

namespace Kvelar {

QString gameValue(const QString &profileValue)
{
    const qsizetype comment = profileValue.indexOf(QLatin1Char(';'));
    QStringView value = QStringView(profileValue).left(comment < 0 ? profileValue.size() : comment);
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (!value.isEmpty() && blank(value.front()))
        value = value.mid(1);
    while (!value.isEmpty() && blank(value.back()))
        value.chop(1);
    return value.toString();
}

namespace {

// The leading run of decimal digits: "1500 ; old" is "1500", "12.5" is "12".
QString leadingDigits(const QString &text)
{
    qsizetype n = 0;
    while (n < text.size() && text[n] >= u'0' && text[n] <= u'9')
        ++n;
    return text.left(n);
}

} // namespace

bool questFlag(const QString &profileValue)
{
    return gameValue(profileValue).toLower() == Texts::True;
}

ItemProperties readItemProperties(const QString &file, const QString &item)
{
    ItemProperties properties;
    const TIniFile ini(file);
    // The default "]" tells a missing key from an empty one.
    const QString cost = ini.ReadString(item, Texts::Cost, Texts::CloseBracket);
    if (cost != Texts::CloseBracket)
        properties.price = leadingDigits(cost);
    if (ini.ValueExists(item, Texts::Slot))
        properties.slot = parseInteger(gameValue(ini.ReadString(item, Texts::Slot, QString()))).value_or(0);
    properties.quest = questFlag(ini.ReadString(item, Texts::QuestItem, QString()));
    return properties;
}

} // namespace Kvelar
