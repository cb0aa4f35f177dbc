#include "analysis/ModAnalysis.h"
#include "core/Threads.h"
#include "gamefs/GameFileSystem.h"

#include "core/Editions.h"
#include "core/FixedTexts.h"
#include "core/GamePaths.h"
#include "analysis/LineRules.h"
#include "analysis/TreeFiles.h"
#include "core/TIniFile.h"
#include "core/WorkingState.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <atomic>

namespace Kvelar {
namespace {

// The path up to its last separator, without it; a root keeps its own
// ("/", "C:\\").
QString folderOf(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    if (slash <= 0)
        return QStringLiteral("/");
    if (slash == 2 && path[1] == QLatin1Char(':'))
        return path.left(3);
    return path.left(slash);
}

// The item names of a file's header lines, in line and marker order.
QStringList itemNames(const QStringList &headerLines)
{
    QStringList names;
    for (const QString &line : headerLines) {
        if (isOverrideHeader(line))
            continue; // it changes a section defined elsewhere
        QString text = line;
        // Until a marker matches, the text is the line: a marker that is
        // not in it is skipped without a search.
        const quint32 present = marksIn(line);
        bool cut = false;
        for (size_t i = 0; i < ItemParentMarks.size(); ++i) {
            if (!cut && !(present & (1u << i)))
                continue;
            const ItemHeader found = ExtractItemName(text, ItemParentMarks[i]);
            if (found == ItemHeader::Item)
                names.append(text);
            // Once cut to a name without ':', no further marker can match.
            if (found != ItemHeader::None && !text.contains(QLatin1Char(':')))
                break;
            cut |= found != ItemHeader::None;
        }
    }
    return names;
}

} // namespace

ModAnalysis::ModAnalysis(WorkingState &state, AnalysisView &view)
    : m_state(state)
    , m_view(view)
{
}

QString ModAnalysis::ConfigFolder(int edition)
{
    return editionAt(edition).configFolder;
}

bool ModAnalysis::readFile(const QString &path, QByteArray &bytes, QString &identity, bool triedAsWritten)
{
    // The path as written first: most are spelled as on disk, and a failed
    // open costs less than looking the path up. A folder does not open.
    if (!triedAsWritten && openForReading(path, bytes, identity))
        return true;
    const QString resolved = resolveExistingPath(path);
    return !resolved.isEmpty() && resolved != path && openForReading(resolved, bytes, identity);
}

bool ModAnalysis::openForReading(const QString &resolvedPath, QByteArray &bytes, QString &identity)
{
    return readRegularFile(resolvedPath, bytes, &identity);
}

bool ModAnalysis::open(int edition)
{
    m_state.IncludeCount = 0;
    m_state.MissingCount = 0;
    m_state.ModVerFile.clear();
    m_state.FoundFiles.assign(1, QString());
    m_modVerValid = false;
    m_digests.clear();
    m_identities.clear();
    m_walked.clear();
    // An installed game reads through its archives, as the engine reads it.
    mountGameFolder(m_state.GamePath, m_state.Mo2Profile);
    m_startFile = nativeGamePath(m_state.GamePath + ConfigFolder(edition) + Texts::SystemLtx);
    if (!readFile(m_startFile, m_startBytes, m_startIdentity)) {
        m_view.showError(Texts::FileOpenError() + QDir::toNativeSeparators(m_startFile));
        return false;
    }
    m_view.setBusyText(Texts::Waiting());
    return true;
}

void ModAnalysis::collectIncludes(const ConfigScan &found, int mode, const QString &path)
{
    WorkingState &st = m_state;
    const QString folder = folderOf(path);
    for (const QString &line : found.includeLines) {
        st.CurrentLine = line;
        if (CollectInclude(st.CurrentLine, Texts::Include, mode, folder, st) != IncludeResult::Stored)
            continue;
        // A mask names every file of its folder that fits it, each in a slot
        // of its own; one that fits nothing stays and is reported missing.
        size_t slot = size_t(mode == 1 ? st.IncludeCount : st.FileCount + st.IncludeCount);
        if (!isIncludeMask(st.FileList[slot]))
            continue;
        const QStringList matches = includeMaskMatches(st.FileList[slot], path);
        for (qsizetype i = 0; i < matches.size(); ++i) {
            if (i > 0) {
                ++st.IncludeCount;
                ++slot;
                if (st.FileList.size() <= slot)
                    st.FileList.resize(slot + 1);
            }
            st.FileList[slot] = matches[i];
        }
    }
}

void ModAnalysis::walk()
{
    WorkingState &st = m_state;
    // One reading of each file serves both passes: the walk collects its
    // includes and keeps the lines that the catalogue pass will look at.
    // A file's includes are walked once: named again, the file is listed
    // again but brings nothing new, which ends include cycles.
    m_walked.insert(m_startIdentity);
    collectIncludes(scanConfigFile(m_startBytes), 1, m_startFile);
    m_startBytes.clear();
    st.LevelStart = 1;
    st.FileCount = st.IncludeCount;

    bool modFilesAdded = false;
    for (;;) {
        while (st.LevelStart <= st.FileCount) {
            st.IncludeCount = 0;
            std::vector<LevelFile> level = readLevel(st.LevelStart, st.FileCount);
            for (int slot = st.LevelStart; slot <= st.FileCount; ++slot) {
                const QString path = st.FileList[size_t(slot)];
                LevelFile &file = level[size_t(slot - st.LevelStart)];
                if (file.known)
                    continue; // read and walked before: its digest is kept
                QByteArray bytes;
                if (!file.read && readFile(path, bytes, file.identity, true)) {
                    file.scan = scanConfigFile(bytes);
                    file.items = itemNames(file.scan.headerLines);
                    file.read = true;
                }
                if (file.read) {
                    if (!m_walked.contains(file.identity)) {
                        m_walked.insert(file.identity);
                        collectIncludes(file.scan, 0, path);
                    }
                    m_identities.insert(path, file.identity);
                    if (!m_digests.contains(path))
                        m_digests.insert(path, {std::move(file.items), file.scan.mentionsModVer});
                } else if (!gameFileExists(path)) {
                    m_view.addMissingFile(path);
                    st.FileList[size_t(slot)] = QStringLiteral("$");
                    ++st.MissingCount;
                }
                // A file that exists but cannot be read stays listed; the
                // catalogue pass reports it.
            }
            st.LevelStart = st.FileCount + 1;
            st.FileCount += st.IncludeCount;
            m_view.setFileCounts(st.FileCount, st.MissingCount);
        }
        // The DLTX mod files beside system.ltx come after the root's tree,
        // as one more level, and their includes after them.
        if (modFilesAdded)
            break;
        modFilesAdded = true;
        const QStringList mods = modFilesOf(m_startFile);
        if (mods.isEmpty())
            break;
        st.FileList.resize(size_t(st.FileCount + 1));
        for (const QString &mod : mods)
            st.FileList.push_back(mod);
        st.LevelStart = st.FileCount + 1;
        st.FileCount += int(mods.size());
        m_view.setFileCounts(st.FileCount, st.MissingCount);
    }

    st.MissingCount = 0;
    st.FoundFiles.assign(1, QString());
    for (int slot = 1; slot <= st.FileCount; ++slot) {
        if (st.FileList[size_t(slot)] != QLatin1String("$")) {
            st.FoundFiles.push_back(st.FileList[size_t(slot)]);
            ++st.MissingCount;
        }
    }
}

std::vector<ModAnalysis::LevelFile> ModAnalysis::readLevel(int first, int last)
{
    std::vector<LevelFile> files(size_t(last - first + 1));
    for (size_t i = 0; i < files.size(); ++i)
        files[i].known = m_identities.contains(m_state.FileList[size_t(first) + i]);
    std::atomic<size_t> next = 0;
    // Only the path as written: looking a path up without regard to case
    // uses the folder listings, which belong to this thread; such files
    // are read in slot order afterwards.
    const auto work = [&] {
        for (size_t i = next++; i < files.size(); i = next++) {
            if (files[i].known)
                continue;
            const QString &path = m_state.FileList[size_t(first) + i];
            QByteArray bytes;
            if (openForReading(path, bytes, files[i].identity)) {
                files[i].scan = scanConfigFile(bytes);
                files[i].items = itemNames(files[i].scan.headerLines);
                files[i].read = true;
            }
        }
    };
    runOnHelpers(qsizetype(files.size()), 4, work);
    return files;
}

void ModAnalysis::run(int edition)
{
    if (open(edition)) {
        walk();
        buildCatalogue();
    }
}

void ModAnalysis::readModVersion()
{
    // The version file's values cannot change during the pass: read them
    // again only when another file becomes the version file.
    if (!m_modVerValid || m_modVerRead != m_state.ModVerFile) {
        const TIniFile modVerIni(m_state.ModVerFile);
        m_state.ModTitle = modVerIni.ReadString(Texts::ModVer, QStringLiteral("title"), QString());
        m_state.ModBuild = modVerIni.ReadString(Texts::ModVer, QStringLiteral("build"), QString());
        m_state.ModFix = modVerIni.ReadString(Texts::ModVer, QStringLiteral("fix"), QString());
        m_modVerRead = m_state.ModVerFile;
        m_modVerValid = true;
    }
    m_view.setModVersion(m_state.ModTitle + m_state.ModBuild + m_state.ModFix);
}

void ModAnalysis::buildCatalogue()
{
    WorkingState &st = m_state;
    m_view.clearCatalogue();
    st.ItemCount = 0;
    st.ItemCatalogue.clear();
    for (int entry = 1; entry <= st.MissingCount; ++entry) {
        const QString path = st.FoundFiles[size_t(entry)];
        m_view.addProcessedFile(withGameOrigin(path, path)); // an archive's member names its archive
        auto kept = m_digests.constFind(path);
        if (kept == m_digests.constEnd()) {
            // Not read by the walk (it could not be opened then): read it now.
            QByteArray bytes;
            QString identity;
            if (!readFile(path, bytes, identity)) {
                m_view.showError(Texts::FileOpenError() + path);
                return;
            }
            const ConfigScan scan = scanConfigFile(bytes);
            kept = m_digests.insert(path, {itemNames(scan.headerLines), scan.mentionsModVer});
        }
        if (kept->mentionsModVer)
            st.ModVerFile = path;
        for (const QString &name : kept->items) {
            m_view.addItem(name);
            st.ItemCatalogue.push_back({path, false});
            ++st.ItemCount;
        }
        m_view.setItemCount(st.ItemCount);
        readModVersion();
        m_view.setBusyText(Texts::Ready());
    }
}

} // namespace Kvelar
