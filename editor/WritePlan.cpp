#include "editor/WritePlan.h"

#include "core/FixedTexts.h"
#include "core/GamePaths.h"
#include "core/VirtualFiles.h"
#include "gamefs/GameFileSystem.h"
#include "core/TIniFile.h"
#include "core/TextCodec.h"
#include "editor/AddonSave.h"
#include "editor/TradeOffers.h"
#include "editor/TraderModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace Kvelar {
namespace {

[[noreturn]] void lineMoved(const QString &path)
{
    throw EIniFileException(Texts::unableToWrite(path));
}

void applyOne(const PlannedWrite &w)
{
    TIniFile file(w.file);
    bool done = true;
    switch (w.op) {
    case PlannedWrite::SetValue:
        // A key line without '=' gets one in place.
        done = file.WriteStringAtLine(w.line, w.key, w.text)
               || file.ReplaceLineAt(w.line, w.key, w.key + QStringLiteral(" = ") + w.text);
        break;
    case PlannedWrite::ReplaceLine:
        done = file.ReplaceLineAt(w.line, w.match, w.text);
        break;
    case PlannedWrite::InsertKeyAfter:
        done = file.InsertKeyAfterLine(w.line, w.key, w.text);
        break;
    case PlannedWrite::InsertLineAfter:
        done = file.InsertLineAfter(w.line, w.text);
        break;
    case PlannedWrite::DeleteLine:
        done = file.DeleteLineAt(w.line, w.match);
        break;
    case PlannedWrite::Append:
        // A block's further keys ride on its first entry.
        if (!w.lines.isEmpty())
            file.AppendLines(w.lines, w.likeFile);
        break;
    case PlannedWrite::NewKey:
        file.WriteString(w.section, w.key, w.text);
        break;
    }
    if (!done)
        lineMoved(w.file);
}

// Appends first (they change nothing above them), then the line writes
// from the bottom up (a later entry first where two insert after one line,
// so that they stand in plan order), then the keys the profile rules place.
int rank(const PlannedWrite &w)
{
    return w.op == PlannedWrite::Append ? 0 : w.op == PlannedWrite::NewKey ? 2 : 1;
}

// The addon's files that exist already and do not carry its marker: another
// author's, or made before the marker was written.
std::optional<QString> unclaimedFile(const QStringList &files, const QString &addon)
{
    for (const QString &file : files) {
        const QString existing = resolveExistingPath(nativeGamePath(file));
        if (existing.isEmpty())
            continue;
        QByteArray bytes;
        if (!readRegularFile(existing, bytes))
            return existing;
        const DetectedEncoding encoding = detectEncoding(bytes);
        const QString text = decodeText(QByteArrayView(bytes).sliced(encoding.bomLength), encoding.encoding);
        const QString first = text.section(QLatin1Char('\n'), 0, 0).trimmed();
        if (first.compare(addonMarker(addon), Qt::CaseInsensitive) != 0)
            return existing;
    }
    return std::nullopt;
}

// Every file of the addon for these roots.
QStringList addonFilesFor(const QStringList &roots, const QString &addon)
{
    QStringList files;
    for (const QString &root : roots)
        files.append(addonFileOf(root, addon));
    return files;
}

// A name like `addon` whose files for these roots are free or its own.
QString freeAddonName(const QStringList &roots, const QString &addon)
{
    for (int n = 2; n < 1000; ++n) {
        const QString name = addon + QLatin1Char('_') + QString::number(n);
        if (!unclaimedFile(addonFilesFor(roots, name), name))
            return name;
    }
    return addon + QStringLiteral("_kvelar");
}

// In a Mod Organizer 2 instance whose profile lists a mod named `addon`:
// that mod's folder, where even a tree by the original games' rules takes
// the modder's changes (as copies of the files they change).
bool addonIsListedMod(const WriteChoice &choice)
{
    QString relative;
    const auto files = virtualFilesFor(choice.gameFolder, &relative);
    return files && isAddonName(choice.addonName) && files->writeFolder(choice.addonName) != files->writeFolder(QString());
}

// Refuses the addon for these roots: no name, a tree that reads no addon,
// a file the game gives another root, a file that is another author's.
std::optional<QString> addonRefusal(const WriteChoice &choice, const QStringList &roots)
{
    if (choice.rules != TreeRules::Dltx)
        return QCoreApplication::translate("WritePlan", "Эта папка игры читается по правилам оригинальных игр, которые не загружают файлы модов: "
                  "ничего не записано.");
    if (!isAddonName(choice.addonName))
        return QCoreApplication::translate("WritePlan", "Включено «Сохранять в свой мод», но имя своего мода не задано: введите его рядом с флажком. "
                  "Ничего не записано.\n%1")
            .arg(addonNameRule());
    for (const QString &root : roots) {
        if (const auto refused = addonFileRefused(root, choice.addonName))
            return *refused;
    }
    // The name is the addon's in every root: another author's mod_system
    // file of that name takes it for the trade files too.
    QStringList named = roots;
    if (!choice.systemRoot.isEmpty() && !roots.contains(choice.systemRoot))
        named.append(choice.systemRoot);
    if (const auto taken = unclaimedFile(addonFilesFor(named, choice.addonName), choice.addonName))
        return QCoreApplication::translate("WritePlan", "Файл «%1» уже есть, и он не помечен как файл мода «%2»: это может быть мод другого автора, "
                  "Kvelar его не меняет. Выберите другое имя, например «%3». Если это ваш мод, сделанный "
                  "раньше, добавьте первой строкой файла «%4»: тогда Kvelar будет писать в него.")
            .arg(QDir::toNativeSeparators(*taken), choice.addonName, freeAddonName(named, choice.addonName),
                 addonMarker(choice.addonName));
    return std::nullopt;
}

QString outsideRefusal(const QString &file, const QString &folder)
{
    return QCoreApplication::translate("WritePlan", "Файл «%1» лежит вне папки игры «%2», которую анализировали: Kvelar его не меняет. Ничего не записано.")
        .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(folder));
}

