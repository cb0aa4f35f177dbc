#include "core/TIniFile.h"

#include "core/FixedTexts.h"

#include <QStringDecoder>
#include <algorithm>

#include "core/GamePaths.h"
#include "core/Numbers.h"
#include "core/ShortDate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <cstring>
#include <optional>
#include <vector>

namespace Kvelar {

EIniFileException::EIniFileException(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

namespace {

constexpr qsizetype kMaxValueLength = 2047;

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\v')
           || c == QLatin1Char('\f');
}

QString trimBlanks(QStringView text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin).toString();
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString stripQuotes(const QString &value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

enum class LineKind { Other, Header, Comment, Key };

// A line as byte offsets into the file.
struct Span
{
    qsizetype begin = 0; // first byte of the text
    qsizetype end = 0;   // first byte of the line ending
    qsizetype next = 0;  // first byte of the next line
};

struct LineInfo
{
    LineKind kind = LineKind::Other;
    qsizetype nameBegin = 0; // header: section name; key line: key name;
    qsizetype nameEnd = 0;   // blanks trimmed
    qsizetype equals = -1;   // key line: the first '='
};

// One reading of the file. Lines are found and judged on the bytes, one
// code unit at a time; only the names and values a call looks at are
// decoded, so that time and memory follow the file, not its decoded text.
// A UTF-16 file with an odd number of bytes has a stray last byte: it is no
// text, and writes keep it as the file's last byte.
class Document
{
public:
    QString path;
    bool exists = false;
    QByteArray bytes;
    DetectedEncoding encoding;
    int width = 1;
    qsizetype textBegin = 0; // after the byte order mark
    qsizetype textEnd = 0;   // before a stray byte

    char16_t unit(qsizetype at) const
    {
        return width == 1 ? char16_t(uchar(bytes[at])) : codeUnitAt(bytes, at, encoding.encoding);
    }

    // The first code unit c in [from, end), or -1.
    qsizetype find(char16_t c, qsizetype from, qsizetype end) const
    {
        if (width == 1) {
            if (from >= end)
                return -1;
            const char *d = bytes.constData();
            const void *hit = std::memchr(d + from, int(c), size_t(end - from));
            return hit ? static_cast<const char *>(hit) - d : -1;
        }
        for (; from + width <= end; from += width) {
            if (unit(from) == c)
                return from;
        }
        return -1;
    }

    qsizetype skipBlanks(qsizetype from, qsizetype end) const
    {
        while (from < end && isBlank(QChar(unit(from))))
            from += width;
        return from;
    }

    qsizetype trimEnd(qsizetype begin, qsizetype end) const
    {
        while (end > begin && isBlank(QChar(unit(end - width))))
            end -= width;
        return end;
    }

    QString decode(qsizetype begin, qsizetype end) const
    {
        return decodeText(QByteArrayView(bytes).sliced(begin, end - begin), encoding.encoding);
    }

    // Whether the bytes [begin, end) decode to `name`, letter case aside.
    // Texts of another length are told apart without decoding them.
    bool nameEquals(qsizetype begin, qsizetype end, const QString &name) const
    {
        const qsizetype n = end - begin, m = name.size();
        const bool possible = encoding.encoding == Encoding::Utf8 ? (n >= m && n <= 3 * m) : n == m * width;
        return possible && sameName(decode(begin, end), name);
    }

    // Walks the lines from `pos` on, calling visit(span) until it returns false.
    template<typename Visit>
    void forEachLine(Visit &&visit, qsizetype pos) const
    {
        // The next LF and CR at or after pos, found once and reused, so that
        // a file with one kind of line ending is not searched again and
        // again for the other.
        qsizetype lf = -2, cr = -2;
        while (pos < textEnd) {
            if (lf != -1 && lf < pos)
                lf = find(u'\n', pos, textEnd);
            if (cr != -1 && cr < pos)
                cr = find(u'\r', pos, textEnd);
            Span span{pos, textEnd, textEnd};
            if (cr >= 0 && (lf < 0 || cr < lf)) {
                span.end = cr;
                span.next = cr + width;
                if (span.next < textEnd && unit(span.next) == u'\n')
                    span.next += width;
            } else if (lf >= 0) {
                span.end = lf;
                span.next = lf + width;
            }
            if (!visit(span))
                return;
            pos = span.next;
        }
    }
    template<typename Visit>
    void forEachLine(Visit &&visit) const
    {
        forEachLine(std::forward<Visit>(visit), textBegin);
    }

    LineInfo classify(const Span &line) const
    {
        LineInfo info;
        const qsizetype first = skipBlanks(line.begin, line.end);
        if (first >= line.end)
            return info;
        const char16_t c = unit(first);
        if (c == u'[') {
            info.kind = LineKind::Header;
            const qsizetype close = find(u']', first + width, line.end);
            info.nameBegin = skipBlanks(first + width, close < 0 ? line.end : close);
            info.nameEnd = trimEnd(info.nameBegin, close < 0 ? line.end : close);
        } else if (c == u';') {
            info.kind = LineKind::Comment;
        } else if (const qsizetype eq = find(u'=', first, line.end); eq >= 0) {
            info.kind = LineKind::Key;
            info.equals = eq;
            info.nameBegin = first;
            info.nameEnd = trimEnd(first, eq);
        }
        return info;
    }

    // The first section of that name, from its header up to the next header.
    struct Section
    {
        bool found = false;
        Span header;
        Span lastKey;             // the last key line, else the header
        std::optional<Span> key;  // the first key line of the name asked for
        LineInfo keyInfo;
        std::optional<Span> bare; // the first line without '=' that names the key
        qsizetype end = 0;        // first byte after the section
    };

    // Finds the section and, when `key` is given, its key line; with
    // `wholeSection` it reads on to the section's end (what a write needs).
    Section section(const QString &name, const QString *key = nullptr, bool wholeSection = false) const
    {
        Section result;
        result.end = textEnd;
        forEachLine([&](const Span &line) {
            const LineInfo info = classify(line);
            if (!result.found) {
                if (info.kind == LineKind::Header && nameEquals(info.nameBegin, info.nameEnd, name)) {
                    result.found = true;
                    result.header = result.lastKey = line;
                }
                return true;
            }
            if (info.kind == LineKind::Header) {
                result.end = line.begin;
                return false;
            }
            if (info.kind == LineKind::Key) {
                result.lastKey = line;
                if (key && !result.key && nameEquals(info.nameBegin, info.nameEnd, *key)) {
                    result.key = line;
                    result.keyInfo = info;
                    return wholeSection;
                }
            } else if (info.kind == LineKind::Other && key && wholeSection && !result.bare) {
                const qsizetype begin = skipBlanks(line.begin, line.end);
                if (nameEquals(begin, trimEnd(begin, line.end), *key))
                    result.bare = line;
            }
            return true;
        });
        return result;
    }

    // The line ending new lines get: the file's first one, CRLF without any.
    QByteArray newLineEnding() const
    {
        QByteArray eol;
        forEachLine([&](const Span &line) {
            if (line.next > line.end) {
                eol = bytes.mid(line.end, line.next - line.end);
                return false;
            }
            return true;
        });
        return eol.isEmpty() ? *encodeText(QStringLiteral("\r\n"), encoding.encoding) : eol;
    }

    // Whether the text ends without a line ending (and is not empty).
    bool lastLineOpen() const
    {
        if (textEnd <= textBegin)
            return false;
        const char16_t last = unit(textEnd - width);
        return last != u'\n' && last != u'\r';
    }
};

// Text a settings file holds as Notepad saves it: UTF-8 without a byte
// order mark (plain ASCII reads the same either way).
bool readsAsUtf8(QByteArrayView bytes)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

Document load(const QString &fileName, IniText text = IniText::GameFile)
{
    Document doc;
    if (fileName.isEmpty())
        return doc;
    doc.path = resolveWritablePath(fileName);
    if (!readRegularFile(doc.path, doc.bytes))
        return doc;
    doc.exists = true;
    doc.encoding = detectEncoding(doc.bytes);
    if (text == IniText::SettingsFile && doc.encoding.bomLength == 0 && readsAsUtf8(doc.bytes))
        doc.encoding = {Encoding::Utf8, 0};
    doc.width = codeUnitWidth(doc.encoding.encoding);
    doc.textBegin = doc.encoding.bomLength;
    doc.textEnd = doc.textBegin + (doc.bytes.size() - doc.textBegin) / doc.width * doc.width;
    return doc;
}

[[noreturn]] void refuse(const QString &path)
{
    throw EIniFileException(Texts::unableToWrite(path));
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// Not writable for us, or with no write bit at all: the latter is what a
// read-only file or folder looks like, and is refused even for a superuser,
// as Windows refuses a read-only file to everyone.
bool isReadOnly(const QFileInfo &info)
{
    const auto perms = info.permissions();
    return !(perms & QFileDevice::WriteUser)
           || !(perms & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

// Replaces the file with the pieces joined: a temporary file beside it,
// renamed over it, with the old file's permissions. The pieces are written
// one after the other, so the new content is never held whole in memory.
void writeAtomically(const QString &path, std::initializer_list<QByteArrayView> pieces)
{
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir() || isReadOnly(folder))
        refuse(path);
    if (info.exists() && (!info.isFile() || isReadOnly(info)))
        refuse(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        refuse(path);
    if (info.exists())
        file.setPermissions(info.permissions());
    for (QByteArrayView piece : pieces) {
        if (file.write(piece.data(), piece.size()) != piece.size()) {
            file.cancelWriting();
            refuse(path);
        }
    }
    if (!file.commit())
        refuse(path);
}

// The writes splice bytes: only the new value and new lines are encoded;
// every other byte, even one not valid in the file's encoding, is kept.

QByteArray encodeOrRefuse(const Document &doc, const QString &text, const QString &path)
{
    auto bytes = encodeText(text, doc.encoding.encoding);
    if (!bytes)
        refuse(path);
    return *bytes;
}

QByteArray newLines(const Document &doc, const QString &path, const QStringList &texts)
{
    const QByteArray eol = doc.newLineEnding();
    QByteArray bytes;
    for (const QString &text : texts)
        bytes += encodeOrRefuse(doc, text, path) + eol;
    return bytes;
}

// In the key's line, from the first non-blank after '=' up to the blanks
// before an inline comment, or else to the line's end.
void replaceValue(const Document &doc, const QString &path, const Span &line, const LineInfo &info,
                  const QString &value)
{
    const qsizetype start = doc.skipBlanks(info.equals + doc.width, line.end);
    const qsizetype comment = doc.find(u';', info.equals + doc.width, line.end);
    const qsizetype end = comment >= 0 ? doc.trimEnd(start, comment) : line.end;
    if (doc.decode(start, doc.trimEnd(start, end)) == value)
        return;
    const QByteArray encoded = encodeOrRefuse(doc, value, path);
    const QByteArrayView bytes(doc.bytes);
    writeAtomically(path, {bytes.first(start), encoded, bytes.sliced(end)});
}

// A bare line naming the key becomes its key line, as on Windows.
void completeBareLine(const Document &doc, const QString &path, const Span &line, const QString &value)
{
    const qsizetype end = doc.trimEnd(line.begin, line.end);
    const QByteArray encoded = encodeOrRefuse(doc, QLatin1Char('=') + value, path);
    const QByteArrayView bytes(doc.bytes);
    writeAtomically(path, {bytes.first(end), encoded, bytes.sliced(line.end)});
}

// New lines after `after`, giving that line an ending if it has none.
void insertAfter(const Document &doc, const QString &path, const Span &after, const QStringList &texts)
{
    const QByteArray inserted = (after.next == after.end ? doc.newLineEnding() : QByteArray())
                                + newLines(doc, path, texts);
    const QByteArrayView bytes(doc.bytes);
    writeAtomically(path, {bytes.first(after.next), inserted, bytes.sliced(after.next)});
}

void insertKey(const Document &doc, const QString &path, const Span &lastKey, const QString &key,
               const QString &value)
{
    insertAfter(doc, path, lastKey, {key + QLatin1Char('=') + value});
}

// At the end of the text (before a stray byte of a UTF-16 file).
void appendSection(const Document &doc, const QString &path, const QString &section, const QString &key,
                   const QString &value)
{
    const QByteArray inserted = (doc.lastLineOpen() ? doc.newLineEnding() : QByteArray())
                                + newLines(doc, path, {QLatin1Char('[') + section + QLatin1Char(']'),
                                                       key + QLatin1Char('=') + value});
    const QByteArrayView bytes(doc.bytes);
    writeAtomically(path, {bytes.first(doc.textEnd), inserted, bytes.sliced(doc.textEnd)});
}

} // namespace

bool isStorableKeyName(const QString &name)
{
    return !name.isEmpty() && !isBlank(name.front()) && !isBlank(name.back()) && !hasLineBreak(name)
           && !name.contains(QLatin1Char('=')) && !name.startsWith(QLatin1Char(';'))
           && !name.startsWith(QLatin1Char('['));
}

TIniFile::TIniFile(const QString &fileName, IniText text)
    : m_fileName(fileName)
    , m_text(text)
{
}

void TIniFile::makeRoomFor(const QStringList &texts)
{
    if (m_text != IniText::SettingsFile || m_fileName.isEmpty())
        return;
    const Document doc = load(m_fileName, m_text);
    if (std::all_of(texts.cbegin(), texts.cend(), [&](const QString &t) { return encodeText(t, doc.encoding.encoding).has_value(); }))
        return;
    // The code page cannot hold it: the file becomes UTF-8 with a byte
    // order mark, every line as it was.
    QByteArray bytes("\xEF\xBB\xBF");
    if (doc.exists)
        bytes += decodeText(QByteArrayView(doc.bytes).sliced(doc.textBegin), doc.encoding.encoding).toUtf8();
    writeAtomically(doc.path.isEmpty() ? m_fileName : doc.path, {QByteArrayView(bytes)});
}

TIniFile::~TIniFile() = default;

QString TIniFile::ReadString(const QString &section, const QString &key,
                             const QString &defaultValue) const
{
    const Document doc = load(m_fileName, m_text);
    const QString keyName = trimBlanks(key);
    const Document::Section found = doc.section(trimBlanks(section), &keyName);
    if (!found.key) {
        // Like the platform: trailing blanks of the default go, quotes too.
        QString value = defaultValue;
        while (!value.isEmpty() && isBlank(value.back()))
            value.chop(1);
        return stripQuotes(value).left(kMaxValueLength);
    }
    const Span &line = *found.key;
    qsizetype begin = doc.skipBlanks(found.keyInfo.equals + doc.width, line.end);
    qsizetype end = doc.trimEnd(begin, line.end);
    const auto quote = [&](qsizetype at) { return doc.unit(at) == u'"' || doc.unit(at) == u'\''; };
    if (end - begin >= 2 * doc.width && quote(begin) && doc.unit(begin) == doc.unit(end - doc.width)) {
        begin += doc.width;
        end -= doc.width;
    }
    // Only what can be returned is decoded: a code unit takes at most three
    // bytes in UTF-8, so this many bytes hold the first 2047 characters.
    const qsizetype room = (kMaxValueLength + 1) * (doc.width == 2 ? 2 : 4);
    return doc.decode(begin, qMin(end, begin + room)).left(kMaxValueLength);
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    return parseInteger(ReadString(section, key, QString())).value_or(defaultValue);
}

QDate TIniFile::ReadDate(const QString &section, const QString &key, const QDate &defaultValue,
                         const QString &dateFormat, int currentYear) const
{
    const QString text = ReadString(section, key, QString());
    if (text.isEmpty())
        return defaultValue;
    const QDate date = parseShortDate(text, dateFormat, currentYear);
    return date.isValid() ? date : defaultValue;
}

void TIniFile::ReadSection(const QString &section, QStringList &keys) const
{
    keys = ReadSection(section);
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    const Document doc = load(m_fileName, m_text);
    QStringList keys;
    const Document::Section found = doc.section(trimBlanks(section));
    if (!found.found)
        return keys;
    QSet<QString> listed; // case-folded names
    doc.forEachLine(
        [&](const Span &line) {
            if (line.begin >= found.end)
                return false;
            const LineInfo info = doc.classify(line);
            // A "=value" line has no name to list.
            if (info.kind != LineKind::Key || info.nameEnd == info.nameBegin)
                return true;
            const QString name = doc.decode(info.nameBegin, info.nameEnd);
            const QString folded = name.toCaseFolded();
            if (!listed.contains(folded)) {
                listed.insert(folded);
                keys.append(name);
            }
            return true;
        },
        found.header.next);
    return keys;
}

void TIniFile::ReadSections(QStringList &sections) const
{
    sections = ReadSections();
}

QStringList TIniFile::ReadSections() const
{
    const Document doc = load(m_fileName, m_text);
    QStringList sections;
    doc.forEachLine([&](const Span &line) {
        const LineInfo info = doc.classify(line);
        if (info.kind == LineKind::Header)
            sections.append(doc.decode(info.nameBegin, info.nameEnd));
        return true;
    });
    return sections;
}

bool TIniFile::SectionExists(const QString &section) const
{
    return !ReadSection(section).isEmpty();
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    const Document doc = load(m_fileName, m_text);
    const QString keyName = trimBlanks(key);
    return doc.section(trimBlanks(section), &keyName).key.has_value();
}

void TIniFile::WriteString(const QString &sectionArg, const QString &keyArg, const QString &value)
{
    const QString section = trimBlanks(sectionArg);
    const QString key = trimBlanks(keyArg);
    makeRoomFor({section, key, value});
    const Document doc = load(m_fileName, m_text);
    const QString path = doc.path.isEmpty() ? m_fileName : doc.path;
    // An empty key is a valid argument; any other must be storable.
    if (m_fileName.isEmpty() || hasLineBreak(section) || section.contains(QLatin1Char(']'))
        || (!key.isEmpty() && !isStorableKeyName(key)) || hasLineBreak(value))
        refuse(path);

    const Document::Section found = doc.section(section, &key, true);
    if (!found.found) {
        appendSection(doc, path, section, key, value);
        return;
    }
    if (found.key)
        replaceValue(doc, path, *found.key, found.keyInfo, value);
    else if (found.bare)
        completeBareLine(doc, path, *found.bare, value);
    else
        insertKey(doc, path, found.lastKey, key, value);
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteDate(const QString &section, const QString &key, const QDate &value,
                         const QString &dateFormat)
{
    WriteString(section, key, formatShortDate(value, dateFormat));
}

void TIniFile::DeleteKey(const QString &section, const QString &key)
{
    const Document doc = load(m_fileName, m_text);
    const QString keyName = trimBlanks(key);
    const Document::Section found = doc.section(trimBlanks(section), &keyName);
    if (!doc.exists || !found.key)
        return;
    const QByteArrayView bytes(doc.bytes);
    writeAtomically(doc.path, {bytes.first(found.key->begin), bytes.sliced(found.key->next)});
}

namespace {

// The line `lineNumber` (counted from 1) of the file, if it has one.
std::optional<Span> lineAt(const Document &doc, int lineNumber)
{
    std::optional<Span> target;
    int number = 0;
    doc.forEachLine([&](const Span &line) {
        if (++number < lineNumber)
            return true;
        if (number == lineNumber)
            target = line;
        return false;
    });
    return target;
}

// The key line of `key` at that line, with what classify() says of it.
std::optional<std::pair<Span, LineInfo>> keyLineAt(const Document &doc, int lineNumber, const QString &key)
{
    const std::optional<Span> line = doc.exists ? lineAt(doc, lineNumber) : std::nullopt;
    if (!line)
        return std::nullopt;
    const LineInfo info = doc.classify(*line);
    if (info.kind != LineKind::Key || !sameName(doc.decode(info.nameBegin, info.nameEnd), key))
        return std::nullopt;
    return std::pair{*line, info};
}

// What a line names, as bytes: from its first non-blank up to a '=', or
// else up to an inline comment, trimmed; and where the part a replacement
// takes ends (before the comment and the blanks before it).
struct NamedLine
{
    Span line;
    qsizetype begin = 0, nameEnd = 0, end = 0;
};

std::optional<NamedLine> namedLineAt(const Document &doc, int lineNumber, const QString &name)
{
    const std::optional<Span> line = doc.exists ? lineAt(doc, lineNumber) : std::nullopt;
    if (!line)
        return std::nullopt;
    NamedLine named{*line, doc.skipBlanks(line->begin, line->end), 0, 0};
    const qsizetype comment = doc.find(u';', named.begin, line->end);
    named.end = comment >= 0 ? doc.trimEnd(named.begin, comment) : doc.trimEnd(named.begin, line->end);
    const qsizetype eq = doc.find(u'=', named.begin, named.end);
    named.nameEnd = doc.trimEnd(named.begin, eq >= 0 ? eq : named.end);
    if (named.begin >= line->end || doc.unit(named.begin) == u'[' || doc.unit(named.begin) == u';'
        || !sameName(doc.decode(named.begin, named.nameEnd), trimBlanks(name)))
        return std::nullopt;
    return named;
}

} // namespace

bool TIniFile::WriteStringAtLine(int lineNumber, const QString &keyArg, const QString &value)
{
    const Document doc = load(m_fileName, m_text);
    if (hasLineBreak(value))
        return false;
    const auto target = keyLineAt(doc, lineNumber, trimBlanks(keyArg));
    if (!target)
        return false;
    replaceValue(doc, doc.path, target->first, target->second, value);
    return true;
}

std::optional<QString> TIniFile::ValueAtLine(int lineNumber, const QString &key) const
{
    const Document doc = load(m_fileName, m_text);
    const auto target = keyLineAt(doc, lineNumber, trimBlanks(key));
    if (!target)
        return std::nullopt;
    const auto &[line, info] = *target;
    const qsizetype start = doc.skipBlanks(info.equals + doc.width, line.end);
    const qsizetype comment = doc.find(u';', info.equals + doc.width, line.end);
    return doc.decode(start, doc.trimEnd(start, comment >= 0 ? comment : line.end));
}

bool TIniFile::InsertKeyAfterLine(int lineNumber, const QString &keyArg, const QString &value)
{
    const Document doc = load(m_fileName, m_text);
    const QString key = trimBlanks(keyArg);
    if (!isStorableKeyName(key) || hasLineBreak(value))
        refuse(doc.path.isEmpty() ? m_fileName : doc.path);
    const std::optional<Span> line = doc.exists ? lineAt(doc, lineNumber) : std::nullopt;
    if (!line)
        return false;
    insertKey(doc, doc.path, *line, key, value);
    return true;
}

bool TIniFile::InsertLineAfter(int lineNumber, const QString &text)
{
    const Document doc = load(m_fileName, m_text);
    if (hasLineBreak(text))
        refuse(doc.path.isEmpty() ? m_fileName : doc.path);
    const std::optional<Span> line = doc.exists ? lineAt(doc, lineNumber) : std::nullopt;
    if (!line)
        return false;
    insertAfter(doc, doc.path, *line, {text});
    return true;
}

bool TIniFile::ReplaceLineAt(int lineNumber, const QString &name, const QString &text)
{
    const Document doc = load(m_fileName, m_text);
    if (hasLineBreak(text) || trimBlanks(text).isEmpty())
        refuse(doc.path.isEmpty() ? m_fileName : doc.path);
    const auto named = namedLineAt(doc, lineNumber, name);
    if (!named)
        return false;
    if (doc.decode(named->begin, named->end) == text)
        return true;
    const QByteArray encoded = encodeOrRefuse(doc, text, doc.path);
    const QByteArrayView bytes(doc.bytes);
    writeAtomically(doc.path, {bytes.first(named->begin), encoded, bytes.sliced(named->end)});
    return true;
}

void TIniFile::AppendLines(const QStringList &lines, const QString &likeFile)
{
    const Document doc = load(m_fileName, m_text);
    const QString path = doc.path.isEmpty() ? m_fileName : doc.path;
    for (const QString &line : lines) {
        if (hasLineBreak(line))
            refuse(path);
    }
    if (doc.exists) {
        const QByteArray inserted = (doc.lastLineOpen() ? doc.newLineEnding() : QByteArray()) + newLines(doc, path, lines);
        const QByteArrayView bytes(doc.bytes);
        writeAtomically(path, {bytes.first(doc.textEnd), inserted, bytes.sliced(doc.textEnd)});
        return;
    }
    Document like = load(likeFile);
    if (!like.exists) {
        like.width = 1; // a Windows-1251 file with CRLF, as a new profile file
    }
    const QByteArray bom = like.bytes.left(like.textBegin);
    like.path = path;
    writeAtomically(path, {QByteArrayView(bom), QByteArrayView(newLines(like, path, lines))});
}

bool TIniFile::DeleteLineAt(int lineNumber, const QString &name)
{
    const Document doc = load(m_fileName, m_text);
    const auto named = namedLineAt(doc, lineNumber, name);
    if (!named)
        return false;
    const QByteArrayView bytes(doc.bytes);
    writeAtomically(doc.path, {bytes.first(named->line.begin), bytes.sliced(named->line.next)});
    return true;
}

void TIniFile::UpdateFile()
{
}

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    writeAtomically(path, {QByteArrayView(bytes)});
}

} // namespace Kvelar
