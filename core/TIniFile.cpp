#include "TIniFile.h"

#include "GamePaths.h"
#include "Numbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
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

qsizetype firstNonBlank(QStringView text, qsizetype from = 0)
{
    while (from < text.size() && isBlank(text[from]))
        ++from;
    return from;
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

struct Line
{
    qsizetype begin = 0; // first byte of the text
    qsizetype end = 0;   // first byte of the line ending
    qsizetype next = 0;  // first byte of the next line
    QString text;
    LineKind kind = LineKind::Other;
    QString name;        // header: section name; key line: key name
    qsizetype equals = -1;
};

void classify(Line &line)
{
    const QString &t = line.text;
    const qsizetype first = firstNonBlank(t);
    if (first >= t.size())
        return;
    if (t[first] == QLatin1Char('[')) {
        line.kind = LineKind::Header;
        const qsizetype close = t.indexOf(QLatin1Char(']'), first + 1);
        line.name = trimBlanks(QStringView(t).mid(first + 1, close < 0 ? -1 : close - first - 1));
    } else if (t[first] == QLatin1Char(';')) {
        line.kind = LineKind::Comment;
    } else if (const qsizetype eq = t.indexOf(QLatin1Char('=')); eq >= 0) {
        line.kind = LineKind::Key;
        line.equals = eq;
        line.name = trimBlanks(QStringView(t).left(eq));
    }
}

// One reading of the file, with the byte range of every line so that a
// write can splice new bytes in and keep all others.
struct Document
{
    QString path;
    bool exists = false;
    QByteArray bytes;
    DetectedEncoding encoding;
    std::vector<Line> lines;

    // The first section of that name: header line and one past its last line.
    std::optional<std::pair<size_t, size_t>> section(const QString &name) const
    {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind == LineKind::Header && sameName(lines[i].name, name)) {
                size_t end = i + 1;
                while (end < lines.size() && lines[end].kind != LineKind::Header)
                    ++end;
                return std::make_pair(i, end);
            }
        }
        return std::nullopt;
    }

    std::optional<size_t> keyLine(const QString &sectionName, const QString &key) const
    {
        const auto range = section(sectionName);
        if (!range)
            return std::nullopt;
        for (size_t i = range->first + 1; i < range->second; ++i) {
            if (lines[i].kind == LineKind::Key && sameName(lines[i].name, key))
                return i;
        }
        return std::nullopt;
    }

    // The line ending new lines get: the file's first one, CRLF without any.
    QByteArray newLineEnding() const
    {
        for (const Line &line : lines) {
            if (line.next > line.end)
                return bytes.mid(line.end, line.next - line.end);
        }
        return *encodeText(QStringLiteral("\r\n"), encoding.encoding);
    }
};

Document load(const QString &fileName)
{
    Document doc;
    if (fileName.isEmpty())
        return doc;
    doc.path = resolveWritablePath(fileName);
    QFile file(doc.path);
    if (!QFileInfo(doc.path).isFile() || !file.open(QIODevice::ReadOnly))
        return doc;
    doc.exists = true;
    doc.bytes = file.readAll();
    doc.encoding = detectEncoding(doc.bytes);

    const Encoding enc = doc.encoding.encoding;
    const int width = codeUnitWidth(enc);
    const qsizetype size = doc.bytes.size();
    const auto push = [&](qsizetype begin, qsizetype end, qsizetype next) {
        Line line;
        line.begin = begin;
        line.end = end;
        line.next = next;
        line.text = decodeText(QByteArrayView(doc.bytes).sliced(begin, end - begin), enc);
        classify(line);
        doc.lines.push_back(std::move(line));
    };
    qsizetype pos = doc.encoding.bomLength, lineStart = pos;
    while (pos + width <= size) {
        const char16_t unit = codeUnitAt(doc.bytes, pos, enc);
        if (unit == u'\n') {
            push(lineStart, pos, pos + width);
            pos += width;
            lineStart = pos;
        } else if (unit == u'\r') {
            const qsizetype end = pos;
            pos += width;
            if (pos + width <= size && codeUnitAt(doc.bytes, pos, enc) == u'\n')
                pos += width;
            push(lineStart, end, pos);
            lineStart = pos;
        } else {
            pos += width;
        }
    }
    if (lineStart < size)
        push(lineStart, size, size);
    return doc;
}

