#include "analysis/StringTables.h"

#include "analysis/GameTree.h"
#include "core/GamePaths.h"
#include "core/TextCodec.h"
#include "core/Threads.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <QVarLengthArray>

#include <list>

#include <algorithm>
#include <array>
#include <bit>
#include <atomic>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace Kvelar {
namespace {

QString tablesText(const char *text)
{
    return QCoreApplication::translate("StringTables", text);
}

// The bytes as the game draws them: Windows-1251, one character a byte.
const std::array<char16_t, 256> &cp1251Table()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString one = decodeText(QByteArrayView(&byte, 1), Encoding::Cp1251);
            t[size_t(b)] = one.size() == 1 ? one[0].unicode() : u'\xFFFD';
        }
        return t;
    }();
    return table;
}

// A text that reads as it stands, read: each byte as the game draws it.
QString textAsItStands(QByteArrayView bytes)
{
    const auto &table = cp1251Table();
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        o[i] = table[uchar(bytes[i])];
    return out;
}

// TinyXML's blanks: the C locale's isspace.
inline bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// TinyXML's reading of one file, as far as the string tables need it: the
// direct <string id> children of the first root element and the first
// <text> of each, texts condensed, entities read. A parse error leaves the
// whole file out, as the game stops on it. It reads the bytes themselves
// (the markup is ASCII): a text is found where it stands and decoded only
// when asked for.
class XmlReader
{
public:
    explicit XmlReader(QByteArrayView bytes, qsizetype from = 0)
        : m_b(bytes.data()), m_end(bytes.data() + bytes.size()), m_p(m_b + from), m_lineAt(m_b)
    {
    }

    struct Found
    {
        QByteArrayView id; // as written, entities unread
        int line = 0;
        qsizetype text = -1; // where the first <text>'s content starts; -1: none, or <text/>
        bool hasText = false;
        bool emptyText = false;
        qsizetype plainAt = -1; // a text that reads as it stands: where, and its size
        int plainSize = -1;
    };

    bool read(QList<Found> &found)
    {
        if (!skipProlog())
            return fail(QT_TRANSLATE_NOOP("StringTables", "в файле нет корневого элемента"));
        QByteArrayView rootName;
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
            if (*m_p != '<') {
                // Text among the strings: the parser keeps it, the tables do not look.
                m_p = find('<');
                continue;
            }
            const int line = lineAt(m_p);
            QByteArrayView name;
            std::optional<QByteArrayView> id;
            if (!startTag(name, &id, empty))
                return false;
            if (name != "string") {
                if (!empty && !content(name, nullptr, nullptr))
                    return false;
                continue;
            }
            FirstText first;
            if (!empty && !content("string", nullptr, &first))
                return false;
            if (id) {
                Found &f = found.emplaceBack(Found{*id, line, first.at, first.found, first.found && condensedEmpty(first.pieces)});
                if (first.found && first.pieces.size() == 1 && readsAsItStands(first.pieces.front())) {
                    f.plainAt = first.pieces.front().bytes.data() - m_b;
                    f.plainSize = int(first.pieces.front().bytes.size());
                }
            }
        }
    }

    // The text whose content starts here (a Found's `text`), condensed.
    QString textHere()
    {
        Pieces pieces;
        if (!content("text", &pieces, nullptr))
            return {};
        return condensed(pieces);
    }

    static QString attributeText(QByteArrayView raw)
    {
        const auto &table = cp1251Table();
        // An entity's bytes outnumber its characters: the raw size is room enough.
        QString out(raw.size() + 2, Qt::Uninitialized);
        char16_t *o = reinterpret_cast<char16_t *>(out.data());
        qsizetype n = 0;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] == '&') {
                int written = 0;
                if (const qsizetype taken = entity(raw.data() + i, raw.data() + raw.size(), o + n, written)) {
                    n += written;
                    i += taken - 1;
                    continue;
                }
            }
            o[n++] = table[uchar(raw[i])]; // an unknown '&' stays in an attribute
        }
        out.truncate(n);
        return out;
    }

    QString error() const { return m_error; }
    int errorLine() const { return m_errorLine; }

