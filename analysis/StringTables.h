#pragma once

#include "core/Language.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <list>
#include <future>

namespace Kvelar {

class GameTree;

// The game's string tables as its engine builds them: what an item is
// called. The first game reads the files `[string_table] files` names, in
// that order; the later editions and Anomaly every text\<lang>\*.xml, in
// the byte order of their lower-cased paths; the last text of an id wins.
// A file the engine's parser would stop on is left out and named.
class StringTables
{
public:
    struct Text
    {
        int file = -1; // in files()
        int line = 0;
        qsizetype at = -1; // where its <text>'s content starts in the file; -1: an empty text
        // A text that reads as it stands (one run of characters, single
        // spaces, no entity): its length from `at`, which is where it
        // starts; -1: read from the markup when asked.
        int plainSize = -1;
    };
    struct Problem
    {
        QString file;
        int line = 0;
        QString message;
    };

    // The tables of the tree rooted at `system` (the configuration folder is
    // its root's folder) for `language`: that language's folder where the
    // tree has it, else the other one. `edition` 0 reads the listed files.
    static StringTables load(const GameTree &system, int edition, Language language);
    // The same tables of the tree rooted at `root`, read on threads of their
    // own while the caller reads the tree: the later editions' need only its
    // folder. For the first game, whose [string_table] names the files, no
    // future (valid() false): load() them with the tree.
    static std::shared_future<StringTables> loadLater(const QString &root, int edition, Language language);

    // "rus", "eng"; empty when the tree has neither.
    QString folder() const { return m_folder; }
    const QStringList &files() const { return m_files; }
    const QList<Problem> &problems() const { return m_problems; }
    int size() const { return int(m_entries.size()); }
    const Text *find(const QString &id) const;
    // The text of an id as the game shows it: the id itself where it has none.
    // Decoded when asked: a tree's tables hold tens of thousands of texts,
    // of which a modder's lists show a few thousand.
    QString text(const QString &id) const;
    // An item's name as lists and the inventory show it (its inv_name, an
    // id looked up as the ini keeps it, quotes and all); empty where the
    // item has no inv_name.
    QString nameOf(const GameTree &system, const QString &item) const;
    // text() and nameOf() of a whole list at once, on a few threads: a
    // catalogue's worth of names is a few thousand lookups into tables of
    // megabytes, each waiting on memory.
    QStringList texts(const QStringList &ids) const;
    QStringList namesOf(const GameTree &system, const QStringList &items) const;

    // Adds the ids of one file's bytes (for tests); false, with a problem,
    // where the engine's parser would stop.
    bool addFile(const QString &path, const QByteArray &bytes);

private:
    static StringTables loadFrom(const QString &root, int edition, Language language, const std::function<QString()> &listedFiles);
    void keep(const QString &path, struct ScannedStringFile &file);
    const Text *findBytes(QByteArrayView id) const;


    QString m_folder;
    QStringList m_files;
    QList<QByteArray> m_bytes; // each file's, where its texts are read from
    // Each id once, with its text (the last of an id wins), in an open
    // table whose slots hold the ids' hashes: made and searched without
    // reading an id's bytes but for the one it finds.
    struct Entry
    {
        QByteArrayView id; // a view of m_bytes or m_decodedIds
        Text text;
    };
    struct Slot
    {
        quint64 hash = 0;
        quint32 entry = 0; // in m_entries, plus one; 0: free
    };
    void insert(quint64 hash, QByteArrayView id, const Text &text);
    std::vector<Entry> m_entries;
    std::vector<Slot> m_slots;
    std::list<QByteArray> m_decodedIds;
    QList<Problem> m_problems;
};

} // namespace Kvelar
