#include "analysis/GameTree.h"

#include "analysis/TreeFiles.h"
#include "core/GamePaths.h"
#include "core/TextCodec.h"

#include <QSet>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace Kvelar {

// One key line as kept: its name and value in the file's text.
struct TreeKey
{
    quint32 textAt = 0; // name, then value
    quint32 line : 30 = 0;
    quint32 op : 2 = TreeKeyLine::Set;
    quint16 nameSize = 0;
    quint16 valueSize = 0;
};
static_assert(sizeof(TreeKey) == 12);

// What one file's lines hold, read without regard to the files around it:
// so the files of a tree are read side by side and each read once.
struct ParsedTreeFile
{
    bool read = false;
    QString identity;
    QByteArray text; // UTF-8 names and values
    std::vector<TreeKey> keys;
    std::vector<TreeBlock> blocks; // file index unset; moved into the tree by its first reading
    std::vector<int> placed;       // where that tree holds each block
    std::vector<TreeBlock> *movedTo = nullptr; // that tree's blocks, while it is being loaded
    struct Include
    {
        int line = 0;
        QString name;
        bool vanillaMask = false; // a mask the released engines do not expand
        bool mask = false;
        QStringList targets;      // the files found, resolved
    };
    std::vector<Include> includes;
    // In line order: >= 0 a header opens blocks[step], < 0 includes[-step - 1].
    std::vector<qint32> steps;
    std::vector<LoadNote> notes; // file index unset
    bool dltxFeature = false;
    bool bom = false;
    // The mark was skipped and the first line holds nothing: read with the
    // mark, as the released engines do, it gives one key-before-section.
    bool bomLineBlank = false;
};

