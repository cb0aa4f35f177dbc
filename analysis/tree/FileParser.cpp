// Reading one file of a tree: its lines into headers, key lines, includes
// and notes, in one pass over its bytes. Where the files go and how they are
// put together is Prefetcher.h's and TreeAssembler.cpp's.
#include "analysis/tree/TreeFile.h"

#include "core/TextCodec.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include <bit>
#include <cstring>

namespace Kvelar {
namespace {

bool isAscii(const char *begin, const char *end)
{
#if defined(__SSE2__) || defined(_M_X64)
    for (; end - begin >= 16; begin += 16) {
        if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(begin))))
            return false;
    }
#endif
    for (const char *p = begin; p < end; ++p) {
        if (uchar(*p) >= 0x80)
            return false;
    }
    return true;
}

// Where a line ends: at the first CR or LF.
const char *lineEnd(const char *p, const char *end)
{
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        if (const unsigned stops = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)))))
            return p + std::countr_zero(stops);
    }
#endif
    for (; p < end; ++p) {
        if (*p == '\n' || *p == '\r')
            return p;
    }
    return end;
}

void trim(const char *&begin, const char *&end)
{
    while (begin < end && uchar(*begin) <= 0x20)
        ++begin;
    while (end > begin && uchar(end[-1]) <= 0x20)
        --end;
}


// The first place of each character a line's reading turns on, found in
// one pass over the line: most lines are short, and a search per
// character would cost more than the line. Marks after a comment that no
// quote precedes may be left unset: nothing there is read.
struct LineMarks
{
    const char *stop = nullptr; // the line's end: its first CR or LF
    const char *semicolon = nullptr, *slash = nullptr, *quote = nullptr, *equals = nullptr;
    const char *high = nullptr; // the first byte outside ASCII
};

inline void markLineByte(LineMarks &m, const char *at)
{
    const char **first = nullptr;
    switch (*at) {
    case ';': first = &m.semicolon; break;
    case '/': first = &m.slash; break;
    case '"': first = &m.quote; break;
    case '=': first = &m.equals; break;
    default: m.stop = at; return;
    }
    if (!*first)
        *first = at;
}

LineMarks scanLine(const char *p, const char *end)
{
    LineMarks m;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), semicolon = _mm_set1_epi8(';'),
                  slash = _mm_set1_epi8('/'), quote = _mm_set1_epi8('"'), equals = _mm_set1_epi8('=');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const auto mask = [&v](__m128i c) { return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c))); };
        // Only what comes before the line's end counts.
        const unsigned stops = mask(lf) | mask(cr);
        const unsigned before = stops ? (1u << std::countr_zero(stops)) - 1 : 0xFFFFu;
        const auto first = [p, before](const char *&at, unsigned bits) {
            if (!at && (bits &= before))
                at = p + std::countr_zero(bits);
        };
        first(m.semicolon, mask(semicolon));
        first(m.slash, mask(slash));
        first(m.quote, mask(quote));
        first(m.equals, mask(equals));
        first(m.high, unsigned(_mm_movemask_epi8(v)));
        if (stops) {
            m.stop = p + std::countr_zero(stops);
            return m;
        }
        // Past a comment that no quote opened before, only the line's end
        // matters (the comments of most lines are their longest part).
        if (!m.quote && (m.semicolon || (m.slash && m.slash + 1 < end && m.slash[1] == '/'))) {
            m.stop = lineEnd(p + 16, end);
            return m;
        }
    }
#endif
    for (; p < end; ++p) {
        const char c = *p;
        if (uchar(c) >= 0x80) {
            if (!m.high)
                m.high = p;
        } else if (c == '\n' || c == '\r' || c == ';' || c == '/' || c == '"' || c == '=') {
            markLineByte(m, p);
            if (m.stop)
                return m;
        }
    }
    m.stop = end;
    return m;
}