private:
    // Pieces of an element's own text: plain (blanks condensed, entities
    // read) or CDATA (as written).
    struct Piece
    {
        QByteArrayView bytes;
        bool cdata = false;
    };
    using Pieces = QVarLengthArray<Piece, 4>;
    // The first <text> child of a <string>.
    struct FirstText
    {
        bool found = false;
        qsizetype at = -1;
        Pieces pieces;
    };

    bool atEnd() const { return m_p >= m_end; }
    bool at(const char *text) const
    {
        const size_t n = strlen(text);
        return size_t(m_end - m_p) >= n && memcmp(m_p, text, n) == 0;
    }
    // The next `c` from here, or the end.
    const char *find(char c) const
    {
        const void *hit = m_p < m_end ? memchr(m_p, c, size_t(m_end - m_p)) : nullptr;
        return hit ? static_cast<const char *>(hit) : m_end;
    }
    const char *find(const char *text, const char *from) const
    {
        if (from >= m_end)
            return nullptr;
        const qsizetype hit = QByteArrayView(from, m_end - from).indexOf(QByteArrayView(text));
        return hit < 0 ? nullptr : from + hit;
    }
    int lineAt(const char *at) const
    {
        // Lines counted as the reader goes, from the last place asked.
        at = std::min(at, m_end);
        if (at > m_lineAt) {
            m_line += int(std::count(m_lineAt, at, '\n'));
            m_lineAt = at;
        }
        return m_line;
    }
    bool fail(const char *why)
    {
        m_error = tablesText(why);
        m_errorLine = lineAt(m_p);
        return false;
    }

    void skipBlanks()
    {
        while (m_p < m_end && isBlank(*m_p))
            ++m_p;
    }

    // Comments, declarations and processing instructions.
    void skipBlanksAndComments()
    {
        for (;;) {
            skipBlanks();
            if (at("<!--")) {
                const char *end = find("-->", m_p + 4);
                m_p = end ? end + 3 : m_end;
            } else if (at("<?") || (at("<!") && !at("<![CDATA["))) {
                m_p = find('>');
                if (m_p < m_end)
                    ++m_p;
            } else {
                return;
            }
        }
    }

    bool skipProlog()
    {
        skipBlanksAndComments();
        return !atEnd() && *m_p == '<';
    }

    // A start tag; `id`, where asked, gets the value of its id attribute as
    // written (the last one, as a map of attributes keeps it).
    bool startTag(QByteArrayView &name, std::optional<QByteArrayView> *id, bool &empty)
    {
        ++m_p; // '<'
        const char *start = m_p;
        while (m_p < m_end && !isBlank(*m_p) && *m_p != '>' && *m_p != '/')
            ++m_p;
        name = QByteArrayView(start, m_p - start);
        if (name.isEmpty())
            return fail(QT_TRANSLATE_NOOP("StringTables", "элемент без имени"));
        for (;;) {
            skipBlanks();
            if (atEnd())
                return fail(QT_TRANSLATE_NOOP("StringTables", "тег не закрыт"));
            if (*m_p == '>') {
                ++m_p;
                empty = false;
                return true;
            }
            if (at("/>")) {
                m_p += 2;
                empty = true;
                return true;
            }
            const char *attribute = m_p;
            while (m_p < m_end && *m_p != '=' && !isBlank(*m_p) && *m_p != '>')
                ++m_p;
            const QByteArrayView attributeName(attribute, m_p - attribute);
            skipBlanks();
            if (atEnd() || *m_p != '=')
                return fail(QT_TRANSLATE_NOOP("StringTables", "атрибут без значения"));
            ++m_p;
            skipBlanks();
            if (atEnd() || (*m_p != '"' && *m_p != '\''))
                return fail(QT_TRANSLATE_NOOP("StringTables", "значение атрибута без кавычек"));
            const char quote = *m_p++;
            const char *end = find(quote);
            if (end == m_end)
                return fail(QT_TRANSLATE_NOOP("StringTables", "значение атрибута не закрыто"));
            if (id && attributeName == "id")
                *id = QByteArrayView(m_p, end - m_p);
            m_p = end + 1;
        }
    }

    bool endTag(QByteArrayView name)
    {
        const char *close = find('>');
        if (close == m_end || QByteArrayView(m_p + 2, close - m_p - 2).trimmed() != name)
            return fail(QT_TRANSLATE_NOOP("StringTables", "закрывающий тег не того элемента"));
        m_p = close + 1;
        return true;
    }

    // Text, CDATA and child elements up to the end tag of `name`: this
    // element's own text in `text`, where asked; the first <text> child in
    // `first`, where asked. A child's children add nothing to it.
    bool content(QByteArrayView name, Pieces *text, FirstText *first)
    {
        for (;;) {
            if (atEnd())
                return fail(QT_TRANSLATE_NOOP("StringTables", "элемент не закрыт"));
            if (at("<![CDATA[")) {
                const char *end = find("]]>", m_p + 9);
                if (!end)
                    return fail(QT_TRANSLATE_NOOP("StringTables", "CDATA не закрыт"));
                if (text)
                    text->append({QByteArrayView(m_p + 9, end - m_p - 9), true});
                m_p = end + 3;
            } else if (at("<!--")) {
                skipBlanksAndComments();
            } else if (at("</")) {
                return endTag(name);
            } else if (*m_p == '<') {
                QByteArrayView child;
                bool empty = false;
                if (!startTag(child, nullptr, empty))
                    return false;
                const bool firstText = first && !first->found && child == "text";
                if (firstText) {
                    first->found = true;
                    first->at = empty ? -1 : m_p - m_b;
                }
                if (!empty && !content(child, firstText ? &first->pieces : nullptr, nullptr))
                    return false;
            } else {
                const char *next = find('<');
                if (text)
                    text->append({QByteArrayView(m_p, next - m_p), false});
                m_p = next;
            }
        }
    }

    // One entity at `p` (a '&'), written at `out` (two characters at
    // most); the bytes it took and, in `written`, the characters; 0 where
    // it is none the parser knows.
    static qsizetype entity(const char *p, const char *end, char16_t *out, int &written)
    {
        const QByteArrayView rest(p, end - p);
        static const std::pair<const char *, char16_t> named[] = {{"&amp;", u'&'}, {"&lt;", u'<'}, {"&gt;", u'>'}, {"&quot;", u'"'}, {"&apos;", u'\''}};
        for (const auto &[entityName, ch] : named) {
            if (rest.startsWith(QByteArrayView(entityName))) {
                out[0] = ch;
                written = 1;
                return qsizetype(strlen(entityName));
            }
        }
        if (rest.startsWith("&#")) {
            const qsizetype semi = rest.indexOf(';');
            if (semi > 2) {
                bool ok = false;
                const QByteArrayView digits = rest.sliced(2, semi - 2);
                const uint code = digits.startsWith('x') ? digits.sliced(1).toUInt(&ok, 16) : digits.toUInt(&ok, 10);
                if (ok) {
                    const QString one = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
                    written = int(std::min<qsizetype>(one.size(), 2));
                    for (int i = 0; i < written; ++i)
                        out[i] = one[i].unicode();
                    return semi + 1;
                }
            }
        }
        written = 0;
        return 0;
    }

    // Whether a piece of text condenses to itself: no blank but single
    // spaces between characters, no entity. Only a name's length is looked
    // at: descriptions, hundreds of bytes long and seldom asked for, are
    // read from the markup when they are.
    static bool readsAsItStands(const Piece &piece)
    {
        const QByteArrayView b = piece.bytes;
        if (piece.cdata || b.isEmpty() || b.size() > 160 || isBlank(b.front()) || isBlank(b.back()))
            return false;
        for (qsizetype i = 0; i < b.size(); ++i) {
            const char c = b[i];
            if (c == '&' || (c >= '\t' && c <= '\r') || (c == ' ' && b[i + 1] == ' '))
                return false;
        }
        return true;
    }

    // Blanks and line breaks run into one space, the ends trimmed; CDATA
    // as written; entities read, an unknown '&' dropped ("R&D" reads "RD").
    static QString condensed(const Pieces &pieces)
    {
        const auto &table = cp1251Table();
        qsizetype size = 0;
        for (const Piece &piece : pieces)
            size += piece.bytes.size() + 1;
        // It only shrinks: a blank run is one space, an entity fewer characters than bytes.
        QString out(size + 2, Qt::Uninitialized);
        char16_t *o = reinterpret_cast<char16_t *>(out.data());
        qsizetype n = 0;
        bool blank = false;
        for (const Piece &piece : pieces) {
            const char *p = piece.bytes.data(), *end = p + piece.bytes.size();
            if (piece.cdata) {
                if (blank && n > 0)
                    o[n++] = u' ';
                blank = false;
                for (; p < end; ++p)
                    o[n++] = table[uchar(*p)];
                continue;
            }
            for (; p < end; ++p) {
                const char c = *p;
                if (isBlank(c)) {
                    blank = true;
                    continue;
                }
                if (blank && n > 0)
                    o[n++] = u' ';
                blank = false;
                if (c == '&') {
                    int written = 0;
                    if (const qsizetype taken = entity(p, end, o + n, written)) {
                        n += written;
                        p += taken - 1;
                    }
                    continue;
                }
                o[n++] = table[uchar(c)];
            }
        }
        out.truncate(n);
        return out;
    }

    // Whether the text would condense to nothing, without decoding it
    // unless an entity makes it a question.
    static bool condensedEmpty(const Pieces &pieces)
    {
        bool hasEntity = false;
        for (const Piece &piece : pieces) {
            for (const char c : piece.bytes) {
                if (piece.cdata || (!isBlank(c) && c != '&'))
                    return false;
                hasEntity = hasEntity || c == '&';
            }
        }
        return !hasEntity || condensed(pieces).isEmpty();
    }

    const char *m_b, *m_end, *m_p;
    mutable const char *m_lineAt;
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

