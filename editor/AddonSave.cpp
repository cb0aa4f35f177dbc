/*
 * Names an addon's own file beside a root file, tells when a sibling root would claim that file,
 * and plans the edits that put changed keys into it. Nothing is written here: the result is a
 * WritePlan for others to carry out. Item fields are first reduced to the keys that changed, then
 * go through the same planning as other keys. That planning edits an existing override block line
 * by line, or else appends a new block.
 */
#include "editor/AddonSave.h"

#include "analysis/GameTree.h"
#include "editor/ItemValues.h"
#include "editor/TraderModel.h"
#include "core/FixedTexts.h"
#include "core/GamePaths.h"
#include "core/Numbers.h"
#include "core/TIniFile.h"
#include "editor/WritePlan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace Kvelar {
namespace {

// Lower case comes first, so that a root ending in .LTX loses its extension too.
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

// Root and addon are both lowered: configs/System.ltx with addon MyMod gives
// configs/mod_system_mymod.ltx. addonFileRefused() relies on this when it compares with lowered
// sibling names.
QString addonFileOf(const QString &rootFile, const QString &addon)
{
    const QFileInfo root(rootFile);
    return root.path() + QStringLiteral("/mod_") + rootName(rootFile) + QLatin1Char('_') + addon.toLower()
           + QStringLiteral(".ltx");
}

std::optional<QString> addonFileRefused(const QString &rootFile, const QString &addon)
{
    const QString root = rootName(rootFile);
    const QString file = QFileInfo(addonFileOf(rootFile, addon)).fileName();
    const QString folder = resolveExistingPath(nativeGamePath(QFileInfo(rootFile).path()));
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.ltx")}, QDir::Files)) {
        const QString lower = name.toLower();
        // A sibling needs at least one character between the root's underscore and .ltx, hence the
        // 5.
        if (lower.size() <= root.size() + 5 || !lower.startsWith(root + QLatin1Char('_')))
            continue;
        const QString sibling = lower.chopped(4);
        // Beside system_hud.ltx the addon hud_my is refused, as mod_system_hud_my.ltx starts with
        // mod_system_hud_; the addon hud passes, having no underscore after it.
        if (file.startsWith(QStringLiteral("mod_") + sibling + QLatin1Char('_')))
            return QCoreApplication::translate("Editor", "Файл «%1» игра отдаст файлу «%2», а не «%3»: его имя начинается с «mod_%4_». "
                                  "Выберите другое имя своего мода.")
                .arg(file, name, QFileInfo(rootFile).fileName(), sibling);
    }
    return std::nullopt;
}

WritePlan planAddonKeys(const QString &addonFile, const QString &likeFile, const QString &section,
                        const QList<std::pair<QString, std::optional<QString>>> &keys, const QString &addon)
{
    WritePlan plan;
    const QString name = section.toLower();
    const auto lineOf = [](const QString &key, const std::optional<QString> &value) {
        // No value means removal, while an empty value still writes the key with nothing after the
        // equals sign.
        return value ? key + QStringLiteral(" = ") + *value : QLatin1Char('!') + key;
    };
    const auto planned = [&](PlannedWrite::Op op, const QString &key, const std::optional<QString> &value) {
        PlannedWrite w;
        w.op = op;
        w.file = addonFile;
        w.section = section;
        w.key = key;
        w.value = value;
        return w;
    };
    if (gameFileExists(addonFile)) {
        // The file read alone, as the engine reads a mod file's overrides.
        const GameTree own = GameTree::load(addonFile, RulesChoice::Dltx);
        const TreeBlock *block = nullptr;
        // Runs on without a break, so the last override block of the section is the one edited.
        for (const TreeBlock &b : own.blocks()) {
            if (b.name == name && (b.kind == TreeBlock::Override || b.kind == TreeBlock::OverrideOrCreate))
                block = &b;
        }
        if (block) {
            const QList<TreeKeyLine> lines = own.keysOf(*block);
            // The block ends at its last key line, or at its header when it has no keys; new lines
            // go after that.
            int end = block->line;
            for (const TreeKeyLine &k : lines)
                end = qMax(end, k.line);
            for (const auto &[key, value] : keys) {
                std::optional<TreeKeyLine> last;
                for (const TreeKeyLine &k : lines) {
                    // Lines with other operations are passed over, so they are neither replaced
                    // nor taken for the key's value.
                    if (k.name == key && (k.op == TreeKeyLine::Set || k.op == TreeKeyLine::Remove))
                        last = k;
                }
                PlannedWrite w = planned(PlannedWrite::InsertLineAfter, key, value);
                w.line = end;
                w.text = lineOf(key, value);
                // Only the value is replaced here, so the text is the bare value and not a whole
                // line.
                if (last && last->op == TreeKeyLine::Set && value) {
                    w.op = PlannedWrite::SetValue;
                    w.line = last->line;
                    w.text = *value;
                } else if (last) {
                    if (last->op == TreeKeyLine::Remove && !value)
                        continue; // taken off there already
                    // The line changes its kind, from a set key to a removal or back, or stays a
                    // removal that now gets a value, so all of it is replaced; match holds the
                    // name as it stands there now.
                    w.op = PlannedWrite::ReplaceLine;
                    w.line = last->line;
                    w.match = last->op == TreeKeyLine::Remove ? QLatin1Char('!') + key : key;
                }
                plan.writes.append(w);
            }
            // The plan may be empty here, when each key was already taken off.
            return plan;
        }
    }
    PlannedWrite w = planned(PlannedWrite::Append, keys.value(0).first, keys.value(0).second);
    w.likeFile = likeFile;
    w.createsFile = !gameFileExists(addonFile);
    if (w.createsFile)
        w.lines.append(addonMarker(addon));
    w.lines.append(QStringLiteral("![") + name + QLatin1Char(']'));
    for (const auto &[key, value] : keys)
        w.lines.append(lineOf(key, value));
    plan.writes.append(w);
    // The other keys of the block, for what the plan tells and checks.
    for (qsizetype i = 1; i < keys.size(); ++i) {
        // The first write already carries the lines of the whole block, so these have none;
        // otherwise keys would be written twice.
        PlannedWrite more = planned(PlannedWrite::Append, keys[i].first, keys[i].second);
        more.likeFile = likeFile;
        more.lines.clear();
        plan.writes.append(more);
    }
    return plan;
}

WritePlan planItemFieldsToAddon(const GameTree &tree, const QString &addonFile, const QString &likeFile, const QString &item,
                                const ItemFields &fields, const QString &addon)
{
    if (!tree.section(item))
        return {};
    QList<std::pair<QString, std::optional<QString>>> keys;
    forChangedItemValues(tree, item, fields, [&](const QString &key, const QString &value) { keys.append({key, value}); });
    // Without this stop, planAddonKeys() could plan a block header with no keys below it.
    if (keys.isEmpty())
        return {};
    return planAddonKeys(addonFile, likeFile, item, keys, addon);
}

} // namespace Kvelar