// Where the released engines cut a line's comment: at its first ';', or at
// its first '/' when a second one follows and it comes first; not at all
// when the line's first pair of double quotes encloses that place
// ("a;b" keeps its ';', and so does the rest of such a line). Only the
// first '/' counts: "a/b // note" has no comment.
const char *commentCut(const LineMarks &m)
{
    const char *e = m.stop;
    const char *comment = m.semicolon;
    if (const char *slash = m.slash; slash && slash + 1 < e && slash[1] == '/' && (!comment || slash < comment))
        comment = slash;
    if (!comment)
        return e;
    if (const char *open = m.quote; open && open < comment) {
        const auto close = static_cast<const char *>(std::memchr(open + 1, '"', size_t(e - open - 1)));
        if (close && close > comment)
            return e;
    }
    return comment;
}

// Reads one file's lines into a ParsedTreeFile, in one pass over its bytes.
class FileParser
{
public:
    FileParser(ParsedTreeFile &file, bool dltx, QuotedValues quotes)
        : f(file)
        , m_dltx(dltx)
        , m_spanLines(quotes == QuotedValues::SpanLines)
    {
    }

    void parse(QByteArray bytes)
    {
        DetectedEncoding enc = detectEncoding(bytes);
        qsizetype start = 0;
        if (enc.encoding == Encoding::Utf16LE || enc.encoding == Encoding::Utf16BE) {
            bytes = decodeText(QByteArrayView(bytes).sliced(enc.bomLength), enc.encoding).toUtf8();
            enc = {Encoding::Utf8, 0};
        } else if (enc.encoding == Encoding::Utf8) {
            f.bom = true;
            note(LoadEvent::Utf8Bom, 1, QString());
            // The released engines read the mark as part of the first line.
            if (m_dltx)
                start = enc.bomLength;
        }
        m_utf8 = enc.encoding == Encoding::Utf8;
        m_end = bytes.constData() + bytes.size();
        // Kept text is never longer than the file but for Windows-1251
        // letters turned into UTF-8, which make room for themselves.
        f.text.resize(bytes.size() + 16);
        m_text = f.text.data();
        m_keys.clear();
        m_out = 0;

        const char *p = bytes.constData() + start;
        f.bomLineBlank = start > 0;
        // With the mark, the first line would be as long as it is too long.
        const auto firstLineEnds = [&](int line, const char *lineStart, const char *stop) {
            if (line == 1 && stop - lineStart + start >= LongLine)
                f.bomLineBlank = false;
        };
        int line = 0;
        while (p < m_end) {
            ++line;
            const char *lineStart = p;
            while (p < m_end && uchar(*p) <= 0x20 && *p != '\n' && *p != '\r')
                ++p;
            if (p == m_end) {
                firstLineEnds(line, lineStart, p);
                break;
            }
            const char c = *p;
            if (c == '\n' || c == '\r') {
                firstLineEnds(line, lineStart, p);
                p = next(p);
                continue;
            }
            if (c == ';' || (c == '/' && p + 1 < m_end && p[1] == '/')) {
                const char *stop = lineEnd(p);
                if (stop - lineStart >= LongLine)
                    note(LoadEvent::LineTooLong, line, QString(), QString::number(stop - lineStart));
                firstLineEnds(line, lineStart, stop);
                p = next(stop);
                continue;
            }
            if (line == 1)
                f.bomLineBlank = false;
            const LineMarks marks = scanLine(p, m_end);
            const char *stop = marks.stop;
            if (stop - lineStart >= LongLine)
                note(LoadEvent::LineTooLong, line, QString(), QString::number(stop - lineStart));
            const char *ce = commentCut(marks);
            while (ce > p && uchar(ce[-1]) <= 0x20)
                --ce;
            const char *eq = marks.equals && marks.equals < ce ? marks.equals : nullptr;
            // A value whose quotes do not pair up reads on into the next lines.
            bool open = false;
            if (eq && marks.quote && marks.quote < ce) {
                for (const char *q = eq + 1; (q = static_cast<const char *>(std::memchr(q, '"', size_t(ce - q)))); ++q)
                    open = !open;
            }
            m_lineAscii = !marks.high || marks.high >= ce;
            readLine(p, ce, ce, eq, open, line);
            p = next(stop);
            if (m_spanning)
                p = readOn(p, line);
        }
        f.text.resize(m_out);
        f.text.squeeze();
        f.keys.assign(m_keys.cbegin(), m_keys.cend());
        // Kept for the thread's next file, unless a very large one made it big.
        if (m_keys.capacity() > KeptKeyRoom)
            m_keys = {};
        f.blocks.shrink_to_fit();
    }

private:
    // Where the line that holds `p` ends: at the first CR or LF.
    const char *lineEnd(const char *p) const { return Kvelar::lineEnd(p, m_end); }