// One file read and scanned, on whichever thread: its ids decoded, its
// texts found where they stand.
struct ScannedStringFile
{
    QByteArray bytes; // as the reader reads them (no BOM, includes in place)
    // Each id as the game compares it, in Windows-1251: a view of `bytes`,
    // or of `decodedIds` where entities are read.
    std::vector<std::pair<QByteArrayView, StringTables::Text>> texts;
    std::vector<quint64> hashes; // of each of texts' ids, made while its bytes are at hand
    std::list<QByteArray> decodedIds;
    QList<StringTables::Problem> problems;
    bool ok = false;
};

namespace {

// An id's place in the tables, the same on every run.
quint64 idHash(QByteArrayView id)
{
    return quint64(qHash(id, 0));
}

ScannedStringFile scanFile(const QString &path, const QByteArray &raw, int index)
{
    ScannedStringFile out;
    out.bytes = raw;
    if (out.bytes.startsWith("\xEF\xBB\xBF"))
        out.bytes.remove(0, 3);
    // Blank through and through (looked at without a trimmed copy of the file).
    if (std::all_of(out.bytes.cbegin(), out.bytes.cend(), [](char c) { return isBlank(c); })) {
        out.problems.append({path, 1, tablesText(QT_TRANSLATE_NOOP("StringTables", "пустой файл: игра остановится при запуске"))});
        out.bytes.clear();
        return out;
    }
    // The game draws every byte as Windows-1251, whatever the file declares.
    if (out.bytes.contains("#include"))
        out.bytes = expandIncludes(out.bytes, QFileInfo(path).path().section(QLatin1Char('/'), 0, -3));
    XmlReader reader(out.bytes);
    QList<XmlReader::Found> found;
    if (!reader.read(found)) {
        out.problems.append({path, reader.errorLine(),
                             tablesText(QT_TRANSLATE_NOOP("StringTables", "%1: игра остановится при запуске, ни одна строка файла не прочтена")).arg(reader.error())});
        out.bytes.clear();
        return out;
    }
    out.texts.reserve(size_t(found.size()));
    out.hashes.reserve(size_t(found.size()));
    for (const XmlReader::Found &f : std::as_const(found)) {
        if (!f.hasText)
            continue;
        QByteArrayView id = f.id;
        if (id.contains('&')) {
            // An id no line of an ini can name (a character beyond the
            // code page) is looked up by nobody.
            const std::optional<QByteArray> decoded = encodeText(XmlReader::attributeText(id), Encoding::Cp1251);
            if (!decoded)
                continue;
            id = out.decodedIds.emplace_back(*decoded);
        }
        if (f.emptyText)
            out.problems.append({path, f.line, tablesText(QT_TRANSLATE_NOOP("StringTables", "пустой <text> у «%1»: игра упадёт на нём"))
                                                   .arg(decodeText(id, Encoding::Cp1251))});
        if (f.emptyText)
            out.texts.emplace_back(id, StringTables::Text{index, f.line, -1});
        else if (f.plainSize >= 0)
            out.texts.emplace_back(id, StringTables::Text{index, f.line, f.plainAt, f.plainSize});
        else
            out.texts.emplace_back(id, StringTables::Text{index, f.line, f.text});
        out.hashes.push_back(idHash(id));
    }
    out.ok = true;
    return out;
}

} // namespace

