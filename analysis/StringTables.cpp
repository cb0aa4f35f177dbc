#include "analysis/StringTables.h"

#include "analysis/GameTree.h"
#include "core/GamePaths.h"
#include "core/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace Kvelar {
namespace {

QString tablesText(const char *text)
{
    return QCoreApplication::translate("StringTables", text);
}

// TinyXML's reading of one file, as far as the string tables need it: the
// direct <string id> children of the first root element and the first
// <text> of each, texts condensed, entities read. A parse error leaves the
// whole file out, as the game stops on it.
class XmlReader
{
public:
    explicit XmlReader(const QString &text) : m_s(text) {}

    struct Found
    {
        QString id, text;
        int line = 0;
        bool hasText = false;
    };

    bool read(QList<Found> &found)
    {
        if (!skipProlog())
            return fail(QT_TRANSLATE_NOOP("StringTables", "в файле нет корневого элемента"));
        QString rootName;
        bool empty = false;
        if (!startTag(rootName, nullptr, empty))
            return false;
        if (empty)
            return true;
        for (;;) {
            skipBlanksAndComments();
            if (atEnd())
                return fail(QT_TRANSLATE_NOOP("StringTables", "корневой элемент не закрыт"));
            if (at("</"))
                return endTag(rootName);
            if (m_s[m_i] != QLatin1Char('<')) {
                // Text among the strings: the parser keeps it, the tables do not look.
                const qsizetype next = m_s.indexOf(QLatin1Char('<'), m_i);
                m_i = next < 0 ? m_s.size() : next;
                continue;
            }
            QString name;
            QHash<QString, QString> attributes;
            const int line = lineAt(m_i);
            if (!startTag(name, &attributes, empty))
                return false;
            if (name != QLatin1String("string")) {
                if (!empty && !skipContent(name))
                    return false;
                continue;
            }
            Found f{attributes.value(QStringLiteral("id")), {}, line, false};
            if (!empty && !stringContent(f))
                return false;
            if (attributes.contains(QStringLiteral("id")))
                found.append(f);
        }
    }

    QString error() const { return m_error; }
    int errorLine() const { return m_errorLine; }

private:
    bool atEnd() const { return m_i >= m_s.size(); }
    bool at(const char *text) const { return QStringView(m_s).sliced(std::min(m_i, m_s.size())).startsWith(QLatin1String(text)); }
    int lineAt(qsizetype at) const
    {
        // Lines counted as the reader goes, from the last place asked.
        while (m_lineAt < at && m_lineAt < m_s.size()) {
            if (m_s[m_lineAt] == QLatin1Char('\n'))
                ++m_line;
            ++m_lineAt;
        }
        return m_line;
    }
    bool fail(const char *why)
    {
        m_error = tablesText(why);
        m_errorLine = lineAt(std::min(m_i, m_s.size()));
        return false;
    }

    void skipBlanks()
    {
        while (!atEnd() && m_s[m_i].isSpace())
            ++m_i;
    }

    // Comments, declarations and processing instructions.
    void skipBlanksAndComments()
    {
        for (;;) {
            skipBlanks();
            if (at("<!--")) {
                const qsizetype end = m_s.indexOf(QLatin1String("-->"), m_i + 4);
                m_i = end < 0 ? m_s.size() : end + 3;
            } else if (at("<?") || (at("<!") && !at("<![CDATA["))) {
                const qsizetype end = m_s.indexOf(QLatin1Char('>'), m_i);
                m_i = end < 0 ? m_s.size() : end + 1;
            } else {
                return;
            }
        }
    }

    bool skipProlog()
    {
        skipBlanksAndComments();
        return !atEnd() && m_s[m_i] == QLatin1Char('<');
    }

