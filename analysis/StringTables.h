#pragma once

#include "core/Language.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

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
        QString text;
        int file = -1; // in files()
        int line = 0;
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

    // "rus", "eng"; empty when the tree has neither.
    QString folder() const { return m_folder; }
    const QStringList &files() const { return m_files; }
    const QList<Problem> &problems() const { return m_problems; }
    int size() const { return int(m_texts.size()); }
    const Text *find(const QString &id) const;
    // The text of an id as the game shows it: the id itself where it has none.
    QString text(const QString &id) const;
    // An item's name as lists and the inventory show it (its inv_name, an
    // id looked up as the ini keeps it, quotes and all); empty where the
    // item has no inv_name.
    QString nameOf(const GameTree &system, const QString &item) const;

    // Adds the ids of one file's bytes (for tests); false, with a problem,
    // where the engine's parser would stop.
    bool addFile(const QString &path, const QByteArray &bytes);

private:
    QString m_folder;
    QStringList m_files;
    QHash<QString, Text> m_texts;
    QList<Problem> m_problems;
};

} // namespace Kvelar