[[noreturn]] void refuse(const QString &path)
{
    throw EIniFileException(QStringLiteral("Unable to write to %1").arg(path));
}

QByteArray encodeOrRefuse(const Document &doc, const QString &text, const QString &path)
{
    auto bytes = encodeText(text, doc.encoding.encoding);
    if (!bytes)
        refuse(path);
    return *bytes;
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

// Replaces the file with `bytes`: a temporary file beside it, renamed over
// it, with the old file's permissions.
void writeAtomically(const QString &path, const QByteArray &bytes)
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
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        refuse(path);
    }
    if (!file.commit())
        refuse(path);
}

} // namespace

TIniFile::TIniFile(const QString &fileName)
    : m_fileName(fileName)
{
}

TIniFile::~TIniFile()
{
    UpdateFile();
}

QString TIniFile::ReadString(const QString &section, const QString &key,
                             const QString &defaultValue) const
{
    const Document doc = load(m_fileName);
    QString value;
    if (const auto line = doc.keyLine(trimBlanks(section), trimBlanks(key))) {
        const Line &l = doc.lines[*line];
        value = stripQuotes(trimBlanks(QStringView(l.text).mid(l.equals + 1)));
    } else {
        // Like the platform: trailing blanks of the default go, quotes too.
        value = defaultValue;
        while (!value.isEmpty() && isBlank(value.back()))
            value.chop(1);
        value = stripQuotes(value);
    }
    return value.left(kMaxValueLength);
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    return parseInteger(ReadString(section, key, QString())).value_or(defaultValue);
}

QDate TIniFile::ReadDate(const QString &section, const QString &key, const QDate &defaultValue,
                         const QString &dateFormat) const
{
    const QString text = ReadString(section, key, QString());
    if (text.isEmpty())
        return defaultValue;
    const QDate date = parseShortDate(text, dateFormat, QDate::currentDate().year());
    return date.isValid() ? date : defaultValue;
}

void TIniFile::ReadSection(const QString &section, QStringList &keys) const
{
    keys = ReadSection(section);
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    const Document doc = load(m_fileName);
    QStringList keys;
    const auto range = doc.section(trimBlanks(section));
    if (!range)
        return keys;
    for (size_t i = range->first + 1; i < range->second; ++i) {
        const Line &line = doc.lines[i];
        if (line.kind != LineKind::Key)
            continue;
        const bool listed = std::any_of(keys.cbegin(), keys.cend(),
                                        [&](const QString &k) { return sameName(k, line.name); });
        if (!listed)
            keys.append(line.name);
    }
    return keys;
}

void TIniFile::ReadSections(QStringList &sections) const
{
    sections = ReadSections();
}

QStringList TIniFile::ReadSections() const
{
    const Document doc = load(m_fileName);
    QStringList sections;
    for (const Line &line : doc.lines) {
        if (line.kind == LineKind::Header)
            sections.append(line.name);
    }
    return sections;
}

bool TIniFile::SectionExists(const QString &section) const
{
    return !ReadSection(section).isEmpty();
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    const Document doc = load(m_fileName);
    return doc.keyLine(trimBlanks(section), trimBlanks(key)).has_value();
}

