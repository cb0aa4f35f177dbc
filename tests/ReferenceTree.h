#pragma once

// A second reading of a configuration tree, written straight from the
// engines' load rules with clarity before speed, and a generator of random
// trees that the game loads (includes, masks, parents in other files and
// later, DLTX mod files and operations, quotes, comments, line ends, byte
// order marks). The game-tree model must agree with it on every key of
// every section.

#include "tests/TestFiles.h"

#include <QDir>
#include <QHash>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <utility>
#include <optional>

namespace Reference {

// A key's final value and the line that gives it.
struct Value
{
    QString value;
    QString from; // section
    QString file; // path relative to the tree's folder, '/' separated
    int line = 0;
    bool operator==(const Value &) const = default;
};

struct Tree
{
    // Every section the game has once the tree is read, with every key.
    QMap<QString, QMap<QString, Value>> sections;
};

class Reader
{
public:
    Reader(const QString &folder, bool dltx, bool spanLines)
        : m_folder(folder)
        , m_dltx(dltx)
        , m_spanLines(spanLines)
    {
    }

    Tree read(const QString &rootName)
    {
        readFile(rootName);
        if (m_dltx) {
            // mod_system_*.ltx beside the root, by lower-cased name.
            QStringList mods = QDir(m_folder).entryList({"mod_system_*.ltx"}, QDir::Files);
            std::sort(mods.begin(), mods.end(), [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
            for (const QString &mod : mods)
                readFile(mod);
        }
        return resolve();
    }

private:
    enum Kind { Define, Override, Create, Delete };
    enum Op { Set, Remove, Append, Cut };
    struct Line
    {
        QString name, value;
        Op op = Set;
        QString file;
        int line = 0;
    };
    struct Block
    {
        QString name;
        Kind kind = Define;
        QStringList parents, removedParents;
        QList<Line> keys;
    };

    static bool blank(QChar c) { return c.unicode() <= 0x20; }
    static QString trimmed(const QString &s)
    {
        qsizetype b = 0, e = s.size();
        while (b < e && blank(s[b]))
            ++b;
        while (e > b && blank(s[e - 1]))
            --e;
        return s.mid(b, e - b);
    }
    // Whitespace outside double quotes goes.
    static QString stored(const QString &s)
    {
        QString out;
        bool quoted = false;
        for (QChar c : s) {
            if (c == '"')
                quoted = !quoted;
            else if (!quoted && blank(c))
                continue;
            out += c;
        }
        return out;
    }
    // The engines' comment rule: the first ';', or the first '/' when a
    // second follows and it comes first, unless the line's first pair of
    // quotes encloses it.
    static QString cutComment(const QString &s)
    {
        qsizetype cut = s.indexOf(';');
        const qsizetype slash = s.indexOf('/');
        if (slash >= 0 && slash + 1 < s.size() && s[slash + 1] == '/' && (cut < 0 || slash < cut))
            cut = slash;
        if (cut < 0)
            return s;
        const qsizetype q1 = s.indexOf('"');
        if (q1 >= 0 && q1 < cut) {
            const qsizetype q2 = s.indexOf('"', q1 + 1);
            if (q2 > cut)
                return s;
        }
        return s.left(cut);
    }

    void readFile(const QString &relative)
    {
        QByteArray bytes = readBytes(m_folder + "/" + relative);
        if (bytes.startsWith("\xEF\xBB\xBF") && m_dltx)
            bytes.remove(0, 3); // DLTX skips the mark; the released engines read it as text
        // Lines end at CR, LF or CRLF.
        QStringList lines;
        QString text = QString::fromLatin1(bytes); // the generator writes ASCII and marks
        QString current;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' || text[i] == '\n') {
                lines << current;
                current.clear();
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
            } else {
                current += text[i];
            }
        }
        if (!current.isEmpty())
            lines << current;
        const QString folder = relative.contains('/') ? relative.section('/', 0, -2) + "/" : QString();
        int open = -1; // m_blocks index of the open block in this file
        for (int n = 0; n < lines.size(); ++n) {
            const QString line = trimmed(cutComment(trimmed(lines[n])));
            if (line.isEmpty())
                continue;
            if (line.startsWith('#')) {
                if (!line.contains("#include"))
                    continue;
                const QString name = line.section('"', 1, 1).replace('\\', '/');
                const QString path = folder + name;
                if (!name.contains('*')) {
                    readFile(path);
                } else if (m_dltx) {
                    const QString dir = path.contains('/') ? path.section('/', 0, -2) : QString();
                    QStringList found = QDir(m_folder + "/" + dir).entryList({path.section('/', -1)}, QDir::Files);
                    std::sort(found.begin(), found.end(), [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
                    for (const QString &f : found)
                        readFile(dir.isEmpty() ? f : dir + "/" + f);
                }
                continue;
            }
            Kind kind = Define;
            QString header = line;
            if (m_dltx && line.startsWith("!![")) {
                kind = Delete, header = line.mid(2);
            } else if (m_dltx && line.startsWith("![")) {
                kind = Override, header = line.mid(1);
            } else if (m_dltx && line.startsWith("@[")) {
                kind = Create, header = line.mid(1);
            }
            if (header.startsWith('[')) {
                Block block;
                block.kind = kind;
                const qsizetype close = header.indexOf(']');
                block.name = header.mid(1, close - 1).toLower();
                if (header.mid(close + 1).startsWith(':')) {
                    for (QString p : header.mid(close + 2).split(',')) {
                        p = trimmed(p).toLower();
                        if (p.isEmpty())
                            continue;
                        if (kind != Define && p.startsWith('!'))
                            block.removedParents << p.mid(1);
                        else
                            block.parents << p;
                    }
                }
                open = int(m_blocks.size());
                m_blocks << block;
                continue;
            }
            if (open < 0)
                continue; // a key before any section of this file
            Line key;
            key.file = relative;
            key.line = n + 1;
            const qsizetype eq = line.indexOf('=');
            key.name = trimmed(eq < 0 ? line : line.left(eq));
            QString value = eq < 0 ? QString() : trimmed(line.mid(eq + 1));
            // A quote left open reads on to the line that closes it.
            if (m_spanLines && value.count('"') % 2 == 1) {
                while (value.count('"') % 2 == 1 && n + 1 < lines.size())
                    value += "\r\n" + lines[++n];
            }
            key.value = stored(value);
            if (m_blocks[open].kind != Define) {
                const QChar first = key.name.isEmpty() ? QChar() : key.name[0];
                key.op = first == '!' ? Remove : first == '>' ? Append : first == '<' ? Cut : Set;
                if (key.op != Set)
                    key.name.remove(0, 1);
            }
            m_blocks[open].keys << key;
        }
    }

    // One section as the engine evaluates it: the definition, its
    // overrides in load order, its parents as they change them.
    struct Section
    {
        int base = -1;
        QList<int> overrides;
        bool deleted = false;
    };

    Tree resolve()
    {
        for (int i = 0; i < m_blocks.size(); ++i) {
            Section &s = m_table[m_blocks[i].name];
            const Kind kind = m_blocks[i].kind;
            if (kind == Define || (kind == Create && s.base < 0))
                s.base = i;
            else if (kind == Delete)
                s.deleted = true;
            else
                s.overrides << i;
        }
        Tree tree;
        for (auto it = m_table.cbegin(); it != m_table.cend(); ++it) {
            if (it->base < 0 || it->deleted)
                continue;
            QMap<QString, Value> &keys = tree.sections[it.key()];
            for (const QString &key : keyNames(it.key(), {})) {
                const std::optional<Value> v = finalValue(it.key(), key, {});
                if (v)
                    keys.insert(key, *v);
            }
        }
        return tree;
    }

    QStringList parentsOf(const QString &name) const
    {
        const Section &s = m_table[name];
        QStringList parents = m_blocks[s.base].parents;
        for (int o : s.overrides) {
            for (const QString &p : m_blocks[o].parents)
                if (!parents.contains(p))
                    parents << p;
            for (const QString &p : m_blocks[o].removedParents)
                parents.removeAll(p);
        }
        return parents;
    }

    QList<int> chain(const QString &name) const
    {
        const Section &s = m_table[name];
        return QList<int>{s.base} + s.overrides;
    }

    QStringList keyNames(const QString &name, QStringList path) const
    {
        QStringList names;
        if (path.contains(name) || !m_table.contains(name))
            return names;
        path << name;
        for (const QString &p : parentsOf(name))
            names << keyNames(p, path);
        for (int b : chain(name))
            for (const Line &l : m_blocks[b].keys)
                names << l.name;
        names.removeDuplicates();
        return names;
    }

    // Own value (the last set or removal in load order), else the parents'
    // final values, the last parent first; then the list operations.
    std::optional<Value> finalValue(const QString &name, const QString &key, QStringList path) const
    {
        if (path.contains(name) || !m_table.contains(name) || m_table[name].base < 0)
            return std::nullopt;
        path << name;
        std::optional<Value> value;
        QList<const Line *> listOps;
        for (int b : chain(name)) {
            for (const Line &l : m_blocks[b].keys) {
                if (l.name != key)
                    continue;
                if (l.op == Set)
                    value = Value{l.value, name, l.file, l.line};
                else if (l.op == Remove)
                    value.reset();
                else
                    listOps << &l;
            }
        }
        if (!value) {
            const QStringList parents = parentsOf(name);
            for (auto p = parents.crbegin(); p != parents.crend() && !value; ++p)
                value = finalValue(*p, key, path);
        }
        if (!value || value->value.isEmpty() || listOps.isEmpty())
            return value;
        QStringList items = value->value.split(',');
        for (const Line *l : listOps) {
            for (const QString &item : l->value.split(',', Qt::SkipEmptyParts)) {
                if (l->op == Append)
                    items << item;
                else
                    items.removeAll(item);
            }
            value = Value{QString(), name, l->file, l->line};
        }
        value->value = items.join(',');
        return value;
    }

    QString m_folder;
    bool m_dltx, m_spanLines;
    QList<Block> m_blocks;
    QHash<QString, Section> m_table;
};

// Writes a random tree the game loads into `folder`; returns the root's name.
class Generator
{
public:
    Generator(quint32 seed, const QString &folder, bool dltx)
        : m_random(seed)
        , m_folder(folder)
        , m_dltx(dltx)
    {
    }

    QString write()
    {
        file("system.ltx", 0);
        if (m_dltx) {
            for (int i = 0, n = pick(4); i < n; ++i)
                modFile(QString("mod_system_%1%2.ltx").arg(pick(2) ? "A" : "a").arg(i));
        }
        return "system.ltx";
    }

private:
    int pick(int n) { return int(m_random.bounded(n)); }
    bool chance(int percent) { return pick(100) < percent; }

    QString eol()
    {
        const int r = pick(10);
        return r < 6 ? "\r\n" : r < 9 ? "\n" : "\r";
    }
    QString comment()
    {
        static const QStringList comments{" ; note", " ;; a: b, c = d", " // old value", "\t; [not] a header", ""};
        return comments[pick(comments.size())];
    }
    QString keyName()
    {
        static const QStringList keys{"cost", "slot", "inv_name", "ammo_class", "description", "Cost", "k1", "k2", "k3"};
        return keys[pick(keys.size())];
    }
    QString value()
    {
        switch (pick(7)) {
        case 0: return QString::number(pick(5000));
        case 1: return QString("%1, 0.%2").arg(pick(9)).arg(pick(99));
        case 2: return "\"a b ; c\"";
        case 3: return "ammo_a, ammo_b";
        case 4: return "12 500";
        case 5: return "ui/path/x";
        default: return QString();
        }
    }
    QString name()
    {
        QString n = QString("s%1").arg(m_names.size());
        if (chance(20))
            n = n.toUpper();
        m_names << n.toLower();
        return n;
    }
    // Parents the game has complete when this header is read: sections
    // closed already (vanilla), or any written so far that cannot loop
    // back (DLTX resolves parents at the end).
    QStringList parents()
    {
        QStringList ps;
        const QStringList &from = m_dltx ? m_names : m_closed;
        for (int i = 0, n = pick(3); i < n && !from.isEmpty(); ++i) {
            const QString p = from[pick(from.size())];
            if (!ps.contains(p) && p != m_open)
                ps << (chance(20) ? p.toUpper() : p);
        }
        return ps;
    }

    void keyLines(QString &text, int count)
    {
        for (int i = 0; i < count; ++i) {
            const int r = pick(20);
            if (r == 0) {
                text += "; a comment line" + eol();
            } else if (r == 1) {
                text += eol();
            } else if (r == 2) {
                // A quoted value over two lines, the comment inside it kept.
                text += keyName() + " = \"first part" + eol() + "second; part\"" + comment() + eol();
            } else if (r == 3) {
                text += keyName() + eol(); // no '='
            } else {
                text += QString(pick(3), ' ') + keyName() + QString(pick(3), ' ') + "=" + QString(pick(2), '\t') + value()
                        + comment() + eol();
            }
        }
    }

    void closeOpen()
    {
        if (!m_open.isEmpty())
            m_closed << m_open;
        m_open.clear();
    }

    void file(const QString &relative, int depth)
    {
        QString text;
        // A byte order mark: DLTX skips it; the released engines read it as
        // text, so there a comment follows it, which then reads as a key
        // before any section.
        const bool mark = chance(10) && relative != "system.ltx";
        if (mark)
            text += "\xEF\xBB\xBF";
        if (!mark || !m_dltx || chance(50))
            text += "; " + relative + eol();
        for (int i = 0, n = 2 + pick(5); i < n; ++i) {
            if (depth < 3 && chance(25)) {
                // Included here, read at once: what it defines is closed
                // before the lines after the include.
                const QString folder = relative.contains('/') ? relative.section('/', 0, -2) + "/" : QString();
                if (m_dltx && chance(40)) {
                    const QString sub = QString("mask%1").arg(m_masks++);
                    QStringList names;
                    for (int f = 0, nf = pick(3); f < nf; ++f)
                        names << QString("w_%1%2.ltx").arg(QChar('a' + pick(26))).arg(f);
                    text += QString("#include \"%1\\w_*.ltx\"").arg(sub) + comment() + eol();
                    writeBytes(m_folder + "/" + folder + sub + "/.keep", QByteArray()); // the folder, even empty
                    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
                    names.removeDuplicates();
                    const QString open = std::exchange(m_open, QString());
                    for (const QString &f : names)
                        file(folder + sub + "/" + f, depth + 1);
                    m_open = open;
                } else {
                    const QString inc = QString("f%1.ltx").arg(m_files++);
                    text += "#include \"" + inc + "\"" + eol();
                    // The section open around the include is not complete
                    // for the files it brings.
                    const QString open = std::exchange(m_open, QString());
                    file(folder + inc, depth + 1);
                    m_open = open;
                }
                continue;
            }
            closeOpen();
            const QString section = name();
            m_open = section.toLower();
            const QStringList ps = parents();
            text += "[" + section + "]" + (ps.isEmpty() ? QString() : ":" + ps.join(pick(2) ? "," : ", ")) + comment() + eol();
            keyLines(text, pick(6));
        }
        closeOpen();
        writeBytes(m_folder + "/" + relative, text.toLatin1());
    }

    void modFile(const QString &name)
    {
        QString text;
        for (int i = 0, n = 1 + pick(4); i < n; ++i) {
            const int r = pick(10);
            if (r == 0 && !m_names.isEmpty()) {
                text += "!![" + m_names[pick(m_names.size())] + "]" + eol();
            } else if (r == 1) {
                text += "@[" + name.section('.', 0, 0) + QString("_new%1").arg(i) + "]" + eol();
                keyLines(text, pick(3));
            } else if (!m_names.isEmpty()) {
                // An override: keys set, removed, lists appended to and cut,
                // a parent added or taken away.
                const int at = pick(m_names.size());
                QString header = "![" + m_names[at] + "]";
                if (chance(20) && at > 0)
                    header += ":" + m_names[pick(at)]; // an earlier name: no loop
                else if (chance(10))
                    header += ":!" + m_names[pick(m_names.size())];
                text += header + comment() + eol();
                for (int k = 0, nk = pick(5); k < nk; ++k) {
                    const int op = pick(6);
                    const QString key = keyName();
                    if (op == 0)
                        text += "!" + key + eol();
                    else if (op == 1)
                        text += ">" + key + " = ammo_c, ammo_d" + eol();
                    else if (op == 2)
                        text += "<" + key + " = ammo_a" + eol();
                    else
                        text += key + " = " + value() + comment() + eol();
                }
            }
        }
        writeBytes(m_folder + "/" + name, text.toLatin1());
    }

    QRandomGenerator m_random;
    QString m_folder;
    bool m_dltx;
    QStringList m_names, m_closed;
    QString m_open;
    int m_files = 0, m_masks = 0;
};

} // namespace Reference