namespace {

// The engines stop on a line this long or longer.
constexpr qsizetype LongLine = 4095;
// Deeper parent chains are cycles the check reports; stop looking there.
constexpr int MaxDepth = 64;
// Includes nested deeper than this are taken for a cycle.
constexpr qsizetype MaxIncludeDepth = 128;

// The item keys in TreeBlock::ItemKey order.
constexpr std::array<QByteArrayView, TreeBlock::ItemKeyCount> itemKeyNames{"class", "cost", "slot", "quest_item"};

quint32 sectionNameHash(const QString &lowerName)
{
    return quint32(qHash(QStringView(lowerName)));
}

int itemKeyOf(QByteArrayView name)
{
    for (size_t i = 0; i < itemKeyNames.size(); ++i) {
        if (name == itemKeyNames[i])
            return int(i);
    }
    return -1;
}

// The value the game stores: whitespace outside double quotes removed.
QString storedValue(const char *text, qsizetype size)
{
    QByteArray value(text, size);
    char *out = value.data();
    bool quoted = false;
    for (const char *p = text; p < text + size; ++p) {
        if (*p == '"')
            quoted = !quoted;
        else if (!quoted && uchar(*p) <= 0x20)
            continue;
        *out++ = *p;
    }
    value.truncate(out - value.constData());
    return QString::fromUtf8(value);
}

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

QString folderOf(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? QStringLiteral(".") : path.left(std::max<qsizetype>(slash, 1));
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
        if (block.kind != TreeBlock::Define && nb < ne) {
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

// Reads and parses the files of a tree on all cores, ahead of the loader:
// as soon as a file is parsed, the files its includes name are queued.
class Prefetcher
{
public:
    Prefetcher(bool dltx, QuotedValues quotes)
        : m_dltx(dltx)
        , m_quotes(quotes)
    {
        // The loader reads too while it waits: one core is its own.
        const unsigned n = qBound(1u, std::thread::hardware_concurrency(), 4u) - 1;
        for (unsigned i = 0; i < n; ++i)
            m_threads.emplace_back([this] { work(); });
    }

    ~Prefetcher()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread &thread : m_threads)
            thread.join();
    }

    // Takes over the files `other` parsed whose reading is the same under
    // both rules (files without a byte order mark, in a tree without DLTX
    // features): only the others are read again.
    void adopt(Prefetcher &other)
    {
        std::scoped_lock lock(m_mutex, other.m_mutex);
        for (auto it = other.m_results.cbegin(); it != other.m_results.cend(); ++it) {
            if (it->parsed && !it->parsed->bom) {
                m_results.insert(it.key(), *it);
                m_blocksParsed += std::max(it->parsed->blocks.size(), it->parsed->placed.size());
            }
        }
    }

    // Blocks in the files parsed so far.
    size_t blocksParsed() const { return m_blocksParsed; }

    void queue(const QString &path)
    {
        std::lock_guard lock(m_mutex);
        queueLocked(path);
    }

    // The parsed file. While it is not ready, the caller reads files of
    // the queue itself, the one it waits for first.
    std::shared_ptr<ParsedTreeFile> get(const QString &path)
    {
        std::unique_lock lock(m_mutex);
        queueLocked(path);
        for (;;) {
            Entry &wanted = m_results[path];
            if (wanted.parsed)
                return wanted.parsed;
            QString next;
            if (!wanted.started) {
                wanted.started = true; // its place in the queue is passed over
                next = path;
            } else if (!takeLocked(next)) {
                m_done.wait(lock);
                continue;
            }
            lock.unlock();
            auto parsed = readAndParse(next);
            lock.lock();
            publishLocked(next, std::move(parsed));
        }
    }

private:
    struct Entry
    {
        bool started = false;
        std::shared_ptr<ParsedTreeFile> parsed;
    };

    void queueLocked(const QString &path)
    {
        if (m_results.contains(path))
            return;
        m_results.insert(path, Entry());
        m_queue.push_back(path);
        m_wake.notify_one();
    }

    // The next queued file nobody reads yet, claimed; false when none.
    bool takeLocked(QString &path)
    {
        while (!m_queue.empty()) {
            path = std::move(m_queue.front());
            m_queue.pop_front();
            Entry &entry = m_results[path];
            if (!entry.started) {
                entry.started = true;
                return true;
            }
        }
        return false;
    }

    void work()
    {
        for (;;) {
            QString path;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stop || !m_queue.empty(); });
                if (m_stop)
                    return;
                if (!takeLocked(path))
                    continue;
            }
            auto parsed = readAndParse(path);
            std::lock_guard lock(m_mutex);
            publishLocked(path, std::move(parsed));
        }
    }

    std::shared_ptr<ParsedTreeFile> readAndParse(const QString &path) const
    {
        auto parsed = std::make_shared<ParsedTreeFile>();
        QByteArray bytes;
        // As written first: most includes are spelled as on disk.
        bool read = readRegularFile(path, bytes, &parsed->identity);
        if (!read) {
            const QString resolved = resolveExistingPath(path);
            read = !resolved.isEmpty() && resolved != path && readRegularFile(resolved, bytes, &parsed->identity);
        }
        if (read) {
            parsed->read = true;
            FileParser(*parsed, m_dltx, m_quotes).parse(std::move(bytes));
            resolveIncludes(*parsed, path);
        }
        return parsed;
    }

    void publishLocked(const QString &path, std::shared_ptr<ParsedTreeFile> parsed)
    {
        for (const ParsedTreeFile::Include &inc : parsed->includes) {
            for (const QString &target : inc.targets)
                queueLocked(target);
        }
        m_blocksParsed += parsed->blocks.size();
        m_results[path].parsed = std::move(parsed);
        m_done.notify_all();
    }

    void resolveIncludes(ParsedTreeFile &file, const QString &path) const
    {
        const QString folder = folderOf(path);
        for (ParsedTreeFile::Include &inc : file.includes) {
            const QString joined = joinGamePath(folder, inc.name);
            if (isIncludeMask(joined)) {
                file.dltxFeature = true;
                inc.mask = true;
                // DLTX leaves the including file in: a mask that names it
                // recurses, which the loader reports as a cycle.
                if (m_dltx)
                    inc.targets = includeMaskMatches(joined, QString());
                else
                    inc.vanillaMask = true;
                continue;
            }
            inc.targets.append(joined);
        }
    }

    const bool m_dltx;
    const QuotedValues m_quotes;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::deque<QString> m_queue;
    QHash<QString, Entry> m_results;
    std::vector<std::thread> m_threads;
    bool m_stop = false;
    std::atomic<size_t> m_blocksParsed{0};
};

} // namespace

// Puts the parsed files together as the engine loads them: depth first in
// include order, a section entering the table when its file's next header
// starts or the file ends.
class TreeAssembler
{
public:
    TreeAssembler(GameTree &tree, RulesChoice rules, QuotedValues quotes)
        : t(tree)
        , m_choice(rules)
        , m_dltx(rules != RulesChoice::Vanilla)
        , m_files(m_dltx, quotes)
    {
    }

    bool sawDltxFeature = false;
    bool sawBom = false;
    bool bomLinesBlank = true; // of every file with a byte order mark