WritePlan confined(WritePlan plan, const WriteChoice &choice)
{
    if (plan.refused() || choice.gameFolder.isEmpty())
        return plan;
    for (const QString &file : plan.files()) {
        if (!isInsideGameFolder(file, choice.gameFolder))
            return WritePlan::refuse(outsideRefusal(file, choice.gameFolder));
    }
    return plan;
}

// The root a mod file belongs to: "mod_system_" of mod_system_x.ltx.
QString modPrefix(const QString &root)
{
    QString name = QFileInfo(root).fileName().toLower();
    if (name.endsWith(QLatin1String(".ltx")))
        name.chop(4);
    return QStringLiteral("mod_") + name + QLatin1Char('_');
}

// A name for the addon whose files load after `winnerFile` (DLTX loads mod
// files in lower-cased name order), free for the modder; empty where the
// winner is no mod file.
QString laterName(const QString &root, const QString &winnerFile, const WriteChoice &choice)
{
    const QString prefix = modPrefix(root);
    const QString winner = QFileInfo(winnerFile).fileName().toLower();
    if (choice.rules != TreeRules::Dltx || !winner.startsWith(prefix))
        return {};
    QString name = isAddonName(choice.addonName) ? choice.addonName.toLower() : QStringLiteral("my_fix");
    for (int i = 0; i < 40; ++i) {
        const QString candidate = prefix + name + QStringLiteral(".ltx");
        if (candidate > winner && !unclaimedFile({addonFileOf(root, name)}, name) && !addonFileRefused(root, name))
            break;
        name.prepend(QLatin1Char('z'));
    }
    return name;
}

} // namespace

std::optional<QString> choiceRefusal(const WriteChoice &choice)
{
    if (!choice.analysisCurrent)
        return QCoreApplication::translate("WritePlan", "Анализ не соответствует выбранной папке игры или части игры: нажмите «Анализ» на странице "
                  "«Инфо». Ничего не записано.");
    return std::nullopt;
}

WritePlan WritePlan::refuse(const QString &why)
{
    WritePlan plan;
    plan.refusal = why;
    return plan;
}