    bool startTag(QString &name, QHash<QString, QString> *attributes, bool &empty)
    {
        ++m_i; // '<'
        const qsizetype start = m_i;
        while (!atEnd() && !m_s[m_i].isSpace() && m_s[m_i] != QLatin1Char('>') && m_s[m_i] != QLatin1Char('/'))
            ++m_i;
        name = m_s.mid(start, m_i - start);
        if (name.isEmpty())
            return fail(QT_TRANSLATE_NOOP("StringTables", "элемент без имени"));
        for (;;) {
            skipBlanks();
            if (atEnd())
                return fail(QT_TRANSLATE_NOOP("StringTables", "тег не закрыт"));
            if (m_s[m_i] == QLatin1Char('>')) {
                ++m_i;
                empty = false;
                return true;
            }
            if (at("/>")) {
                m_i += 2;
                empty = true;
                return true;
            }
            const qsizetype at = m_i;
            while (!atEnd() && m_s[m_i] != QLatin1Char('=') && !m_s[m_i].isSpace() && m_s[m_i] != QLatin1Char('>'))
                ++m_i;
            const QString attribute = m_s.mid(at, m_i - at);
            skipBlanks();
            if (atEnd() || m_s[m_i] != QLatin1Char('='))
                return fail(QT_TRANSLATE_NOOP("StringTables", "атрибут без значения"));
            ++m_i;
            skipBlanks();
            if (atEnd() || (m_s[m_i] != QLatin1Char('"') && m_s[m_i] != QLatin1Char('\'')))
                return fail(QT_TRANSLATE_NOOP("StringTables", "значение атрибута без кавычек"));
            const QChar quote = m_s[m_i++];
            const qsizetype end = m_s.indexOf(quote, m_i);
            if (end < 0)
                return fail(QT_TRANSLATE_NOOP("StringTables", "значение атрибута не закрыто"));
            if (attributes)
                attributes->insert(attribute, entities(m_s.mid(m_i, end - m_i), false));
            m_i = end + 1;
        }
    }

    bool endTag(const QString &name)
    {
        const qsizetype close = m_s.indexOf(QLatin1Char('>'), m_i);
        if (close < 0 || m_s.mid(m_i + 2, close - m_i - 2).trimmed() != name)
            return fail(QT_TRANSLATE_NOOP("StringTables", "закрывающий тег не того элемента"));
        m_i = close + 1;
        return true;
    }

    // Text, CDATA and child elements up to the end tag of `name`.
    bool skipContent(const QString &name)
    {
        QString ignored;
        return content(name, ignored, nullptr);
    }

    bool content(const QString &name, QString &text, QList<std::pair<QString, QString>> *children)
    {
        for (;;) {
            if (atEnd())
                return fail(QT_TRANSLATE_NOOP("StringTables", "элемент не закрыт"));
            if (at("<![CDATA[")) {
                const qsizetype end = m_s.indexOf(QLatin1String("]]>"), m_i + 9);
                if (end < 0)
                    return fail(QT_TRANSLATE_NOOP("StringTables", "CDATA не закрыт"));
                text += QChar(0xE000) + m_s.mid(m_i + 9, end - m_i - 9) + QChar(0xE001); // kept as written
                m_i = end + 3;
            } else if (at("<!--")) {
                skipBlanksAndComments();
            } else if (at("</")) {
                return endTag(name);
            } else if (m_s[m_i] == QLatin1Char('<')) {
                QString child;
                bool empty = false;
                if (!startTag(child, nullptr, empty))
                    return false;
                QString inner;
                if (!empty && !content(child, inner, nullptr))
                    return false;
                if (children)
                    children->append({child, inner});
            } else {
                const qsizetype next = m_s.indexOf(QLatin1Char('<'), m_i);
                const qsizetype end = next < 0 ? m_s.size() : next;
                text += m_s.mid(m_i, end - m_i);
                m_i = end;
            }
        }
    }

    bool stringContent(Found &f)
    {
        QString ignored;
        QList<std::pair<QString, QString>> children;
        if (!content(QStringLiteral("string"), ignored, &children))
            return false;
        for (const auto &[name, inner] : children) {
            if (name == QLatin1String("text")) {
                f.text = condensed(inner);
                f.hasText = true;
                break;
            }
        }
        return true;
    }