    // Reads again what `first` read by other rules, but for the files
    // whose reading differs.
    void adopt(TreeAssembler &first) { m_files.adopt(first.m_files); }

    bool loadRoot(const QString &rootFile)
    {
        const QString resolved = resolveExistingPath(nativeGamePath(rootFile));
        if (resolved.isEmpty())
            return false;
        const QStringList mods = modFilesOf(resolved);
        m_files.queue(resolved);
        if (m_dltx) {
            for (const QString &mod : mods)
                m_files.queue(mod);
        }
        const auto root = m_files.get(resolved);
        if (!root->read)
            return false;
        if (!mods.isEmpty())
            sawDltxFeature = true;
        assemble(resolved, root);
        if (m_dltx) {
            for (const QString &mod : mods)
                load(mod, -1, 0, QString());
        }
        return true;
    }

    // A tree read by DLTX rules that reads the same by vanilla ones but
    // for its byte order marks, each before a first line that holds
    // nothing: the released engines read each mark as a key there.
    void finishAsVanillaWithMarks()
    {
        for (size_t file = 0; file < t.m_parsed.size(); ++file) {
            if (t.m_parsed[file]->bom)
                note(LoadEvent::KeyBeforeSection, int(file), 1, QString::fromUtf8("\xEF\xBB\xBF")); // as the reading names it
        }
        finish(TreeRules::Vanilla);
    }

    // Judges what depends on the rules once the whole tree is read.
    void finish(TreeRules rules)
    {
        t.m_rules = rules;
        for (const auto &parsed : t.m_parsed)
            parsed->movedTo = nullptr; // the tree may move; its blocks are its own now
        buildTable();
        if (rules == TreeRules::Vanilla) {
            earlyParents();
            t.buildLinks();
            t.buildOrders();
            sortNotes();
            return;
        }
        // DLTX: "@[a]" creates what does not exist; an override of a
        // section defined nowhere is only logged.
        for (auto it = t.m_sections.begin(); it != t.m_sections.end(); ++it) {
            GameTree::SectionEntry &entry = it.value();
            if (entry.defined >= 0 || entry.overrides.isEmpty())
                continue;
            QList<int> &list = entry.overrides;
            const qsizetype create = std::find_if(list.cbegin(), list.cend(), [&](int i) {
                                         return t.m_blocks[size_t(i)].kind == TreeBlock::OverrideOrCreate;
                                     }) - list.cbegin();
            if (create < list.size()) {
                entry.defined = list[create];
                ++t.m_sectionCount;
                list.remove(0, create + 1);
            } else {
                const TreeBlock &first = t.m_blocks[size_t(list.first())];
                note(LoadEvent::OverrideMissing, first.file, first.line, first.name);
            }
        }
        // Parents are resolved once everything is read: one must exist
        // somewhere, and no section may inherit itself.
        t.buildLinks();
        t.buildOrders();
        for (const auto &[block, parent] : t.m_unresolved) {
            const TreeBlock &b = t.m_blocks[size_t(block)];
            note(LoadEvent::ParentNotDefined, b.file, b.line, b.name, parent);
        }
        std::vector<char> visit(t.m_blocks.size(), 0); // 1: on the path being followed, 2: done
        std::vector<char> inCycle(t.m_blocks.size(), 0);
        std::vector<int> path;
        for (size_t block = 0; block < t.m_links.size(); ++block) {
            if (t.m_links[block].parentCount > 0)
                findCycles(int(block), visit, inCycle, path);
        }
        sortNotes();
    }

private:
    // Depth first through the parents; a section met again on the path
    // being followed inherits itself, and so do those after it on the path.
    void findCycles(int block, std::vector<char> &visit, std::vector<char> &inCycle, std::vector<int> &path)
    {
        if (visit[size_t(block)] == 2)
            return;
        if (visit[size_t(block)] == 1) {
            for (auto at = std::find(path.begin(), path.end(), block); at != path.end(); ++at) {
                if (!inCycle[size_t(*at)]) {
                    inCycle[size_t(*at)] = 1;
                    const TreeBlock &b = t.m_blocks[size_t(*at)];
                    note(LoadEvent::ParentCycle, b.file, b.line, b.name);
                }
            }
            return;
        }
        if (path.size() > size_t(MaxDepth))
            return;
        visit[size_t(block)] = 1;
        path.push_back(block);
        const GameTree::Links &links = t.m_links[size_t(block)];
        for (int i = 0; i < links.parentCount; ++i)
            findCycles(t.m_linkIds[size_t(links.parentsAt + i)], visit, inCycle, path);
        path.pop_back();
        visit[size_t(block)] = 2;
    }

