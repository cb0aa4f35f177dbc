#include "analysis/ConfigScan.h"

#include "core/FixedTexts.h"
#include "core/LineReader.h"
#include "analysis/LineRules.h"
#include "core/TextCodec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KVELAR_SSE2 1
// Wider vectors where the processor has them, chosen at run time.
#if defined(__GNUC__) && !defined(__AVX2__)
#include <immintrin.h>
#define KVELAR_AVX2 1
#endif
#endif

namespace Kvelar {
namespace {

// The parent markers as bytes (ASCII, so the same in Windows-1251 and
// UTF-8), grouped by the letter after their ':'.
struct MarkerTable
{
    std::array<std::vector<QByteArray>, 256> byLetter;
    MarkerTable()
    {
        for (const QString &mark : ItemParentMarks)
            byLetter[uchar(mark.at(1).toLatin1())].push_back(mark.toLatin1());
    }
};

const MarkerTable &markers()
{
    static const MarkerTable table;
    return table;
}

// Whether a parent marker starts at one of the ':' of [begin, end).
bool markerIn(const char *begin, const char *end)
{
    const MarkerTable &table = markers();
    for (const char *p = begin; p < end; ++p) {
        p = static_cast<const char *>(std::memchr(p, ':', size_t(end - p)));
        if (!p || end - p < 2)
            return false;
        for (const QByteArray &mark : table.byLetter[uchar(p[1])]) {
            if (end - p >= mark.size() && std::memcmp(p, mark.constData(), size_t(mark.size())) == 0)
                return true;
        }
    }
    return false;
}

bool includeIn(const char *begin, const char *end)
{
    return std::string_view(begin, size_t(end - begin)).find("#include") != std::string_view::npos;
}

// The line-by-line path: the reader's own line rules, every line decoded.
ConfigScan scanLineByLine(const QByteArray &bytes)
{
    ConfigScan scan;
    LineReader reader;
    reader.openBytes(bytes);
    while (!reader.atEnd()) {
        const QString line = reader.readLine();
        const qsizetype comment = line.indexOf(QLatin1Char(';'));
        const QStringView code = QStringView(line).left(comment < 0 ? line.size() : comment);
        if (code.contains(Texts::Include))
            scan.includeLines.append(line);
        if (std::any_of(ItemParentMarks.begin(), ItemParentMarks.end(),
                        [&](const QString &mark) { return code.contains(mark); }))
            scan.headerLines.append(line);
        if (!scan.mentionsModVer && mentionsModVer(line))
            scan.mentionsModVer = true;
    }
    return scan;
}

// Bit masks of one block of 64 bytes (bit i: byte i of the block).
struct BlockMasks
{
    quint64 newline; // '\n'
    quint64 code;    // ':' or '#'
    quint64 semi;    // ';'
    quint64 cr;      // '\r'
    quint64 under;   // '_'
    quint64 vee;     // 'v': "_v" is where "mod_ver" can stand
};

#define KVELAR_INLINE inline __attribute__((always_inline))

struct PlainMasks
{
    KVELAR_INLINE BlockMasks operator()(const unsigned char *p) const
    {
        BlockMasks m{};
        for (int i = 0; i < 64; ++i) {
            const unsigned char c = p[i];
            const quint64 bit = quint64(1) << i;
            m.newline |= c == '\n' ? bit : 0;
            m.code |= (c == ':' || c == '#') ? bit : 0;
            m.semi |= c == ';' ? bit : 0;
            m.cr |= c == '\r' ? bit : 0;
            m.under |= c == '_' ? bit : 0;
            m.vee |= c == 'v' ? bit : 0;
        }
        return m;
    }
};

#ifdef KVELAR_SSE2
struct Sse2Masks
{
    KVELAR_INLINE BlockMasks operator()(const unsigned char *p) const
    {
        BlockMasks m{};
        for (int i = 0; i < 4; ++i) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * i));
            const auto bits = [&](__m128i v) { return quint64(quint16(_mm_movemask_epi8(v))) << (16 * i); };
            const auto eq = [&](char c) { return _mm_cmpeq_epi8(b, _mm_set1_epi8(c)); };
            m.newline |= bits(eq('\n'));
            m.code |= bits(_mm_or_si128(eq(':'), eq('#')));
            m.semi |= bits(eq(';'));
            m.cr |= bits(eq('\r'));
            m.under |= bits(eq('_'));
            m.vee |= bits(eq('v'));
        }
        return m;
    }
};
#endif

#ifdef KVELAR_AVX2
struct Avx2Masks
{
    __attribute__((target("avx2"))) BlockMasks operator()(const unsigned char *p) const
    {
        BlockMasks m{};
        for (int i = 0; i < 2; ++i) {
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32 * i));
            const int shift = 32 * i;
#define KVELAR_BITS(v) (quint64(quint32(_mm256_movemask_epi8(v))) << shift)
#define KVELAR_EQ(c) _mm256_cmpeq_epi8(b, _mm256_set1_epi8(c))
            m.newline |= KVELAR_BITS(KVELAR_EQ('\n'));
            m.code |= KVELAR_BITS(_mm256_or_si256(KVELAR_EQ(':'), KVELAR_EQ('#')));
            m.semi |= KVELAR_BITS(KVELAR_EQ(';'));
            m.cr |= KVELAR_BITS(KVELAR_EQ('\r'));
            m.under |= KVELAR_BITS(KVELAR_EQ('_'));
            m.vee |= KVELAR_BITS(KVELAR_EQ('v'));
#undef KVELAR_EQ
#undef KVELAR_BITS
        }
        return m;
    }
};
#endif

int lowestBit(quint64 x)
{
    return __builtin_ctzll(x);
}

int highestBit(quint64 x)
{
    return 63 - __builtin_clzll(x);
}