    // The lines a value's open quote swallows, from `p` on, as the engines
    // read them: whole (comments too), each after a CRLF, up to the line
    // whose quote closes it. Returns where reading goes on.
    const char *readOn(const char *p, int &line)
    {
        m_spanning = false;
        const int firstLine = line;
        bool open = true;
        while (open && p < m_end) {
            const char *stop = lineEnd(p);
            ++line;
            room(2 + 3 * (stop - p), stop);
            m_text[m_out++] = '\r';
            m_text[m_out++] = '\n';
            m_lineAscii = false;
            appendText(p, stop);
            for (const char *q = p; (q = static_cast<const char *>(std::memchr(q, '"', size_t(stop - q)))); ++q)
                open = !open;
            p = next(stop);
        }
        TreeKey &key = m_keys.back();
        key.valueSize = quint16(qMin<qsizetype>(m_out - (key.textAt + key.nameSize), 0xFFFF));
        if (open)
            note(LoadEvent::UnclosedQuote, firstLine, QString::fromUtf8(m_text + key.textAt, key.nameSize));
        return p;
    }

    // Room in the kept text for `n` more bytes and the file's bytes after
    // `from`, which the text after them may take.
    void room(qsizetype n, const char *from)
    {
        if (const qsizetype need = m_out + n + (m_end - from) + 16; f.text.size() < need) {
            f.text.resize(need + f.text.size() / 2);
            m_text = f.text.data();
        }
    }

    // The start of the line after the end `stop`.
    const char *next(const char *stop) const
    {
        if (stop >= m_end)
            return m_end;
        if (*stop == '\r' && stop + 1 < m_end && stop[1] == '\n')
            return stop + 2;
        return stop + 1;
    }

    // b..e: the line without its comment, trimmed; `full`: where the text
    // the include name may take ends.
    void readLine(const char *b, const char *e, const char *full, const char *eq, bool quoteOpen, int line)
    {
        if (b == e)
            return;
        if (*b == '#') {
            if (QByteArrayView(b, e - b).indexOf(QByteArrayView("#include")) >= 0)
                include(QByteArrayView(b, full - b), line);
            return;
        }
        TreeBlock::Kind kind = TreeBlock::Define;
        const char *h = b;
        if (*b == '!' || *b == '@') {
            if (*b == '!' && e - b > 2 && b[1] == '!' && b[2] == '[') {
                kind = TreeBlock::Delete;
                h = b + 2;
            } else if (e - b > 1 && b[1] == '[') {
                kind = *b == '!' ? TreeBlock::Override : TreeBlock::OverrideOrCreate;
                h = b + 1;
            }
            if (kind != TreeBlock::Define)
                f.dltxFeature = true;
            if (!m_dltx) // the released engines see a key line
                kind = TreeBlock::Define, h = b;
        }
        if (*h == '[') {
            header(h, e, kind, line);
            return;
        }
        keyLine(b, e, eq && eq < e ? eq : nullptr, quoteOpen, line);
    }

    void include(QByteArrayView text, int line)
    {
        const qsizetype open = text.indexOf('"');
        const qsizetype close = open < 0 ? -1 : text.indexOf('"', open + 1);
        ParsedTreeFile::Include inc;
        inc.line = line;
        if (close > open)
            inc.name = decode(text.sliced(open + 1, close - open - 1));
        else
            inc.name = decode(text.sliced(text.indexOf(QByteArrayView("#include")) + 8)).trimmed();
        f.steps.push_back(-qint32(f.includes.size()) - 1);
        f.includes.push_back(std::move(inc));
    }