void StringTables::keep(const QString &path, ScannedStringFile &file)
{
    m_files.append(path);
    m_bytes.append(file.bytes); // shared, not copied: the views stay valid
    m_decodedIds.splice(m_decodedIds.end(), file.decodedIds);
    m_problems.append(file.problems);
}

void StringTables::insert(quint64 hash, QByteArrayView id, const Text &text)
{
    if ((m_entries.size() + 1) * 2 > m_slots.size()) {
        // Twice the room, each entry placed again by its hash.
        std::vector<Slot> grown(std::max<size_t>(1024, m_slots.size() * 2));
        const size_t mask = grown.size() - 1;
        for (const Slot &slot : m_slots) {
            if (!slot.entry)
                continue;
            size_t at = size_t(slot.hash) & mask;
            while (grown[at].entry)
                at = (at + 1) & mask;
            grown[at] = slot;
        }
        m_slots = std::move(grown);
    }
    const size_t mask = m_slots.size() - 1;
    for (size_t at = size_t(hash) & mask;; at = (at + 1) & mask) {
        Slot &slot = m_slots[at];
        if (!slot.entry) {
            m_entries.push_back({id, text});
            slot = {hash, quint32(m_entries.size())};
            return;
        }
        if (slot.hash == hash && m_entries[slot.entry - 1].id == id) {
            m_entries[slot.entry - 1] = {id, text}; // the last of an id wins
            return;
        }
    }
}