    // Blanks and line breaks run into one space, the ends trimmed; CDATA
    // as written; entities read.
    static QString condensed(const QString &raw)
    {
        // One pass into a buffer of the raw text's size: it only shrinks.
        QString out(raw.size(), Qt::Uninitialized);
        QChar *o = out.data();
        qsizetype n = 0, pieceStart = 0;
        bool blank = false, cdata = false, hasEntity = false;
        QString result;
        const auto flushPiece = [&] {
            // Entities are read in text outside CDATA only.
            if (hasEntity) {
                const QString piece = entities(QString(o + pieceStart, n - pieceStart), true);
                n = pieceStart;
                for (const QChar c : piece)
                    o[n++] = c;
            }
            hasEntity = false;
            pieceStart = n;
        };
        for (const QChar c : raw) {
            if (c == QChar(0xE000)) {
                flushPiece();
                cdata = true;
                if (blank && n > 0)
                    o[n++] = QLatin1Char(' ');
                blank = false;
                continue;
            }
            if (c == QChar(0xE001)) {
                cdata = false;
                pieceStart = n;
                continue;
            }
            if (cdata) {
                o[n++] = c;
                continue;
            }
            if (c.isSpace()) {
                blank = true;
                continue;
            }
            if (blank && n > 0)
                o[n++] = QLatin1Char(' ');
            blank = false;
            if (c == QLatin1Char('&'))
                hasEntity = true;
            o[n++] = c;
        }
        flushPiece();
        out.truncate(n);
        return out;
    }

    static QString entities(const QString &raw, bool dropUnknown)
    {
        if (!raw.contains(QLatin1Char('&')))
            return raw;
        QString out(raw.size(), Qt::Uninitialized);
        QChar *o = out.data();
        qsizetype n = 0;
        const QStringView view(raw);
        static const std::pair<QLatin1String, char16_t> named[] = {{QLatin1String("&amp;"), u'&'}, {QLatin1String("&lt;"), u'<'},
                                                                   {QLatin1String("&gt;"), u'>'}, {QLatin1String("&quot;"), u'"'},
                                                                   {QLatin1String("&apos;"), u'\''}};
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] != QLatin1Char('&')) {
                o[n++] = raw[i];
                continue;
            }
            const QStringView rest = view.sliced(i);
            bool done = false;
            for (const auto &[name, ch] : named) {
                if (rest.startsWith(name)) {
                    o[n++] = QChar(ch);
                    i += name.size() - 1;
                    done = true;
                    break;
                }
            }
            if (!done && rest.startsWith(QLatin1String("&#"))) {
                const qsizetype semi = raw.indexOf(QLatin1Char(';'), i);
                if (semi > i + 2) {
                    bool ok = false;
                    const QStringView digits = view.sliced(i + 2, semi - i - 2);
                    const uint code = digits.startsWith(u'x') ? digits.sliced(1).toUInt(&ok, 16) : digits.toUInt(&ok, 10);
                    if (ok) {
                        for (const QChar c : QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1))
                            o[n++] = c;
                        i = semi;
                        done = true;
                    }
                }
            }
            if (!done && !dropUnknown)
                o[n++] = raw[i]; // an unknown '&' is dropped from texts ("R&D" reads "RD")
        }
        out.truncate(n);
        return out;
    }

    QString m_s;
    qsizetype m_i = 0;
    mutable qsizetype m_lineAt = 0;
    mutable int m_line = 1;
    QString m_error;
    int m_errorLine = 0;
};

// `#include "x"` lines replaced by the file they name, relative to the
// configuration folder.
QByteArray expandIncludes(const QByteArray &bytes, const QString &configFolder, int depth = 0)
{
    if (!bytes.contains("#include") || depth > 8)
        return bytes;
    QByteArray out;
    for (const QByteArray &line : bytes.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith("#include")) {
            const qsizetype open = trimmed.indexOf('"'), close = trimmed.lastIndexOf('"');
            if (open >= 0 && close > open) {
                QByteArray included;
                const QString path = resolveExistingPath(joinGamePath(configFolder, QString::fromLatin1(trimmed.mid(open + 1, close - open - 1))));
                if (!path.isEmpty() && readRegularFile(path, included))
                    out += expandIncludes(included, configFolder, depth + 1) + '\n';
                continue;
            }
        }
        out += line + '\n';
    }
    return out;
}

} // namespace

