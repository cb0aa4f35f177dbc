/*
 * Splits a value into branches in one pass over its characters, then picks the fallback by index;
 * an unclosed brace or percent sign is no error but takes in the rest of the value, commas
 * included.
 */
#include "analysis/ConditionList.h"

namespace Kvelar {

ConditionList parseConditionList(const QString &value)
{
    ConditionList list;
    list.value = value;
    // Branches end at commas outside "{...}" and "%...%".
    QString part;
    bool inCondition = false, inEffect = false;
    const auto close = [&] {
        ConditionBranch branch;
        QString rest;
        for (qsizetype i = 0; i < part.size(); ++i) {
            if (part[i] == u'{') {
                const qsizetype end = part.indexOf(u'}', i);
                branch.condition += part.mid(i, end < 0 ? -1 : end - i + 1);
                i = end < 0 ? part.size() : end;
            } else if (part[i] == u'%') {
                const qsizetype end = part.indexOf(u'%', i + 1);
                i = end < 0 ? part.size() : end;
            } else {
                rest += part[i];
            }
        }
        branch.section = rest.trimmed();
        // A part that is blank or holds just an effect, such as the one after a trailing comma,
        // adds no branch.
        if (!branch.section.isEmpty() || !branch.condition.isEmpty())
            list.branches.append(branch);
        part.clear();
    };
    for (const QChar c : value) {
        if (c == u'{' && !inEffect)
            inCondition = true;
        else if (c == u'}' && !inEffect)
            inCondition = false;
        else if (c == u'%' && !inCondition)
            inEffect = !inEffect;
        if (c == u',' && !inCondition && !inEffect)
            close();
        else
            part += c;
    }
    // No comma follows the last branch, so it is closed here.
    close();
    for (qsizetype i = list.branches.size() - 1; i >= 0; --i) {
        if (list.branches[i].condition.isEmpty()) {
            list.fallback = int(i);
            break;
        }
    }
    // "{+a} x, {+b} y" gives 2 - 1 = 1; with no branches, 0 - 1 keeps the -1 that
    // fallbackSection() tests for.
    if (list.fallback < 0)
        list.fallback = int(list.branches.size()) - 1;
    return list;
}

} // namespace Kvelar