bool StringTables::addFile(const QString &path, const QByteArray &bytes)
{
    ScannedStringFile file = scanFile(path, bytes, int(m_files.size()));
    keep(path, file);
    for (size_t i = 0; i < file.texts.size(); ++i)
        insert(file.hashes[i], file.texts[i].first, file.texts[i].second);
    return file.ok;
}

StringTables StringTables::load(const GameTree &system, int edition, Language language)
{
    return loadFrom(system.files().value(0), edition, language,
                    [&] { return system.value(QStringLiteral("string_table"), QStringLiteral("files")).value; });
}

std::shared_future<StringTables> StringTables::loadLater(const QString &root, int edition, Language language)
{
    // The first game's files are named by a value of its tree: read with it.
    if (edition == 0)
        return {};
    return std::async(std::launch::async, [root, edition, language] { return loadFrom(root, edition, language, {}); }).share();
}

StringTables StringTables::loadFrom(const QString &root, int edition, Language language, const std::function<QString()> &listedFiles)
{
    StringTables tables;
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
        const QString listed = listedFiles ? listedFiles() : QString();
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
    // Each file read and scanned on a few threads, then kept in the
    // engine's order. A file that does not read is no file of the tables:
    // the indexes count the files that do.
    std::vector<std::optional<ScannedStringFile>> scanned(size_t(files.size()));
    std::atomic<size_t> next{0};
    runOnHelpers(files.size(), 8, [&] {
        for (size_t i; (i = next++) < scanned.size();) {
            QByteArray bytes;
            if (readRegularFile(files[qsizetype(i)], bytes))
                scanned[i] = scanFile(files[qsizetype(i)], bytes, -1);
        }
    });
    std::vector<int> indexOf(scanned.size(), -1);
    qsizetype count = 0;
    for (size_t i = 0; i < scanned.size(); ++i) {
        if (scanned[i]) {
            count += qsizetype(scanned[i]->texts.size());
            indexOf[i] = int(tables.m_files.size());
            tables.keep(files[qsizetype(i)], *scanned[i]);
        }
    }
    // The ids in the files' order: the last of an id wins.
    tables.m_entries.reserve(size_t(count));
    tables.m_slots.resize(std::bit_ceil(size_t(count) * 2 + 2));
    for (size_t i = 0; i < scanned.size(); ++i) {
        if (!scanned[i])
            continue;
        const ScannedStringFile &file = *scanned[i];
        for (size_t t = 0; t < file.texts.size(); ++t) {
            Text text = file.texts[t].second;
            text.file = indexOf[i];
            tables.insert(file.hashes[t], file.texts[t].first, text);
        }
    }
    return tables;
}