bool StringTables::addFile(const QString &path, const QByteArray &raw)
{
    const int index = int(m_files.size());
    m_files.append(path);
    QByteArray bytes = raw;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (bytes.trimmed().isEmpty()) {
        m_problems.append({path, 1, tablesText(QT_TRANSLATE_NOOP("StringTables", "пустой файл: игра остановится при запуске"))});
        return false;
    }
    // The game draws every byte as Windows-1251, whatever the file declares.
    const QString text = decodeText(expandIncludes(bytes, QFileInfo(path).path().section(QLatin1Char('/'), 0, -3)), Encoding::Cp1251);
    XmlReader reader(text);
    QList<XmlReader::Found> found;
    if (!reader.read(found)) {
        m_problems.append({path, reader.errorLine(),
                           tablesText(QT_TRANSLATE_NOOP("StringTables", "%1: игра остановится при запуске, ни одна строка файла не прочтена")).arg(reader.error())});
        return false;
    }
    for (const XmlReader::Found &f : found) {
        if (!f.hasText)
            continue;
        if (f.text.isEmpty())
            m_problems.append({path, f.line, tablesText(QT_TRANSLATE_NOOP("StringTables", "пустой <text> у «%1»: игра упадёт на нём")).arg(f.id)});
        m_texts.insert(f.id, Text{f.text, index, f.line});
    }
    return true;
}

StringTables StringTables::load(const GameTree &system, int edition, Language language)
{
    StringTables tables;
    const QString root = system.files().value(0);
    if (root.isEmpty())
        return tables;
    const QString config = QFileInfo(nativeGamePath(root)).path();
    const QString first = language == Language::English ? QStringLiteral("eng") : QStringLiteral("rus");
    const QString second = language == Language::English ? QStringLiteral("rus") : QStringLiteral("eng");
    QString folder;
    for (const QString &candidate : {first, second}) {
        const QString found = resolveExistingPath(config + QStringLiteral("/text/") + candidate);
        if (!found.isEmpty()) {
            tables.m_folder = candidate;
            folder = found;
            break;
        }
    }
    if (folder.isEmpty())
        return tables;

    QStringList files;
    if (edition == 0) {
        // The first game: the files named, in their order.
        const QString listed = system.value(QStringLiteral("string_table"), QStringLiteral("files")).value;
        for (QString name : listed.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            name = name.trimmed();
            const QString path = resolveExistingPath(folder + QLatin1Char('/') + name + QStringLiteral(".xml"));
            if (path.isEmpty())
                tables.m_problems.append({folder + QLatin1Char('/') + name + QStringLiteral(".xml"), 0,
                                          tablesText(QT_TRANSLATE_NOOP("StringTables", "файла из [string_table] files нет: игра остановится при запуске"))});
            else
                files.append(path);
        }
    } else {
        // Every .xml below the language's folder, by the lower-cased path.
        std::vector<std::pair<QString, QString>> found;
        const std::function<void(const QString &)> walk = [&](const QString &dir) {
            for (const QString &name : gameFilesIn(dir)) {
                if (name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
                    found.emplace_back((dir + QLatin1Char('/') + name).toLower(), dir + QLatin1Char('/') + name);
            }
            for (const DiskEntry &entry : listDiskFolder(dir)) {
                if (entry.folder)
                    walk(dir + QLatin1Char('/') + entry.name);
            }
        };
        walk(folder);
        std::sort(found.begin(), found.end());
        for (const auto &[lower, path] : found)
            files.append(path);
    }
    for (const QString &path : std::as_const(files)) {
        QByteArray bytes;
        if (readRegularFile(path, bytes))
            tables.addFile(path, bytes);
    }
    return tables;
}

const StringTables::Text *StringTables::find(const QString &id) const
{
    const auto it = m_texts.constFind(id);
    return it == m_texts.cend() ? nullptr : &*it;
}

QString StringTables::text(const QString &id) const
{
    const Text *found = find(id);
    return found ? found->text : id;
}

QString StringTables::nameOf(const GameTree &system, const QString &item) const
{
    const EffectiveValue name = system.value(item, QStringLiteral("inv_name"));
    if (!name.found || name.value.isEmpty())
        return {};
    return text(name.value);
}

} // namespace Kvelar