    void header(const char *b, const char *e, TreeBlock::Kind kind, int line)
    {
        m_open = -1;
        const char *bracket = static_cast<const char *>(std::memchr(b, ']', size_t(e - b)));
        if (!bracket) {
            note(LoadEvent::BadHeader, line, decode(QByteArrayView(b, e - b)));
            return;
        }
        TreeBlock block;
        block.kind = kind;
        block.line = line;
        block.name = lowerName(b + 1, bracket);
        block.nameHash = sectionNameHash(block.name);
        block.firstKey = quint32(m_keys.size());
        const char *rest = bracket + 1;
        if (rest < e && *rest == ':') {
            for (const char *from = rest + 1; from < e;) {
                const char *comma = static_cast<const char *>(std::memchr(from, ',', size_t(e - from)));
                const char *to = comma ? comma : e;
                const char *pb = from, *pe = to;
                from = to + 1;
                trim(pb, pe);
                if (pb == pe)
                    continue;
                if (kind != TreeBlock::Define && *pb == '!')
                    block.removedParents.append(parentName(pb + 1, pe));
                else
                    m_parentsRead.append(parentName(pb, pe));
            }
        } else if (QByteArrayView(rest, e - rest).contains(':')) {
            note(LoadEvent::ParentsDropped, line, block.name);
        }
        // Neighbouring sections mostly name the same parents: one list for
        // them all, and none made for a list that is there already.
        if (!m_parentsRead.isEmpty()) {
            if (m_parentsRead != m_lastParents)
                m_lastParents = m_parentsRead;
            block.parents = m_lastParents;
            m_parentsRead.clear();
        }
        m_open = qint32(f.blocks.size());
        f.steps.push_back(m_open);
        f.blocks.push_back(std::move(block));
    }

    void keyLine(const char *b, const char *e, const char *eq, bool quoteOpen, int line)
    {
        const char *nb = b, *ne = eq ? eq : e;
        trim(nb, ne);
        if (m_open < 0) {
            note(LoadEvent::KeyBeforeSection, line, decode(QByteArrayView(nb, ne - nb)));
            return;
        }
        TreeBlock &block = f.blocks[size_t(m_open)];
        TreeKeyLine::Op op = TreeKeyLine::Set;
        // DLTX reads these as operations in every section, plain ones too.
        if ((block.kind != TreeBlock::Define || m_dltx) && nb < ne) {
            if (*nb == '!')
                op = TreeKeyLine::Remove;
            else if (*nb == '>')
                op = TreeKeyLine::Append;
            else if (*nb == '<')
                op = TreeKeyLine::RemoveFromList;
            if (op != TreeKeyLine::Set)
                ++nb;
        }
        itemKey(block, nb, ne);
        const qsizetype nameAt = m_out;
        appendText(nb, ne);
        const qsizetype valueAt = m_out;
        if (eq) {
            // Kept as written (trimmed): the whitespace outside quotes, no
            // part of the value, is taken out when a value is read, which
            // is seldom, not for every line.
            const char *vb = eq + 1, *ve = e;
            trim(vb, ve);
            appendText(vb, ve);
            if (quoteOpen && m_spanLines)
                m_spanning = true; // the parse goes on into the next lines
            else if (quoteOpen)
                note(LoadEvent::UnclosedQuote, line, QString::fromUtf8(m_text + nameAt, valueAt - nameAt));
        }
        TreeKey key;
        key.textAt = quint32(nameAt);
        key.line = quint32(line) & 0x3FFFFFFF;
        key.op = op;
        key.nameSize = quint16(qMin<qsizetype>(valueAt - nameAt, 0xFFFF));
        key.valueSize = quint16(qMin<qsizetype>(m_out - valueAt, 0xFFFF));
        m_keys.push_back(key);
        ++block.keyCount;
    }