    void load(const QString &path, int fromFile, int fromLine, const QString &asWritten)
    {
        const auto parsed = m_files.get(path);
        if (!parsed->read) {
            note(LoadEvent::MissingInclude, fromFile, fromLine, asWritten);
            return;
        }
        if (m_stack.contains(parsed->identity) || m_stack.size() >= MaxIncludeDepth) {
            note(LoadEvent::IncludeCycle, fromFile, fromLine, asWritten);
            return;
        }
        assemble(path, parsed);
    }

    void assemble(const QString &path, const std::shared_ptr<ParsedTreeFile> &parsed)
    {
        m_stack.insert(parsed->identity);
        const int file = int(t.m_files.size());
        t.m_files.append(path);
        t.m_parsed.push_back(parsed);
        sawDltxFeature |= parsed->dltxFeature;
        sawBom |= parsed->bom;
        bomLinesBlank &= !parsed->bom || parsed->bomLineBlank;
        for (LoadNote n : parsed->notes) {
            n.file = file;
            t.m_notes.push_back(std::move(n));
        }

        // Read before in this tree, or in a reading by other rules that is
        // thrown away (its blocks are taken over).
        const bool again = parsed->movedTo == &t.m_blocks;
        std::vector<TreeBlock> *earlier = again ? nullptr : parsed->movedTo;
        if (!again && !earlier)
            parsed->placed.resize(parsed->blocks.size());
        // The files read ahead tell how many blocks are coming: room for
        // them at once, not in many doublings of a large vector.
        if (t.m_blocks.capacity() < t.m_blocks.size() + parsed->placed.size())
            t.m_blocks.reserve(std::max(t.m_blocks.capacity() * 2, t.m_blocks.size() + m_files.blocksParsed()));
        int open = -1; // the block whose header came last in this file
        for (const qint32 step : parsed->steps) {
            if (step >= 0) {
                close(open);
                // A file read again copies the blocks of its first reading.
                const size_t at = size_t(parsed->placed[size_t(step)]);
                TreeBlock block = again     ? t.m_blocks[at]
                                  : earlier ? std::move((*earlier)[at])
                                            : std::move(parsed->blocks[size_t(step)]);
                block.file = file;
                if (!again)
                    parsed->placed[size_t(step)] = int(t.m_blocks.size());
                // The released engines copy the parents' keys here: a
                // parent must be complete already. What was complete is
                // judged once the tree is read, while vanilla rules still
                // may be its rules.
                if (block.kind == TreeBlock::Define && !block.parents.isEmpty()
                    && (m_choice == RulesChoice::Vanilla || (m_choice == RulesChoice::ByTree && !sawDltxFeature)))
                    m_children.push_back({int(t.m_blocks.size()), int(m_closed.size())});
                open = int(t.m_blocks.size());
                t.m_blocks.push_back(std::move(block));
                continue;
            }
            const ParsedTreeFile::Include &inc = parsed->includes[size_t(-step - 1)];
            // A mask that matches nothing loads nothing, and is no error.
            if (inc.vanillaMask) {
                note(LoadEvent::WildcardInclude, file, inc.line, inc.name);
            } else {
                for (const QString &target : inc.targets)
                    load(target, file, inc.line, inc.name);
            }
        }
        close(open);
        if (!again) {
            parsed->movedTo = &t.m_blocks;
            parsed->blocks = {};
        }
        m_stack.remove(parsed->identity);
    }

    // A section enters the game's table when the next header starts or its
    // file ends: the table is made in that order once the tree is read.
    void close(int block)
    {
        if (block >= 0)
            m_closed.push_back(block);
    }

    void buildTable()
    {
        t.m_sections.clear();
        t.m_sections.reserve(qsizetype(m_closed.size()));
        t.m_sectionCount = 0;
        m_closedAt.assign(t.m_blocks.size(), std::numeric_limits<int>::max());
        for (size_t at = 0; at < m_closed.size(); ++at) {
            const int block = m_closed[at];
            m_closedAt[size_t(block)] = int(at);
            const TreeBlock &b = t.m_blocks[size_t(block)];
            GameTree::SectionEntry &entry = t.m_sections[{b.name, b.nameHash}];
            if (b.kind != TreeBlock::Define) {
                entry.overrides.append(block);
                continue;
            }
            if (entry.defined < 0) {
                entry.defined = block;
                ++t.m_sectionCount;
                continue;
            }
            const TreeBlock &earlier = t.m_blocks[size_t(entry.defined)];
            note(LoadEvent::DuplicateSection, b.file, b.line, b.name, QString(), earlier.file, earlier.line);
        }
    }