const StringTables::Text *StringTables::find(const QString &id) const
{
    // An ini's value is Windows-1251 as the tables are: compared as bytes.
    // Ids are ASCII as a rule: those need no conversion of their own.
    QVarLengthArray<char, 128> ascii(id.size());
    for (qsizetype i = 0; i < id.size(); ++i) {
        const char16_t c = id[i].unicode();
        if (c >= 0x80) {
            const std::optional<QByteArray> bytes = encodeText(id, Encoding::Cp1251);
            if (!bytes)
                return nullptr;
            return findBytes(*bytes);
        }
        ascii[i] = char(c);
    }
    return findBytes(QByteArrayView(ascii.data(), ascii.size()));
}

const StringTables::Text *StringTables::findBytes(QByteArrayView id) const
{
    if (m_slots.empty())
        return nullptr;
    const quint64 hash = idHash(id);
    const size_t mask = m_slots.size() - 1;
    for (size_t at = size_t(hash) & mask;; at = (at + 1) & mask) {
        const Slot &slot = m_slots[at];
        if (!slot.entry)
            return nullptr;
        if (slot.hash == hash && m_entries[slot.entry - 1].id == id)
            return &m_entries[slot.entry - 1].text;
    }
}

QString StringTables::text(const QString &id) const
{
    const Text *found = find(id);
    if (!found)
        return id;
    if (found->at < 0)
        return {};
    const QByteArray &bytes = m_bytes.at(found->file); // no copy: helpers read the same file at once
    if (found->plainSize >= 0)
        return textAsItStands(QByteArrayView(bytes).sliced(found->at, found->plainSize));
    return XmlReader(bytes, found->at).textHere();
}

QString StringTables::nameOf(const GameTree &system, const QString &item) const
{
    const EffectiveValue name = system.value(item, QStringLiteral("inv_name"));
    if (!name.found || name.value.isEmpty())
        return {};
    return text(name.value);
}

namespace {

// f() of each of a list, on a few threads, each row in its place.
template<typename F>
QStringList eachOnHelpers(const QStringList &in, F &&f)
{
    QStringList out(in.size());
    QString *at = out.data(); // detached here, once: the helpers write their own rows
    std::atomic<qsizetype> next{0};
    runOnHelpers(in.size(), 1024, [&] {
        constexpr qsizetype step = 64;
        for (qsizetype from; (from = next.fetch_add(step)) < in.size();) {
            for (qsizetype i = from; i < std::min(from + step, in.size()); ++i)
                at[i] = f(in[i]);
        }
    });
    return out;
}

} // namespace

QStringList StringTables::texts(const QStringList &ids) const
{
    return eachOnHelpers(ids, [this](const QString &id) { return text(id); });
}

QStringList StringTables::namesOf(const GameTree &system, const QStringList &items) const
{
    return eachOnHelpers(items, [&](const QString &item) { return nameOf(system, item); });
}

} // namespace Kvelar