// The byte path. A line can matter only if the first of ';', ':' and '#' on
// it is not ';'. With X the bits of those characters and of line ends, and
// S the bit where each line starts, X & ~(X - S) keeps for every line the
// first bit of X at or after its start: the borrow that S starts runs up to
// that bit and clears it, and no further. A line that goes on past a block
// carries its search into the next one as a borrow.
struct ByteScanner
{
    const char *data;
    qsizetype begin;
    qsizetype end;
    Encoding encoding;
    ConfigScan scan;
    bool loneCr = false;

    // A line that starts at `lineBegin` and whose first ';', ':' or '#' is
    // at `at` and is not ';'.
    void addCandidate(qsizetype lineBegin, qsizetype at)
    {
        const void *lf = std::memchr(data + at, '\n', size_t(end - at));
        const qsizetype lineEnd = lf ? static_cast<const char *>(lf) - data : end;
        const void *semi = std::memchr(data + at, ';', size_t(lineEnd - at));
        const char *code = semi ? static_cast<const char *>(semi) : data + lineEnd;
        const bool include = includeIn(data + at, code);
        const bool header = markerIn(data + at, code);
        if (!include && !header)
            return;
        // Every CR here is followed by a LF (else the file is read line by
        // line): only the line's last byte can be one.
        const qsizetype textEnd = lineEnd > lineBegin && data[lineEnd - 1] == '\r' ? lineEnd - 1 : lineEnd;
        const QString line = decodeText(QByteArrayView(data + lineBegin, textEnd - lineBegin), encoding);
        if (include)
            scan.includeLines.append(line);
        if (header)
            scan.headerLines.append(line);
    }

    template<typename Masks>
    KVELAR_INLINE void run(Masks masks)
    {
        // Ctrl+Z ends the text.
        if (const void *eof = std::memchr(data + begin, 26, size_t(end - begin)))
            end = static_cast<const char *>(eof) - data;
        quint64 carry = 1;           // the text's first line starts at its first byte
        qsizetype lineBegin = begin; // of the line going on at the block's start
        alignas(32) unsigned char tail[64 + 1];
        for (qsizetype base = begin; base < end; base += 64) {
            const qsizetype left = end - base;
            quint64 valid = ~quint64(0);
            BlockMasks m;
            if (left >= 64) {
                m = masks(reinterpret_cast<const unsigned char *>(data + base));
            } else {
                std::memset(tail, 0, sizeof tail);
                std::memcpy(tail, data + base, size_t(left));
                m = PlainMasks()(tail);
                valid = (quint64(1) << left) - 1;
            }
            const quint64 newline = m.newline & valid;
            // The byte after the block, for pairs across its end; behind the
            // text it counts as a line end.
            const char after = left > 64 ? data[base + 64] : '\n';
            if (m.cr & ~((newline >> 1) | (quint64(after == '\n') << 63)) & valid) {
                loneCr = true; // the reader drops it from inside a line: read line by line
                return;
            }
            if (!scan.mentionsModVer) {
                quint64 pairs = m.under & ((m.vee >> 1) | (quint64(after == 'v') << 63)) & valid;
                for (; pairs && !scan.mentionsModVer; pairs &= pairs - 1) {
                    const qsizetype at = base + lowestBit(pairs);
                    scan.mentionsModVer = at - 3 >= begin && at + 4 <= end
                                          && std::memcmp(data + at - 3, Texts::ModVerBytes.data(), 7) == 0;
                }
            }
            const quint64 x = ((m.code | m.semi) & valid) | newline;
            const quint64 starts = (newline << 1) | carry;
            quint64 diff;
            carry = quint64(__builtin_sub_overflow(x, starts, &diff)) | (newline >> 63);
            for (quint64 first = x & ~diff & m.code; first; first &= first - 1) {
                const int bit = lowestBit(first);
                const quint64 before = newline & ((quint64(1) << bit) - 1);
                addCandidate(before ? base + highestBit(before) + 1 : lineBegin, base + bit);
            }
            if (newline)
                lineBegin = base + highestBit(newline) + 1;
        }
    }
};

#ifdef KVELAR_AVX2
__attribute__((target("avx2"), flatten)) void runAvx2(ByteScanner &scanner)
{
    scanner.run(Avx2Masks());
}
#endif

bool hasAvx2()
{
#ifdef KVELAR_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

void runWith(ByteScanner &scanner, ScanVectors vectors)
{
    if (vectors == ScanVectors::Widest)
        vectors = hasAvx2() ? ScanVectors::Avx2 : ScanVectors::Sse2;
#ifdef KVELAR_AVX2
    if (vectors == ScanVectors::Avx2 && hasAvx2())
        return runAvx2(scanner);
#endif
#ifdef KVELAR_SSE2
    if (vectors != ScanVectors::Plain)
        return scanner.run(Sse2Masks());
#endif
    scanner.run(PlainMasks());
}

} // namespace

QList<ScanVectors> availableScanVectors()
{
    QList<ScanVectors> widths{ScanVectors::Plain};
#ifdef KVELAR_SSE2
    widths.append(ScanVectors::Sse2);
#endif
    if (hasAvx2())
        widths.append(ScanVectors::Avx2);
    return widths;
}

ConfigScan scanConfigFile(const QByteArray &bytes, ScanVectors vectors)
{
    const DetectedEncoding encoding = detectEncoding(bytes);
    if (codeUnitWidth(encoding.encoding) != 1)
        return scanLineByLine(bytes);
    ByteScanner scanner{bytes.constData(), encoding.bomLength, bytes.size(), encoding.encoding, {}};
    runWith(scanner, vectors);
    if (scanner.loneCr)
        return scanLineByLine(bytes);
    return std::move(scanner.scan);
}

} // namespace Kvelar