    // Vanilla: each parent must have entered the table before its child
    // was read.
    void earlyParents()
    {
        // Parent names are shared between the sections of a file: look
        // each one up once. Where it entered the table, or never.
        QHash<const QChar *, int> entered;
        for (const auto &[child, closedBefore] : m_children) {
            const TreeBlock &b = t.m_blocks[size_t(child)];
            for (const QString &parent : b.parents) {
                auto at = entered.constFind(parent.constData());
                if (at == entered.constEnd()) {
                    const auto entry = t.m_sections.constFind(GameTree::keyOf(parent));
                    const bool defined = entry != t.m_sections.constEnd() && entry->defined >= 0;
                    at = entered.insert(parent.constData(), defined ? m_closedAt[size_t(entry->defined)] : std::numeric_limits<int>::max());
                }
                if (*at >= closedBefore)
                    note(LoadEvent::ParentNotDefined, b.file, b.line, b.name, parent);
            }
        }
    }

    // Notes in load order: file, then line.
    void sortNotes()
    {
        std::stable_sort(t.m_notes.begin(), t.m_notes.end(), [](const LoadNote &a, const LoadNote &b) {
            return a.file != b.file ? a.file < b.file : a.line < b.line;
        });
    }

    void note(LoadEvent event, int file, int line, const QString &subject, const QString &detail = QString(),
              int otherFile = -1, int otherLine = 0)
    {
        t.m_notes.push_back({event, file, line, subject, detail, otherFile, otherLine});
    }

    GameTree &t;
    const RulesChoice m_choice;
    const bool m_dltx;
    Prefetcher m_files;
    QSet<QString> m_stack;
    std::vector<int> m_closed;   // blocks in the order they entered the table
    std::vector<int> m_closedAt; // per block, its place there
    // Sections with parents, each with how many blocks had entered the
    // table when it was read.
    std::vector<std::pair<int, int>> m_children;
};

GameTree GameTree::load(const QString &rootFile, RulesChoice rules, QuotedValues quotes)
{
    GameTree tree;
    TreeAssembler loader(tree, rules, quotes);
    tree.m_ok = loader.loadRoot(rootFile);
    if (rules == RulesChoice::Dltx || (rules == RulesChoice::ByTree && loader.sawDltxFeature)) {
        loader.finish(TreeRules::Dltx);
        return tree;
    }
    if (rules == RulesChoice::ByTree && loader.sawBom && loader.bomLinesBlank) {
        loader.finishAsVanillaWithMarks();
        return tree;
    }
    if (rules == RulesChoice::ByTree && loader.sawBom) {
        // Read again as the released engines read it: they do not skip a
        // UTF-8 byte order mark.
        GameTree vanilla;
        TreeAssembler again(vanilla, RulesChoice::Vanilla, quotes);
        again.adopt(loader);
        // Of the first reading only its blocks are taken over.
        tree.m_notes = {};
        vanilla.m_ok = again.loadRoot(rootFile);
        again.finish(TreeRules::Vanilla);
        return vanilla;
    }
    // Without DLTX features the tree reads the same under both rules.
    loader.finish(TreeRules::Vanilla);
    return tree;
}

GameTree::SectionKey GameTree::keyOf(const QString &lowerName)
{
    return {lowerName, sectionNameHash(lowerName)};
}

const TreeBlock *GameTree::section(const QString &name) const
{
    return sectionLower(name.toLower());
}

const TreeBlock *GameTree::sectionLower(const QString &name) const
{
    const auto it = m_sections.constFind(keyOf(name));
    return it == m_sections.constEnd() ? nullptr : definitionOf(*it);
}

const TreeBlock *GameTree::definitionOf(const SectionEntry &entry) const
{
    if (entry.defined < 0)
        return nullptr;
    for (int i : entry.overrides) {
        if (m_blocks[size_t(i)].kind == TreeBlock::Delete)
            return nullptr;
    }
    return &m_blocks[size_t(entry.defined)];
}

QList<const TreeBlock *> GameTree::overridesOf(const QString &name) const
{
    QList<const TreeBlock *> list;
    for (int i : m_sections.value(keyOf(name.toLower())).overrides)
        list.append(&m_blocks[size_t(i)]);
    return list;
}