void TIniFile::WriteString(const QString &sectionArg, const QString &keyArg, const QString &value)
{
    const QString section = trimBlanks(sectionArg);
    const QString key = trimBlanks(keyArg);
    const Document doc = load(m_fileName);
    const QString path = doc.path.isEmpty() ? m_fileName : doc.path;
    if (m_fileName.isEmpty() || hasLineBreak(section) || section.contains(QLatin1Char(']'))
        || hasLineBreak(key) || key.contains(QLatin1Char('=')) || key.startsWith(QLatin1Char(';'))
        || key.startsWith(QLatin1Char('[')) || hasLineBreak(value))
        refuse(path);

    const QByteArray &old = doc.bytes;
    QByteArray out;
    const auto newLines = [&](const QStringList &texts) {
        const QByteArray eol = doc.newLineEnding();
        QByteArray bytes;
        for (const QString &text : texts)
            bytes += encodeOrRefuse(doc, text, path) + eol;
        return bytes;
    };
    // New lines after line `after`, giving that line an ending if it had none.
    const auto insertAfter = [&](const Line &after, const QStringList &texts) {
        QByteArray result = old.left(after.next);
        if (after.next == after.end)
            result += doc.newLineEnding();
        return result + newLines(texts) + old.mid(after.next);
    };

    const auto range = doc.section(section);
    const QString keyValue = key + QLatin1Char('=') + value;
    if (!range) {
        if (doc.lines.empty())
            out = old.left(doc.encoding.bomLength) + newLines({QLatin1Char('[') + section + QLatin1Char(']'), keyValue});
        else
            out = insertAfter(doc.lines.back(), {QLatin1Char('[') + section + QLatin1Char(']'), keyValue});
    } else if (const auto found = doc.keyLine(section, key)) {
        const Line &line = doc.lines[*found];
        const QString &t = line.text;
        const qsizetype start = firstNonBlank(t, line.equals + 1);
        const qsizetype comment = t.indexOf(QLatin1Char(';'), line.equals + 1);
        qsizetype end = t.size();
        if (comment >= 0) {
            end = comment;
            while (end > start && isBlank(t[end - 1]))
                --end;
        }
        QStringView oldValue = QStringView(t).mid(start, end - start);
        while (!oldValue.isEmpty() && isBlank(oldValue.back()))
            oldValue.chop(1);
        if (oldValue == value)
            return;
        const QString text = t.left(start) + value + t.mid(end);
        out = old.left(line.begin) + encodeOrRefuse(doc, text, path) + old.mid(line.end);
    } else {
        // A bare line naming the key becomes its key line, as on Windows.
        std::optional<size_t> bare;
        size_t lastKey = range->first;
        for (size_t i = range->first + 1; i < range->second; ++i) {
            const Line &line = doc.lines[i];
            if (line.kind == LineKind::Key)
                lastKey = i;
            else if (!bare && line.kind == LineKind::Other && sameName(trimBlanks(line.text), key))
                bare = i;
        }
        if (bare) {
            const Line &line = doc.lines[*bare];
            QString text = line.text;
            while (!text.isEmpty() && isBlank(text.back()))
                text.chop(1);
            text += QLatin1Char('=') + value;
            out = old.left(line.begin) + encodeOrRefuse(doc, text, path) + old.mid(line.end);
        } else {
            out = insertAfter(doc.lines[lastKey], {keyValue});
        }
    }
    writeAtomically(path, out);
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
    const Document doc = load(m_fileName);
    const auto found = doc.keyLine(trimBlanks(section), trimBlanks(key));
    if (!doc.exists || !found)
        return;
    const Line &line = doc.lines[*found];
    writeAtomically(doc.path, doc.bytes.left(line.begin) + doc.bytes.mid(line.next));
}

void TIniFile::UpdateFile()
{
}

QString formatShortDate(const QDate &date, const QString &dateFormat)
{
    return QLocale::c().toString(date, dateFormat);
}

QDate parseShortDate(const QString &text, const QString &dateFormat, int currentYear)
{
    // The order of day, month and year as the format gives them.
    QString order;
    bool quoted = false;
    for (QChar c : dateFormat) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y'))
                 && !order.contains(c))
            order += c;
    }
    if (order.size() != 3)
        order = QStringLiteral("dMy");

    QList<int> numbers;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!text[i].isDigit()) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < text.size() && text[j].isDigit())
            ++j;
        if (j - i > 4)
            return {};
        numbers.append(QStringView(text).mid(i, j - i).toInt());
        i = j;
    }
    int day = 0, month = 0, year = currentYear;
    if (numbers.size() == 3) {
        for (int k = 0; k < 3; ++k) {
            const QChar part = order[k];
            (part == QLatin1Char('d') ? day : part == QLatin1Char('M') ? month : year) = numbers[k];
        }
        if (year < 100) {
            year += (currentYear / 100) * 100;
            if (year > currentYear + 50)
                year -= 100;
            else if (year <= currentYear - 50)
                year += 100;
        }
    } else if (numbers.size() == 2) {
        const bool dayFirst = order.indexOf(QLatin1Char('d')) < order.indexOf(QLatin1Char('M'));
        day = numbers[dayFirst ? 0 : 1];
        month = numbers[dayFirst ? 1 : 0];
    } else {
        return {};
    }
    return QDate(year, month, day);
}

} // namespace Kvelar
