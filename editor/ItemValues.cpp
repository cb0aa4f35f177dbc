/*
 * Reads one item's cost, slot and quest flag from the loaded tree and notes where borrowed values
 * come from. Each key goes the same way: its effective value is looked up, converted, then passed
 * to a shared lambda that adds a source label unless the item's own section in its defining file
 * holds it. A key that is not found leaves its field at the default and adds no source.
 */
#include "editor/ItemValues.h"

#include "analysis/GameTree.h"
#include "core/FixedTexts.h"
#include "core/GamePaths.h"
#include "core/Numbers.h"

#include <QDir>

namespace Kvelar {

bool questFlag(const QString &value)
{
    return readsTrue(value);
}

namespace {

// The leading run of decimal digits: "1500" is "1500", "12.5" is "12".
QString leadingDigits(const QString &text)
{
    qsizetype n = 0;
    while (n < text.size() && text[n] >= u'0' && text[n] <= u'9')
        ++n;
    return text.left(n);
}

} // namespace

ItemProperties readItemProperties(const GameTree &tree, const QString &item, const QString &definingFile)
{
    ItemProperties properties;
    const TreeBlock *own = tree.section(item);
    const QString ownFile = definingFile.isEmpty() && own ? tree.files().value(own->file) : definingFile;
    const auto note = [&](const EffectiveValue &value) {
        // A value of the item's own section needs no word.
        if (!own || (!value.fromOverride && value.from == own->name && sameGamePath(tree.files().value(value.file), ownFile)))
            return;
        const QString file = tree.files().value(value.file);
        const QString source = QStringLiteral("[%1] %2").arg(value.from, withGameOrigin(QDir::toNativeSeparators(file), file));
        if (!properties.sources.contains(source))
            properties.sources.append(source);
    };
    const EffectiveValue cost = tree.value(item, Texts::Cost);
    if (cost.found) {
        // A found cost that starts with no digit gives an empty string, which differs from no
        // price at all.
        properties.price = leadingDigits(cost.value);
        note(cost);
    }
    const EffectiveValue slot = tree.value(item, Texts::Slot);
    if (slot.found) {
        properties.slot = parseInteger(slot.value).value_or(0);
        note(slot);
    }
    const EffectiveValue quest = tree.value(item, Texts::QuestItem);
    if (quest.found) {
        properties.quest = questFlag(quest.value);
        note(quest);
    }
    return properties;
}

} // namespace Kvelar