QStringList GameTree::parentsOf(const QString &name) const
{
    return parentsLower(name.toLower());
}

QStringList GameTree::parentsLower(const QString &name) const
{
    const auto it = m_sections.constFind(keyOf(name));
    return it == m_sections.constEnd() ? QStringList() : parentsOfEntry(*it);
}

QStringList GameTree::parentsOfEntry(const SectionEntry &entry) const
{
    // A deleted section too: what inherits from it inherits its parents.
    if (entry.defined < 0)
        return {};
    const TreeBlock *block = &m_blocks[size_t(entry.defined)];
    if (entry.overrides.isEmpty())
        return block->parents;
    QStringList parents = block->parents;
    for (int i : entry.overrides) {
        const TreeBlock &o = m_blocks[size_t(i)];
        for (const QString &p : o.parents) {
            if (!parents.contains(p))
                parents.append(p);
        }
        for (const QString &p : o.removedParents)
            parents.removeAll(p);
    }
    return parents;
}

QList<TreeKeyLine> GameTree::keysOf(const TreeBlock &block) const
{
    QList<TreeKeyLine> lines;
    const ParsedTreeFile &file = *m_parsed[size_t(block.file)];
    for (quint32 k = block.firstKey; k < block.firstKey + block.keyCount; ++k) {
        const TreeKey &key = file.keys[k];
        const char *text = file.text.constData() + key.textAt;
        lines.append({QString::fromUtf8(text, key.nameSize), storedValue(text + key.nameSize, key.valueSize),
                      int(key.line), TreeKeyLine::Op(key.op)});
    }
    return lines;
}

void GameTree::buildLinks()
{
    m_links.assign(m_blocks.size(), Links());
    m_linkIds.clear();
    m_linkIds.reserve(m_blocks.size() * 2);
    m_unresolved.clear();
    // In block order: the blocks and their links are then read and
    // written in turn, not all over memory.
    std::vector<const SectionEntry *> byBlock(m_blocks.size(), nullptr);
    for (const SectionEntry &entry : std::as_const(m_sections)) {
        if (entry.defined >= 0)
            byBlock[size_t(entry.defined)] = &entry;
    }
    // Parent names are shared between the sections of a file: look each
    // one up once.
    QHash<const QChar *, int> found;
    found.reserve(256);
    for (const SectionEntry *at : byBlock) {
        if (!at)
            continue;
        const SectionEntry &entry = *at;
        Links &links = m_links[size_t(entry.defined)];
        links.overridesAt = int(m_linkIds.size());
        // A deleted section goes only once every parent is resolved: what
        // inherits from it keeps what it inherited.
        links.defines = true;
        links.deleted = !entry.overrides.isEmpty() && definitionOf(entry) == nullptr;
        m_linkIds.insert(m_linkIds.end(), entry.overrides.cbegin(), entry.overrides.cend());
        links.overrideCount = int(entry.overrides.size());
        links.parentsAt = int(m_linkIds.size());
        if (!links.defines)
            continue;
        const TreeBlock &block = m_blocks[size_t(entry.defined)];
        if (block.parents.isEmpty() && entry.overrides.isEmpty())
            continue;
        QStringList merged; // only when overrides change the parents
        if (!entry.overrides.isEmpty())
            merged = parentsOfEntry(entry);
        for (const QString &parent : entry.overrides.isEmpty() ? block.parents : merged) {
            auto known = found.constFind(parent.constData());
            if (known == found.constEnd())
                known = found.insert(parent.constData(), definedBlockOf(parent));
            if (*known >= 0) {
                m_linkIds.push_back(*known);
                ++links.parentCount;
            } else {
                m_unresolved.emplace_back(entry.defined, parent);
            }
        }
    }
}

void GameTree::buildOrders()
{
    m_order.clear();
    m_order.reserve(m_blocks.size() * 2);
    // seen[b] == s: b is in the order of s already. Each section's parents
    // are followed once, so a loop, or parents that meet again, cost no
    // more than the sections they name.
    std::vector<int> seen(m_blocks.size(), -1);
    const auto visit = [&](auto &self, int owner, int block, int depth) -> void {
        m_order.push_back(block);
        if (depth >= MaxDepth)
            return;
        const Links &links = m_links[size_t(block)];
        for (int i = links.parentCount - 1; i >= 0; --i) {
            const int parent = m_linkIds[size_t(links.parentsAt + i)];
            if (seen[size_t(parent)] == owner)
                continue;
            seen[size_t(parent)] = owner;
            self(self, owner, parent, depth + 1);
        }
    };
    for (size_t block = 0; block < m_links.size(); ++block) {
        Links &links = m_links[block];
        if (!links.defines)
            continue;
        links.orderAt = int(m_order.size());
        seen[block] = int(block);
        visit(visit, int(block), int(block), 0);
        links.orderCount = int(m_order.size()) - links.orderAt;
    }
}

