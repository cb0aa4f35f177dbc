/*
 * Finds files that sit together in one folder, either those that fit a '*' mask or the mod files
 * of a root file. Both searches split the given path at its last separator, resolve the folder on
 * disk and go through its names in lower-cased order. The names that pass are joined to the folder
 * as the caller wrote it, not as it was resolved. An unresolved folder gives an empty list.
 */
#include "analysis/TreeFiles.h"

#include "core/GamePaths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace Kvelar {
namespace {

// Gives -1 when the path has neither separator, so the callers' `+ 1` then takes the whole path as
// the file name.
qsizetype lastSeparator(const QString &path)
{
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

// The regular files of a folder (symbolic links to files included, and the
// members of a mounted archive), sorted by their lower-cased names as the
// engines sort them.
QStringList filesSorted(const QString &folder)
{
    const QStringList names = gameFilesIn(folder);
    std::vector<std::pair<QString, QString>> keyed; // lower-cased, as on disk
    keyed.reserve(size_t(names.size()));
    for (const QString &name : names)
        keyed.emplace_back(name.toLower(), name);
    // Names equal but for letter case fall back to their spelling on disk, so their order does not
    // depend on the listing.
    std::sort(keyed.begin(), keyed.end());
    QStringList sorted;
    sorted.reserve(names.size());
    for (auto &[lower, name] : keyed)
        sorted.append(std::move(name));
    return sorted;
}

// Both arguments must be case-folded already, since characters are compared exactly.
bool fitsFolded(QStringView name, QStringView mask)
{
    // Greedy match with one point to come back to: the last '*' seen.
    qsizetype n = 0, m = 0, starAt = -1, resumeAt = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == u'*') {
            starAt = m++;
            resumeAt = n;
        } else if (m < mask.size() && mask[m] == name[n]) {
            ++m;
            ++n;
        } else if (starAt >= 0) {
            // Let the last '*' take one more character and try again. With "abab" and "*ab", the
            // mask runs out at n = 2, so matching resumes at 1, then at 2, where "ab" fits to the
            // end.
            m = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    // Stars left over may stand for nothing: "a*" fits "a".
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

} // namespace

bool isIncludeMask(const QString &path)
{
    return path.indexOf(QLatin1Char('*'), lastSeparator(path) + 1) >= 0;
}

bool fitsMask(const QString &name, const QString &mask)
{
    return fitsFolded(name.toCaseFolded(), mask.toCaseFolded());
}

QStringList includeMaskMatches(const QString &maskPath, const QString &includingFile)
{
    const qsizetype slash = lastSeparator(maskPath);
    const QString folderAsWritten = slash < 0 ? QStringLiteral(".") : maskPath.left(slash);
    const QString mask = maskPath.mid(slash + 1);
    const QString folder = resolveExistingPath(nativeGamePath(folderAsWritten.isEmpty() ? QStringLiteral("/") : folderAsWritten));
    if (folder.isEmpty())
        return {};

    // The including file is skipped by its place on disk, however the
    // include spells its folder (a member of an archive by its path).
    const QString includingPath = resolveExistingPath(includingFile);
    // Stays empty when the including file lies in another folder, and then no name is skipped.
    QString skip;
    const QString including = QFileInfo(includingPath).canonicalFilePath();
    if (!including.isEmpty()) {
        if (QFileInfo(including).canonicalPath() == QFileInfo(folder).canonicalFilePath())
            skip = QFileInfo(including).fileName();
    } else if (!includingPath.isEmpty() && sameGamePath(QFileInfo(includingPath).path(), folder)) {
        skip = QFileInfo(includingPath).fileName();
    }

    const QString folded = mask.toCaseFolded();
    QStringList matches;
    for (const QString &name : filesSorted(folder)) {
        if (name != skip && fitsFolded(name.toCaseFolded(), folded))
            matches.append(joinGamePath(folderAsWritten, name));
    }
    return matches;
}

QStringList modFilesOf(const QString &rootFile)
{
    const qsizetype slash = lastSeparator(rootFile);
    const QString folderAsGiven = rootFile.left(std::max<qsizetype>(slash, 0));
    const QString folder = resolveExistingPath(nativeGamePath(folderAsGiven.isEmpty() ? QStringLiteral("/") : folderAsGiven));
    if (folder.isEmpty())
        return {};
    QString root = rootFile.mid(slash + 1).toLower();
    if (root.endsWith(QLatin1String(".ltx")))
        root.chop(4);

    const QStringList names = filesSorted(folder);
    const QString modPrefix = QStringLiteral("mod_") + root + QLatin1Char('_');
    // Sibling roots: "<root>_<x>.ltx" claims "mod_<root>_<x>_*.ltx".
    QStringList claimed;
    for (const QString &name : names) {
        const QString lower = name.toLower();
        // The 5 counts '_' and ".ltx", so at least one character must stand between them: for
        // "system", "system_.ltx" claims nothing.
        if (lower.size() > root.size() + 5 && lower.startsWith(root + QLatin1Char('_')) && lower.endsWith(QLatin1String(".ltx")))
            claimed.append(QStringLiteral("mod_") + lower.chopped(4) + QLatin1Char('_'));
    }
    QStringList mods;
    for (const QString &name : names) {
        const QString lower = name.toLower();
        if (!lower.startsWith(modPrefix) || !lower.endsWith(QLatin1String(".ltx")))
            continue;
        // With "system_a.ltx" present, "mod_system_a_b.ltx" is left out for root "system", but
        // "mod_system_a.ltx" stays because it lacks the closing '_'.
        if (std::any_of(claimed.cbegin(), claimed.cend(), [&](const QString &p) { return lower.startsWith(p); }))
            continue;
        mods.append(joinGamePath(folderAsGiven, name));
    }
    return mods;
}

} // namespace Kvelar
