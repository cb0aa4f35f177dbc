/*
 * Puts edits into the modder's own file as override lines. saveItemFieldsToAddon hands each
 * changed value to writeAddonKey, which parses an existing addon file anew for every key, so line
 * numbers always fit what the previous key's write left. The writers take the path as given:
 * building it with addonFileOf and asking addonFileRefused about it is up to the caller. hiddenBy
 * judges a tree, so it needs one loaded after the write.
 */
#include "editor/AddonSave.h"

#include "analysis/GameTree.h"
#include "editor/ItemValues.h"
#include "editor/TraderModel.h"
#include "core/FixedTexts.h"
#include "core/GamePaths.h"
#include "core/Numbers.h"
#include "core/TIniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace Kvelar {
namespace {

// Compares spelling without asking the disk: "configs/./a.ltx" and "configs/A.LTX" are the same, a
// link and its target are not.
bool samePath(const QString &a, const QString &b)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(a)).compare(QDir::cleanPath(QDir::fromNativeSeparators(b)),
                                                                  Qt::CaseInsensitive) == 0;
}

QString rootName(const QString &rootFile)
{
    QString root = QFileInfo(rootFile).fileName().toLower();
    if (root.endsWith(QLatin1String(".ltx")))
        root.chop(4);
    return root;
}

} // namespace

bool isAddonName(const QString &name)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_]+$"));
    return allowed.match(name).hasMatch();
}

QString addonNameRule()
{
    return QCoreApplication::translate("Editor", "Имя своего мода может состоять только из латинских букв, цифр и знака «_».");
}

QString addonFileOf(const QString &rootFile, const QString &addon)
{
    const QFileInfo root(rootFile);
    // "configs/system.ltx" with "MyMod" gives "configs/mod_system_mymod.ltx". The file name is all
    // lower case, which the case-sensitive prefix test in addonFileRefused relies on.
    return root.path() + QStringLiteral("/mod_") + rootName(rootFile) + QLatin1Char('_') + addon.toLower()
           + QStringLiteral(".ltx");
}

std::optional<QString> addonFileRefused(const QString &rootFile, const QString &addon)
{
    const QString root = rootName(rootFile);
    const QString file = QFileInfo(addonFileOf(rootFile, addon)).fileName();
    const QString folder = resolveExistingPath(nativeGamePath(QFileInfo(rootFile).path()));
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.ltx")}, QDir::Files)) {
        // The 5 counts "_" and ".ltx", so at least one character must stand between them: for root
        // "system", "system_.ltx" has 11 characters and is passed over.
        const QString lower = name.toLower();
        if (lower.size() <= root.size() + 5 || !lower.startsWith(root + QLatin1Char('_')))
            continue;
        // Beside system.ltx, a file system_a.ltx claims "mod_system_a_": addon "a_b" is refused,
        // while addon "a" gives "mod_system_a.ltx", which lacks the closing "_" and passes.
        const QString sibling = lower.chopped(4);
        if (file.startsWith(QStringLiteral("mod_") + sibling + QLatin1Char('_')))
            return QCoreApplication::translate("Editor", "Файл «%1» игра отдаст файлу «%2», а не «%3»: его имя начинается с «mod_%4_». "
                                  "Выберите другое имя своего мода.")
                .arg(file, name, QFileInfo(rootFile).fileName(), sibling);
    }
    return std::nullopt;
}

void writeAddonKey(const QString &addonFile, const QString &likeFile, const QString &section, const QString &key,
                   const std::optional<QString> &value, const BeforeWrite &beforeWrite)
{
    // Runs before the parse below, once per key, even when the addon file does not exist yet.
    if (beforeWrite)
        beforeWrite(addonFile);
    TIniFile file(addonFile);
    // The section is lowered for the comparison with block names, but the key keeps its case, as
    // it is matched exactly.
    const QString name = section.toLower();
    const QString line = value ? key + QStringLiteral(" = ") + *value : QLatin1Char('!') + key;
    if (QFileInfo::exists(addonFile)) {
        // The file read alone, as the engine reads a mod file's overrides.
        const GameTree own = GameTree::load(addonFile, RulesChoice::Dltx);
        const TreeBlock *block = nullptr;
        // No break here: of several overrides of the section, the last one in the file takes the
        // key.
        for (const TreeBlock &b : own.blocks()) {
            if (b.name == name && (b.kind == TreeBlock::Override || b.kind == TreeBlock::OverrideOrCreate))
                block = &b;
        }
        if (block) {
            std::optional<TreeKeyLine> last;
            int end = block->line;
            for (const TreeKeyLine &k : own.keysOf(*block)) {
                end = qMax(end, k.line);
                if (k.name == key && (k.op == TreeKeyLine::Set || k.op == TreeKeyLine::Remove))
                    last = k;
            }
            bool done = false;
            // A set line gets the new value or becomes "!key"; a "!key" line becomes "key = value"
            // or is written again unchanged. The key as parsed goes along with the line number to
            // say which line is meant.
            if (last && last->op == TreeKeyLine::Set)
                done = value ? file.WriteStringAtLine(last->line, key, *value)
                             : file.ReplaceLineAt(last->line, key, line);
            else if (last)
                done = file.ReplaceLineAt(last->line, QLatin1Char('!') + key, value ? key + QStringLiteral(" = ") + *value : line);
            else
                done = file.InsertLineAfter(end, line);
            if (!done)
                throw EIniFileException(QStringLiteral("Unable to write to %1").arg(addonFile));
            return;
        }
    }
    // A plain [section] block does not count as an override, so a file holding just that also gets
    // a new block here.
    file.AppendLines({QStringLiteral("![") + name + QLatin1Char(']'), line}, likeFile);
}

void saveItemFieldsToAddon(const GameTree &tree, const QString &addonFile, const QString &likeFile, const QString &item,
                           const ItemFields &fields, const BeforeWrite &beforeWrite)
{
    if (!tree.section(item))
        return;
    // Each key is a write of its own: if the second one throws, the first stays in the file.
    forChangedItemValues(tree, item, fields, [&](const QString &key, const QString &value) {
        writeAddonKey(addonFile, likeFile, item, key, value, beforeWrite);
    });
}

std::optional<QString> hiddenBy(const GameTree &tree, const QString &addonFile, const QString &section, const QString &key)
{
    const EffectiveValue value = tree.value(section, key);
    if (!value.found) {
        // Taken off: a later file may still give it.
        return std::nullopt;
    }
    const QString file = tree.files().value(value.file);
    if (samePath(file, addonFile))
        return std::nullopt;
    return QStringLiteral("%1:%2").arg(QDir::toNativeSeparators(file)).arg(value.line);
}

} // namespace Kvelar