bool GameTree::isDefinition(const TreeBlock &block) const
{
    const qsizetype index = &block - m_blocks.data();
    return index >= 0 && size_t(index) < m_links.size() && m_links[size_t(index)].defines
           && !m_links[size_t(index)].deleted;
}

int GameTree::blockOf(const QString &lowerName) const
{
    const TreeBlock *block = sectionLower(lowerName);
    return block ? int(block - m_blocks.data()) : -1;
}

int GameTree::definedBlockOf(const QString &lowerName) const
{
    const auto it = m_sections.constFind(keyOf(lowerName));
    return it == m_sections.constEnd() ? -1 : it->defined;
}

template<typename Visit>
void GameTree::forKeyLines(int index, QByteArrayView key, int itemKey, Visit &&visit) const
{
    const Links &links = m_links[size_t(index)];
    for (int b = -1; b < links.overrideCount; ++b) {
        const TreeBlock &block = m_blocks[size_t(b < 0 ? index : m_linkIds[size_t(links.overridesAt + b)])];
        const ParsedTreeFile &file = *m_parsed[size_t(block.file)];
        const auto found = [&](const TreeKey &line) {
            const char *text = file.text.constData() + line.textAt;
            visit(block, line, QByteArrayView(text + line.nameSize, line.valueSize));
        };
        if (itemKey >= 0 && block.kind == TreeBlock::Define) {
            // A definition's item keys are known from its reading.
            if (const qint32 k = block.itemKeys[size_t(itemKey)]; k >= 0)
                found(file.keys[size_t(k)]);
            continue;
        }
        for (quint32 k = block.firstKey; k < block.firstKey + block.keyCount; ++k) {
            const TreeKey &line = file.keys[k];
            if (line.nameSize == key.size()
                && std::memcmp(file.text.constData() + line.textAt, key.data(), size_t(key.size())) == 0)
                found(line);
        }
    }
}

KeySpot GameTree::spotAt(int index, QByteArrayView key, int itemKey) const
{
    KeySpot result;
    bool listOps = false;
    forKeyLines(index, key, itemKey, [&](const TreeBlock &block, const TreeKey &line, QByteArrayView raw) {
        if (line.op == TreeKeyLine::Remove)
            result = {};
        else if (line.op == TreeKeyLine::Set)
            result = {true, false, &block, int(line.line), raw};
        else
            listOps = true;
    });
    result.computed = listOps;
    return result;
}

KeySpot GameTree::locateAt(int index, QByteArrayView key, int itemKey) const
{
    if (index < 0)
        return {};
    // List operations on the way to the value change it.
    bool listOps = false;
    const Links &links = m_links[size_t(index)];
    for (int i = 0; i < links.orderCount; ++i) {
        KeySpot spot = spotAt(m_order[size_t(links.orderAt + i)], key, itemKey);
        listOps |= spot.computed;
        if (spot.found) {
            spot.computed = listOps;
            return spot;
        }
    }
    return {};
}

std::optional<QString> GameTree::finalValueAt(int index, QByteArrayView key, int itemKey, std::vector<int> &visited,
                                              KeySpot &lastOp) const
{
    visited.push_back(index);
    const KeySpot own = spotAt(index, key, itemKey);
    std::optional<QString> value;
    if (own.found) {
        value = storedValue(own.raw.data(), own.raw.size());
    } else {
        const Links &links = m_links[size_t(index)];
        for (int i = links.parentCount - 1; i >= 0 && !value; --i) {
            const int parent = m_linkIds[size_t(links.parentsAt + i)];
            if (std::find(visited.cbegin(), visited.cend(), parent) == visited.cend())
                value = finalValueAt(parent, key, itemKey, visited, lastOp);
        }
    }
    // The engine applies them last, and never to a key absent or empty.
    if (!value || value->isEmpty() || !own.computed)
        return value;
    QStringList items = value->split(QLatin1Char(','));
    forKeyLines(index, key, itemKey, [&](const TreeBlock &block, const TreeKey &line, QByteArrayView raw) {
        if (line.op != TreeKeyLine::Append && line.op != TreeKeyLine::RemoveFromList)
            return;
        lastOp = {true, true, &block, int(line.line), raw};
        for (const QString &item : storedValue(raw.data(), raw.size()).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (line.op == TreeKeyLine::Append)
                items.append(item);
            else
                items.removeAll(item);
        }
    });
    return items.join(QLatin1Char(','));
}

