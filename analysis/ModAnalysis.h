#pragma once

#include "analysis/ConfigScan.h"
#include "core/GamePaths.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <vector>

namespace Kvelar {

struct WorkingState;

// Where the analysis shows what it finds: the window's lists and labels, or
// a report (AnalysisReport) for the command line, the tests and the
// benchmark.
class AnalysisView
{
public:
    virtual ~AnalysisView() = default;
    virtual void addMissingFile(const QString &path) = 0;        // "Отсутствующие файлы"
    virtual void setFileCounts(int processed, int missing) = 0;  // after each level
    virtual void clearCatalogue() = 0;
    virtual void addProcessedFile(const QString &path) = 0;      // "Обработанные файлы"
    virtual void addItem(const QString &name) = 0;               // "В наличии"
    virtual void setItemCount(int count) = 0;
    virtual void setModVersion(const QString &text) = 0;         // the status bar
    virtual void setBusyText(const QString &text) = 0;           // Texts::Waiting() / Texts::Ready()
    virtual void showError(const QString &text) = 0;
};

// The analysis of a mod's configuration tree, in two passes over the
// working state: the include walk from system.ltx, level by level, and the
// item catalogue with the mod's version. Each file is read once: the walk
// keeps what the catalogue pass needs of it.
class ModAnalysis
{
public:
    ModAnalysis(WorkingState &state, AnalysisView &view);
    virtual ~ModAnalysis() = default;

    // "\gamedata\config\" for the first edition, "\gamedata\configs\" for the others.
    static QString ConfigFolder(int edition);

    // Resets the walk's counters and opens the start file of the edition
    // below state.GamePath. False, with the error shown, when it cannot.
    bool open(int edition);
    // The include walk (wildcard includes and the DLTX mod files beside
    // system.ltx included) and the compaction into FoundFiles.
    void walk();
    // The catalogue pass. Stops, with the error shown, at a file it cannot
    // open.
    void buildCatalogue();
    // The start file open() read.
    QString startFile() const { return m_startFile; }
    // All three, without the window's pause: for the command line, the
    // tests and the benchmark.
    void run(int edition);

protected:
    // Reads a file's bytes from disk; false when it cannot be opened. Called
    // from several threads at once.
    // `identity` names the file's place on disk (see readRegularFile).
    virtual bool openForReading(const QString &resolvedPath, QByteArray &bytes, QString &identity);

private:
    struct LevelFile
    {
        bool known = false; // read and walked earlier in this analysis
        bool read = false;
        ConfigScan scan;
        QStringList items; // its catalogue rows, found beside the reading
        QString identity;  // the file's place on disk
    };
    void collectIncludes(const ConfigScan &found, int mode, const QString &path);
    // Reads and scans the files of slots first..last of FileList side by
    // side, on all cores; the walk then uses them in slot order, so what it
    // finds is what reading them one by one would find.
    std::vector<LevelFile> readLevel(int first, int last);
    // Reads the file of a game path (any letter case); `triedAsWritten`: the
    // path as written failed to open already.
    bool readFile(const QString &path, QByteArray &bytes, QString &identity, bool triedAsWritten = false);
    void readModVersion();

    // Folders are listed once per analysis for the case-insensitive lookups.
    FolderListingCache m_folderListings;
    WorkingState &m_state;
    AnalysisView &m_view;
    QString m_startFile;
    QByteArray m_startBytes;
    QString m_startIdentity;
    // Per file read by the walk, what the catalogue pass needs of it: its
    // item names, and whether it mentions mod_ver. Never whole files:
    // memory grows with the items, not the tree.
    struct Digest
    {
        QStringList items;
        bool mentionsModVer = false;
    };
    QHash<QString, Digest> m_digests;
    QHash<QString, QString> m_identities; // path as named -> place on disk
    QSet<QString> m_walked;               // places whose includes were walked
    QString m_modVerRead; // the file the shown version was read from
    bool m_modVerValid = false;
};

} // namespace Kvelar