QStringList WritePlan::files() const
{
    QStringList files;
    for (const PlannedWrite &w : writes) {
        if (!std::any_of(files.cbegin(), files.cend(), [&](const QString &f) { return sameGamePath(f, w.file); }))
            files.append(w.file);
    }
    return files;
}

namespace {

// Where an archive member is copied out: its path, each folder that exists
// on disk in any letter case taken as the disk spells it.
QString copyOutTarget(const QString &member)
{
    const QString path = QDir::cleanPath(QDir::fromNativeSeparators(member));
    for (qsizetype slash = path.lastIndexOf(QLatin1Char('/')); slash > 0; slash = path.lastIndexOf(QLatin1Char('/'), slash - 1)) {
        const QString folder = resolveDiskPath(path.left(slash));
        if (!folder.isEmpty())
            return QDir::fromNativeSeparators(folder) + path.mid(slash);
    }
    return path;
}

// Where a write of `file` really goes: for a file of a mounted game the
// write folder's copy (the modder's mod, overwrite/, or the game's loose
// path), made first from what the game reads now where it is not there yet.
QString prepareWrite(const QString &file, const QString &addon, const BeforeWrite &beforeWrite, QList<CopiedOut> &copied)
{
    QString relative;
    const auto files = virtualFilesFor(nativeGamePath(file), &relative);
    if (!files) {
        if (beforeWrite)
            beforeWrite(file);
        return file;
    }
    const QString target = copyOutTarget(files->writeFolder(addon) + QLatin1Char('/') + relative);
    const QString onDisk = resolveDiskPath(target);
    if (!onDisk.isEmpty()) {
        if (beforeWrite)
            beforeWrite(onDisk);
        return onDisk;
    }
    if (beforeWrite)
        beforeWrite(target);
    if (!QDir().mkpath(QFileInfo(target).path()))
        throw EIniFileException(Texts::unableToWrite(QDir::toNativeSeparators(target)));
    const QString origin = gameFileOrigin(nativeGamePath(file));
    if (!files->findFile(relative).isEmpty()) {
        QByteArray bytes;
        if (!readRegularFile(nativeGamePath(file), bytes))
            throw EIniFileException(Texts::unableToWrite(QDir::toNativeSeparators(target)));
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(bytes) != bytes.size() || !out.flush())
            throw EIniFileException(Texts::unableToWrite(QDir::toNativeSeparators(target)));
        out.close();
        copied.append(CopiedOut{target, origin});
    }
    return target;
}

} // namespace

QList<CopiedOut> applyPlan(const WritePlan &plan, const BeforeWrite &beforeWrite)
{
    QList<CopiedOut> copied;
    if (plan.refused())
        return copied;
    for (const QString &file : plan.files()) {
        const QString target = prepareWrite(file, plan.addon, beforeWrite, copied);
        const bool created = !gameFileExists(target);
        QList<int> order;
        for (int i = 0; i < int(plan.writes.size()); ++i) {
            if (sameGamePath(plan.writes[i].file, file))
                order.append(i);
        }
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const PlannedWrite &x = plan.writes[a], &y = plan.writes[b];
            if (rank(x) != rank(y))
                return rank(x) < rank(y);
            if (rank(x) != 1)
                return a < b;
            return x.line != y.line ? x.line > y.line : a > b;
        });
        for (int i : order) {
            PlannedWrite w = plan.writes[i];
            w.file = target;
            applyOne(w);
        }
        // A copy or a new file may now win over another layer's.
        if (created || !copied.isEmpty())
            remountGameOf(target);
    }
    return copied;
}

QString copiedOutNote(const CopiedOut &copied, const QString &gameFolder)
{
    return QStringLiteral("copied %1 out of %2").arg(shownGamePath(copied.file, gameFolder), copied.origin);
}

QString copiedOutText(const QList<CopiedOut> &copied, const QString &gameFolder)
{
    QStringList parts;
    for (const CopiedOut &c : copied)
        parts << QCoreApplication::translate("WritePlan", "%1 скопирован из архива %2").arg(shownGamePath(c.file, gameFolder), c.origin);
    return parts.join(QStringLiteral("; "));
}

