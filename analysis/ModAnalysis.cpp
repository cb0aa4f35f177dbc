#include "ModAnalysis.h"

#include "FixedTexts.h"
#include "GamePaths.h"
#include "LineReader.h"
#include "LineRules.h"
#include "TIniFile.h"
#include "WorkingState.h"

#include <QFile>
#include <QFileInfo>

namespace Kvelar {
namespace {

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// Every parent marker starts with ':': a line without one is no header.
bool isCatalogueLine(const QString &line)
{
    return line.contains(QLatin1Char(':')) || mentionsModVer(line);
}

} // namespace

ModAnalysis::ModAnalysis(WorkingState &state, AnalysisView &view)
    : m_state(state)
    , m_view(view)
{
}

QString ModAnalysis::ConfigFolder(int edition)
{
    return Texts::GameData + Texts::Config + (edition == 0 ? QString() : QStringLiteral("s"))
           + QLatin1Char('\\');
}

bool ModAnalysis::readFile(const QString &path, QByteArray &bytes)
{
    const QString resolved = resolveExistingPath(path);
    return !resolved.isEmpty() && QFileInfo(resolved).isFile() && openForReading(resolved, bytes);
}

bool ModAnalysis::openForReading(const QString &resolvedPath, QByteArray &bytes)
{
    QFile file(resolvedPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return true;
}

bool ModAnalysis::open(int edition)
{
    m_state.IncludeCount = 0;
    m_state.MissingCount = 0;
    m_state.ModVerFile.clear();
    for (QString &slot : m_state.FoundFiles)
        slot.clear();
    m_modVerValid = false;
    m_catalogueLines.clear();
    m_startFile = nativeGamePath(m_state.GamePath + ConfigFolder(edition) + Texts::SystemLtx);
    if (!readFile(m_startFile, m_startBytes)) {
        m_view.showError(Texts::FileOpenError + Texts::SystemLtx);
        return false;
    }
    return true;
}

bool ModAnalysis::walk()
{
    WorkingState &st = m_state;
    // One reading of each file serves both passes: the walk collects its
    // includes and keeps the lines that the catalogue pass will look at.
    const auto scan = [&](const QByteArray &bytes, int mode, const QString &path) {
        bool full = false;
        const QString folder = folderOf(path);
        QStringList *kept = nullptr;
        if (mode == 0 && !m_catalogueLines.contains(path))
            kept = &m_catalogueLines[path];
        LineReader::forEachLineWith(bytes, {"#include", ":", "mod_ver"}, [&](const QString &line) {
            st.CurrentLine = line;
            if (kept && isCatalogueLine(line))
                kept->append(line);
            full = CollectInclude(st.CurrentLine, Texts::Include, mode, folder, st) == IncludeResult::TableFull;
            return !full;
        });
        if (full) {
            m_view.showError(Texts::tooManyEntries(st.IncludeCount));
            m_view.setBusyText(QString());
        }
        return !full;
    };

    if (!scan(m_startBytes, 1, m_startFile))
        return false;
    st.LevelStart = 1;
    st.FileCount = st.IncludeCount;

    while (st.LevelStart <= st.FileCount) {
        st.IncludeCount = 0;
        for (int slot = st.LevelStart; slot <= st.FileCount; ++slot) {
            const QString path = st.FileList[size_t(slot)];
            QByteArray bytes;
            if (readFile(path, bytes)) {
                if (!scan(bytes, 0, path))
                    return false;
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

    st.MissingCount = 0;
    for (int slot = 1; slot <= st.FileCount; ++slot) {
        if (st.FileList[size_t(slot)] != QLatin1String("$"))
            st.FoundFiles[size_t(++st.MissingCount)] = st.FileList[size_t(slot)];
    }
    return true;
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
    for (int entry = 1; entry <= st.MissingCount; ++entry) {
        const QString path = st.FoundFiles[size_t(entry)];
        m_view.addProcessedFile(path);
        auto kept = m_catalogueLines.constFind(path);
        if (kept == m_catalogueLines.constEnd()) {
            // Not read by the walk (it could not be opened then): read it now.
            QByteArray bytes;
            if (!readFile(path, bytes)) {
                m_view.showError(Texts::FileOpenError + path);
                return;
            }
            QStringList lines;
            LineReader::forEachLineWith(bytes, {":", "mod_ver"}, [&](const QString &line) {
                lines.append(line);
                return true;
            });
            kept = m_catalogueLines.insert(path, lines);
        }
        bool full = false;
        for (const QString &line : *kept) {
            st.CurrentLine = line;
            if (mentionsModVer(line))
                st.ModVerFile = path;
            QString text = line;
            for (const QString &mark : ItemParentMarks) {
                const ItemHeader found = ExtractItemName(text, mark);
                if (found == ItemHeader::None)
                    continue;
                if (st.ItemCount == WorkingState::ItemCatalogueCapacity
                    || entry == WorkingState::FoundFilesCapacity) {
                    full = true;
                    break;
                }
                if (found == ItemHeader::Item) {
                    m_view.addItem(text);
                    st.ItemCatalogue[size_t(st.ItemCount)] = {path, false};
                    ++st.ItemCount;
                }
            }
            if (full)
                break;
        }
        if (full) {
            m_view.showError(Texts::tooManyEntries(st.ItemCount));
            m_view.setBusyText(QString());
            return;
        }
        m_view.setItemCount(st.ItemCount);
        readModVersion();
        m_view.setBusyText(QStringLiteral("Готово"));
    }
}

} // namespace Kvelar
