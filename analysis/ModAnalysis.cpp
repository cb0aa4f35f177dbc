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

// Whether `raw` may hold `needle`: exact for single-byte and UTF-8 files,
// always true for UTF-16, where the bytes are not searched.
bool mayContain(const QByteArray &raw, bool asciiCompatible, QByteArrayView needle)
{
    return !asciiCompatible || raw.contains(needle);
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
    const auto cached = m_read.constFind(path);
    if (cached != m_read.constEnd()) {
        bytes = *cached;
        return true;
    }
    const QString resolved = resolveExistingPath(path);
    if (resolved.isEmpty() || !QFileInfo(resolved).isFile() || !openForReading(resolved, bytes))
        return false;
    m_read.insert(path, bytes);
    return true;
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
    m_read.clear();
    m_modVerValid = false;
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
    const auto scan = [&](const QByteArray &bytes, int mode, const QString &folder) {
        LineReader reader;
        reader.openBytes(bytes);
        const bool ascii = codeUnitWidth(detectEncoding(bytes).encoding) == 1;
        while (!reader.atEnd()) {
            const QByteArray raw = reader.readRawLine();
            if (!mayContain(raw, ascii, "#include"))
                continue;
            st.CurrentLine = reader.decode(raw);
            if (CollectInclude(st.CurrentLine, Texts::Include, mode, folder, st) == IncludeResult::TableFull) {
                m_view.showError(Texts::tooManyEntries(st.IncludeCount));
                m_view.setBusyText(QString());
                return false;
            }
        }
        return true;
    };

    if (!scan(m_startBytes, 1, folderOf(m_startFile)))
        return false;
    st.LevelStart = 1;
    st.FileCount = st.IncludeCount;

    while (st.LevelStart <= st.FileCount) {
        st.IncludeCount = 0;
        for (int slot = st.LevelStart; slot <= st.FileCount; ++slot) {
            const QString path = st.FileList[size_t(slot)];
            QByteArray bytes;
            if (readFile(path, bytes)) {
                if (!scan(bytes, 0, folderOf(path)))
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
        QByteArray bytes;
        if (!readFile(path, bytes)) {
            m_view.showError(Texts::FileOpenError + path);
            return;
        }
        LineReader reader;
        reader.openBytes(bytes);
        const bool ascii = codeUnitWidth(detectEncoding(bytes).encoding) == 1;
        while (!reader.atEnd()) {
            const QByteArray raw = reader.readRawLine();
            const bool modVer = mayContain(raw, ascii, "mod_ver");
            // Every marker starts with ':'; a line without one is no header.
            const bool header = mayContain(raw, ascii, ":");
            if (!modVer && !header)
                continue;
            st.CurrentLine = reader.decode(raw);
            if (modVer && mentionsModVer(st.CurrentLine))
                st.ModVerFile = path;
            if (!header)
                continue;
            QString text = st.CurrentLine;
            for (const QString &mark : ItemParentMarks) {
                const ItemHeader found = ExtractItemName(text, mark);
                if (found == ItemHeader::None)
                    continue;
                if (st.ItemCount == WorkingState::ItemCatalogueCapacity
                    || entry == WorkingState::FoundFilesCapacity) {
                    m_view.showError(Texts::tooManyEntries(st.ItemCount));
                    m_view.setBusyText(QString());
                    return;
                }
                if (found == ItemHeader::Item) {
                    m_view.addItem(text);
                    st.ItemCatalogue[size_t(st.ItemCount)] = {path, false};
                    ++st.ItemCount;
                }
            }
        }
        m_view.setItemCount(st.ItemCount);
        readModVersion();
        m_view.setBusyText(QStringLiteral("Готово"));
    }
}

} // namespace Kvelar