WritePlan planItemSave(const GameTree &system, const WriteChoice &choice, const QString &item,
                       const QString &definingFile, const ItemFields &fields)
{
    if (const auto refused = choiceRefusal(choice))
        return WritePlan::refuse(*refused);
    if (!choice.addonOn)
        return confined(planItemFields(system, definingFile, item, fields), choice);
    if (choice.rules != TreeRules::Dltx && addonIsListedMod(choice)) {
        WritePlan plan = confined(planItemFields(system, definingFile, item, fields), choice);
        plan.addon = choice.addonName;
        return plan;
    }
    const QString root = system.files().value(0);
    if (const auto refused = addonRefusal(choice, {root}))
        return WritePlan::refuse(*refused);
    WritePlan plan = confined(planItemFieldsToAddon(system, addonFileOf(root, choice.addonName), root, item, fields,
                                                    choice.addonName),
                              choice);
    plan.addon = choice.addonName;
    return plan;
}

WritePlan planOfferSave(const GameTree &trade, const WriteChoice &choice, const QString &section, const QString &item,
                        const std::optional<QString> &value)
{
    if (const auto refused = choiceRefusal(choice))
        return WritePlan::refuse(*refused);
    const QString root = trade.files().value(0);
    // The trade file itself first: a file outside the folder is refused
    // before anything is said about the addon.
    if (!choice.gameFolder.isEmpty() && !isInsideGameFolder(root, choice.gameFolder))
        return WritePlan::refuse(outsideRefusal(root, choice.gameFolder));
    if (!trade.section(section))
        return WritePlan::refuse(
            QCoreApplication::translate("Editor", "Секция [%1] не найдена в файле торговца.").arg(section));
    if (const auto refused = factorSectionRefusal(trade, section))
        return WritePlan::refuse(*refused);
    if (!value) {
        if (const auto refused = offerRemovalRefused(trade, section, item))
            return WritePlan::refuse(*refused);
    }
    if (!choice.addonOn)
        return confined(value ? planOfferWrite(trade, section, item, *value) : planOfferRemoval(trade, section, item),
                        choice);
    const TreeRules rules = trade.rules() == TreeRules::Dltx ? TreeRules::Dltx : choice.rules;
    if (rules != TreeRules::Dltx && addonIsListedMod(choice)) {
        WritePlan plan = confined(value ? planOfferWrite(trade, section, item, *value) : planOfferRemoval(trade, section, item), choice);
        plan.addon = choice.addonName;
        return plan;
    }
    WriteChoice addon = choice;
    addon.rules = rules;
    if (const auto refused = addonRefusal(addon, {root}))
        return WritePlan::refuse(*refused);
    const QString file = addonFileOf(root, choice.addonName);
    WritePlan plan = confined(planAddonKeys(file, root, section, {{item, value}}, choice.addonName), choice);
    plan.addon = choice.addonName;
    return plan;
}

QList<HiddenChange> hiddenChanges(const WritePlan &plan, const GameTree &after, const WriteChoice &choice)
{
    QList<HiddenChange> hidden;
    QSet<QString> seen;
    // A section defined twice stops the game before any value counts (the
    // check says so): which copy "wins" is no news there.
    for (const LoadNote &note : after.notes()) {
        if (note.event == LoadEvent::DuplicateSection)
            seen.insert(note.subject.toLower());
    }
    for (const PlannedWrite &w : plan.writes) {
        if (w.key.isEmpty() || seen.contains(w.section.toLower()) || seen.contains(w.section + QLatin1Char('\n') + w.key))
            continue;
        seen.insert(w.section + QLatin1Char('\n') + w.key);
        const EffectiveValue now = after.value(w.section, w.key);
        const QString file = after.files().value(now.file);
        const bool reached = w.value ? now.found && sameGamePath(file, w.file)
                                     : !now.found || now.from != w.section.toLower() || sameGamePath(file, w.file);
        if (reached)
            continue;
        hidden.append({w.section, w.key, QStringLiteral("%1:%2").arg(shownGamePath(file, choice.gameFolder)).arg(now.line),
                       laterName(after.files().value(0), file, choice)});
    }
    return hidden;
}