EffectiveValue GameTree::resolveAt(int index, QByteArrayView key, int itemKey) const
{
    const KeySpot spot = locateAt(index, key, itemKey);
    if (!spot.found)
        return {};
    EffectiveValue result{true, storedValue(spot.raw.data(), spot.raw.size()), spot.block->name, spot.block->file,
                          spot.line, spot.block->kind != TreeBlock::Define};
    if (spot.computed) {
        // The value is the last list operation's work: that line gives it.
        std::vector<int> visited;
        KeySpot lastOp;
        result.value = finalValueAt(index, key, itemKey, visited, lastOp).value_or(QString());
        if (lastOp.found)
            result = {true, result.value, lastOp.block->name, lastOp.block->file, lastOp.line, true};
    }
    return result;
}

EffectiveValue GameTree::value(const QString &section, const QString &key) const
{
    const QByteArray bytes = key.toUtf8();
    return resolveAt(blockOf(section.toLower()), bytes, itemKeyOf(bytes));
}

GameTree::ItemSpots GameTree::locateItemKeys(const TreeBlock &section) const
{
    // locateAt for every item key in one walk: a key found leaves it, the
    // others go on to the next section of the order.
    ItemSpots spots;
    unsigned wanted = (1u << TreeBlock::ItemKeyCount) - 1, listOps = 0;
    const Links &links = m_links[size_t(&section - m_blocks.data())];
    for (int i = 0; i < links.orderCount && wanted; ++i) {
        const int block = m_order[size_t(links.orderAt + i)];
        for (int k = 0; k < TreeBlock::ItemKeyCount; ++k) {
            if (!(wanted & (1u << k)))
                continue;
            KeySpot spot = spotAt(block, itemKeyNames[size_t(k)], k);
            listOps |= unsigned(spot.computed) << k;
            if (spot.found) {
                spot.computed = listOps & (1u << k);
                spots[size_t(k)] = spot;
                wanted &= ~(1u << k);
            }
        }
    }
    return spots;
}

EffectiveValue GameTree::valueOf(const TreeBlock &section, QByteArrayView key) const
{
    return resolveAt(int(&section - m_blocks.data()), key, itemKeyOf(key));
}

QList<TreeKeyLine> GameTree::keysNamed(const TreeBlock &block, QByteArrayView wanted) const
{
    QList<TreeKeyLine> lines;
    const ParsedTreeFile &file = *m_parsed[size_t(block.file)];
    for (quint32 k = block.firstKey; k < block.firstKey + block.keyCount; ++k) {
        const TreeKey &key = file.keys[k];
        const char *text = file.text.constData() + key.textAt;
        if (key.nameSize == wanted.size() && qstrnicmp(text, wanted.data(), size_t(key.nameSize)) == 0)
            lines.append({QString::fromUtf8(text, key.nameSize), storedValue(text + key.nameSize, key.valueSize),
                          int(key.line), TreeKeyLine::Op(key.op)});
    }
    return lines;
}

QList<EffectiveKey> GameTree::effectiveKeys(const QString &section) const
{
    const int index = blockOf(section.toLower());
    if (index < 0)
        return {};
    // Inherited keys first: the order's farthest sections first.
    QList<EffectiveKey> keys;
    QSet<QString> listed;
    const Links &links = m_links[size_t(index)];
    for (int i = links.orderCount - 1; i >= 0; --i) {
        const int block = m_order[size_t(links.orderAt + i)];
        const Links &at = m_links[size_t(block)];
        for (int b = -1; b < at.overrideCount; ++b) {
            const TreeBlock &chain = m_blocks[size_t(b < 0 ? block : m_linkIds[size_t(at.overridesAt + b)])];
            for (const TreeKeyLine &line : keysOf(chain)) {
                if (!listed.contains(line.name)) {
                    listed.insert(line.name);
                    keys.append({line.name, {}});
                }
            }
        }
    }
    QList<EffectiveKey> present;
    for (EffectiveKey &key : keys) {
        const QByteArray name = key.key.toUtf8();
        key.value = resolveAt(index, name, itemKeyOf(name));
        if (key.value.found)
            present.append(key);
    }
    return present;
}

} // namespace Kvelar