    // Notes the item keys a line names (b..e: its name as written), the
    // next of the block's key lines.
    void itemKey(TreeBlock &block, const char *b, const char *e)
    {
        // The item keys are ASCII and begin with c, s or q: most names are
        // ruled out by their first letter.
        const qsizetype size = e - b;
        const char first = size ? char(*b | 0x20) : 0;
        if (size < 4 || size > 10 || (first != 'c' && first != 's' && first != 'q'))
            return;
        for (size_t i = 0; i < itemKeyNames.size(); ++i) {
            const QByteArrayView known = itemKeyNames[i];
            if (size != known.size() || first != known[0])
                continue;
            // Equal, equal but for letter case, or other.
            bool exact = true, folded = true;
            for (qsizetype c = 0; c < size && folded; ++c) {
                if (b[c] == known[c])
                    continue;
                exact = false;
                folded = b[c] >= 'A' && b[c] <= 'Z' && b[c] + 32 == known[c];
            }
            if (!exact && folded)
                block.itemKeyCase = true;
            if (exact)
                block.itemKeys[i] = qint32(m_keys.size());
        }
    }

    void note(LoadEvent event, int line, const QString &subject, const QString &detail = QString())
    {
        f.notes.push_back({event, -1, line, subject, detail, -1, 0});
    }

    QString decode(QByteArrayView bytes) const
    {
        return m_utf8 ? QString::fromUtf8(bytes) : decodeText(bytes, Encoding::Cp1251);
    }

    // A section name as the game keys it: lower-cased.
    QString lowerName(const char *b, const char *e) const
    {
        if (!isAscii(b, e))
            return decode(QByteArrayView(b, e - b)).toLower();
        QString name(e - b, Qt::Uninitialized);
        QChar *out = name.data();
        for (const char *p = b; p < e; ++p)
            *out++ = QLatin1Char(*p >= 'A' && *p <= 'Z' ? char(*p + 32) : *p);
        return name;
    }

    // Parents repeat from section to section: one copy of each name.
    QString parentName(const char *b, const char *e)
    {
        const QByteArrayView bytes(b, e - b);
        for (const QString &known : m_parents) {
            if (known.size() == bytes.size() && QLatin1StringView(bytes).compare(known, Qt::CaseInsensitive) == 0
                && isAscii(b, e))
                return known;
        }
        QString name = lowerName(b, e);
        if (m_parents.size() < 16)
            m_parents.append(name);
        return name;
    }

    // The text is UTF-8 whatever the file's encoding.
    void appendText(const char *b, const char *e)
    {
        if (m_utf8 || m_lineAscii || isAscii(b, e)) {
            std::memcpy(m_text + m_out, b, size_t(e - b));
            m_out += e - b;
            return;
        }
        appendConverted(b, e);
    }

    Q_NEVER_INLINE void appendConverted(const char *b, const char *e)
    {
        const QByteArray utf8 = decodeText(QByteArrayView(b, e - b), Encoding::Cp1251).toUtf8();
        if (f.text.size() < m_out + utf8.size() + (m_end - e) + 16) {
            f.text.resize(m_out + utf8.size() + (m_end - e) * 2 + 16);
            m_text = f.text.data();
        }
        std::memcpy(m_text + m_out, utf8.constData(), size_t(utf8.size()));
        m_out += utf8.size();
    }

    // A file's key lines are gathered in room each thread keeps (memory
    // fresh from the system costs a fault a page), then copied out once.
    static constexpr size_t KeptKeyRoom = 1 << 16;
    static inline thread_local std::vector<TreeKey> threadKeys;
    std::vector<TreeKey> &m_keys = threadKeys; // looked up once a file
    ParsedTreeFile &f;
    const bool m_dltx;
    const bool m_spanLines;
    bool m_spanning = false; // the last key line's value reads on
    bool m_utf8 = false;
    bool m_lineAscii = false; // the line being read has no byte outside ASCII
    const char *m_end = nullptr;
    char *m_text = nullptr; // f.text's bytes
    qsizetype m_out = 0; // the text's length so far
    qint32 m_open = -1;
    QStringList m_parents;
    QStringList m_lastParents;
    QStringList m_parentsRead; // the header's, kept for its room
};


} // namespace

void parseTreeFile(ParsedTreeFile &file, QByteArray bytes, bool dltx, QuotedValues quotes)
{
    FileParser(file, dltx, quotes).parse(std::move(bytes));
}

} // namespace Kvelar