QList<HiddenChange> hiddenBeforeWriting(const WritePlan &plan, const GameTree &before, const WriteChoice &choice)
{
    QList<HiddenChange> hidden;
    const QString root = before.files().value(0);
    const QString prefix = modPrefix(root);
    QSet<QString> seen;
    for (const PlannedWrite &w : plan.writes) {
        const QString target = QFileInfo(w.file).fileName().toLower();
        // Only a mod file has mod files loaded after it, in name order.
        if (w.key.isEmpty() || !target.startsWith(prefix) || seen.contains(w.section + QLatin1Char('\n') + w.key))
            continue;
        seen.insert(w.section + QLatin1Char('\n') + w.key);
        QString winnerFile;
        int winnerLine = 0;
        for (const TreeBlock *block : before.overridesOf(w.section)) {
            const QString file = before.files().value(block->file);
            const QString name = QFileInfo(file).fileName().toLower();
            if (sameGamePath(file, w.file) || !name.startsWith(prefix) || !(name > target))
                continue;
            for (const TreeKeyLine &line : before.keysNamed(*block, w.key.toUtf8())) {
                if (line.name == w.key && (line.op == TreeKeyLine::Set || line.op == TreeKeyLine::Remove)) {
                    winnerFile = file;
                    winnerLine = line.line;
                }
            }
        }
        if (!winnerFile.isEmpty())
            hidden.append({w.section, w.key, QStringLiteral("%1:%2").arg(shownGamePath(winnerFile, choice.gameFolder)).arg(winnerLine),
                           laterName(root, winnerFile, choice)});
    }
    return hidden;
}

QString hiddenMessage(const QList<HiddenChange> &hidden)
{
    QStringList lines;
    for (const HiddenChange &h : hidden) {
        QString line = QCoreApplication::translate("WritePlan", "[%1] %2: игра прочтёт значение из %3, файла, загружаемого позже.").arg(h.section, h.key, h.winner);
        if (!h.proposedName.isEmpty())
            line += QLatin1Char(' ') + QCoreApplication::translate("WritePlan", "Чтобы изменение действовало, назовите свой мод так, чтобы он загружался "
                                          "позже, например «%1».")
                                           .arg(h.proposedName);
        lines.append(line);
    }
    return QCoreApplication::translate("WritePlan", "Изменение записано, но игра его не увидит:\n%1").arg(lines.join(QLatin1Char('\n')));
}

QString planSummary(const WritePlan &plan, const QString &gameFolder)
{
    // The file names first, whole, and their folders after them: a bar too
    // narrow cuts the folders, never a name.
    QStringList names, folders;
    for (const QString &file : plan.files()) {
        QStringList lines;
        bool created = false;
        for (const PlannedWrite &w : plan.writes) {
            if (!sameGamePath(w.file, file))
                continue;
            created = created || w.createsFile;
            if (w.line > 0 && w.op != PlannedWrite::InsertKeyAfter && w.op != PlannedWrite::InsertLineAfter)
                lines.append(QString::number(w.line));
        }
        lines.removeDuplicates();
        QString name = QFileInfo(file).fileName();
        if (created)
            name += QLatin1Char(' ') + QCoreApplication::translate("WritePlan", "(новый файл)");
        else if (!lines.isEmpty())
            name += QLatin1Char(':') + lines.join(QLatin1Char(','));
        names.append(name);
        const QString folder = QDir::toNativeSeparators(QFileInfo(shownGamePath(file, gameFolder)).path());
        if (folder != QLatin1String(".") && !folders.contains(folder))
            folders.append(folder);
    }
    if (folders.isEmpty()) // the game folder itself
        return QCoreApplication::translate("WritePlan", "Записано: %1").arg(names.join(QStringLiteral("; ")));
    return QCoreApplication::translate("WritePlan", "Записано: %1 — %2").arg(names.join(QStringLiteral("; ")), folders.join(QStringLiteral(", ")));
}

QString addonMarker(const QString &addon)
{
    return QStringLiteral("; Kvelar addon: ") + addon.toLower();
}

} // namespace Kvelar
