#include "analysis/LineRules.h"

#include "core/FixedTexts.h"
#include "core/GamePaths.h"
#include "core/WorkingState.h"

namespace Kvelar {

const std::array<QString, 20> ItemParentMarks = {
    QStringLiteral(":stalker_outfit"), QStringLiteral(":ammo_base"),   QStringLiteral(":outfit_"),
    QStringLiteral(":af_base"),        QStringLiteral(":wpn_"),        QStringLiteral(":vodka"),
    QStringLiteral(":arc_usable"),     QStringLiteral(":bio"),         QStringLiteral(":exo_"),
    QStringLiteral(":identity_immunities"), QStringLiteral(":matras"), QStringLiteral(":explosive_barrel"),
    QStringLiteral(":bomba"),          QStringLiteral(":playe_r"),     QStringLiteral(":nebo_"),
    QStringLiteral(":monolit_"),       QStringLiteral(":booster"),     QStringLiteral(":zero_immunities"),
    QStringLiteral(":detector_"),      QStringLiteral(":ammo_16x70_"),
};

const std::array<QString, 3> ExcludeMarks = {
    QStringLiteral("_base"), QStringLiteral("_arena"), QStringLiteral("_hud"),
};

namespace {

// Before the first ';' of the line, or no ';' at all.
bool beforeComment(const QString &line, qsizetype at)
{
    const qsizetype comment = line.indexOf(QLatin1Char(';'));
    return comment < 0 || comment >= at;
}

} // namespace

QString includeName(const QString &line, qsizetype at, qsizetype length)
{
    const QChar quote = QLatin1Char('"');
    const qsizetype after = at + length;
    const bool plainShape = at == 0 && after < line.size() && line[after] != quote;
    if (plainShape) {
        // Directive, one separator of any kind, then the quoted name; spaces
        // at its start are skipped, spaces before the closing quote kept.
        const qsizetype rest = after + 1;
        const qsizetype open = line.indexOf(quote, rest);
        if (open < 0)
            return line.mid(after).trimmed();
        qsizetype begin = open + 1;
        while (begin < line.size() && line[begin] == QLatin1Char(' '))
            ++begin;
        const qsizetype close = line.indexOf(quote, begin);
        return line.mid(begin, close < 0 ? -1 : close - begin);
    }
    // Indented, glued to its quote, or bare: the text between the first two
    // quotes after the directive, else the rest of the line.
    const qsizetype open = line.indexOf(quote, after);
    if (open < 0)
        return line.mid(after).trimmed();
    const qsizetype close = line.indexOf(quote, open + 1);
    return line.mid(open + 1, close < 0 ? -1 : close - open - 1);
}

IncludeResult CollectInclude(const QString &line, const QString &directive, int mode,
                             const QString &folder, WorkingState &state)
{
    const qsizetype at = line.indexOf(directive);
    if (at < 0 || !beforeComment(line, at))
        return IncludeResult::Ignored;
    const QString name = includeName(line, at, directive.size());
    ++state.IncludeCount;
    const size_t slot = size_t(mode == 1 ? state.IncludeCount : state.FileCount + state.IncludeCount);
    if (state.FileList.size() <= slot)
        state.FileList.resize(slot + 1);
    state.FileList[slot] = joinGamePath(folder, name);
    return IncludeResult::Stored;
}

namespace {

// The first place of a marker in the text. Every marker begins with ':',
// so only the colons are tried: most lines have one or two.
qsizetype findMark(const QString &text, const QString &mark)
{
    for (qsizetype at = text.indexOf(QLatin1Char(':')); at >= 0; at = text.indexOf(QLatin1Char(':'), at + 1)) {
        // The letter after the ':' first: it tells most markers apart.
        if (at + 1 < text.size() && text[at + 1] == mark[1] && QStringView(text).sliced(at).startsWith(mark))
            return at;
    }
    return -1;
}

} // namespace

quint32 marksIn(const QString &text)
{
    quint32 found = 0;
    for (qsizetype at = text.indexOf(QLatin1Char(':')); at >= 0; at = text.indexOf(QLatin1Char(':'), at + 1)) {
        if (at + 1 >= text.size())
            break;
        const QChar letter = text[at + 1];
        const QStringView rest = QStringView(text).sliced(at);
        for (size_t i = 0; i < ItemParentMarks.size(); ++i) {
            if (ItemParentMarks[i][1] == letter && rest.startsWith(ItemParentMarks[i]))
                found |= 1u << i;
        }
    }
    return found;
}

ItemHeader ExtractItemName(QString &text, const QString &mark)
{
    Q_ASSERT(mark.startsWith(QLatin1Char(':')));
    const qsizetype at = findMark(text, mark);
    if (at < 0 || !beforeComment(text, at))
        return ItemHeader::None;
    QString name = text.left(at);
    const qsizetype bracket = name.indexOf(QLatin1Char('['));
    qsizetype cut = bracket < 0 ? 0 : bracket + 1;
    while (cut < name.size() && name[cut] == QLatin1Char(' '))
        ++cut;
    name.remove(0, cut);
    const qsizetype close = name.indexOf(QLatin1Char(']'));
    if (close >= 0)
        name.remove(close, 1);
    text = name;
    // A header that names no section (":wpn_x", "[ ]:af_base") is no item:
    // a nameless row could only be put on sale as a key without a name.
    if (name.isEmpty())
        return ItemHeader::Excluded;
    for (const QString &exclude : ExcludeMarks) {
        if (name.contains(exclude))
            return ItemHeader::Excluded;
    }
    return ItemHeader::Item;
}

bool isOverrideHeader(const QString &line)
{
    for (const QChar c : line) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return c == QLatin1Char('!');
    }
    return false;
}

bool mentionsModVer(const QString &line)
{
    return line.contains(Texts::ModVer);
}

} // namespace Kvelar
