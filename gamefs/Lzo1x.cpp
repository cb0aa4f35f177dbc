/*
 * Unpacks and packs LZO1X streams. lzo1xDecode tests the stated size, allocates the output once
 * and runs a Decoder over it, a state machine because an instruction byte below 16 means different
 * things after a long literal run, after one to three literals and after a match. lzo1xEncode
 * holds literals back until the next match or the end is known, since a short run is counted
 * inside the previous match, and closes with the end marker the Decoder insists on.
 */
#include "gamefs/Lzo1x.h"

#include <QCoreApplication>

#include <vector>

namespace Kvelar {
namespace {

// The messages are marked for the context "Archive", so the lookup must name the same one or no
// translation is found.
QString tr(const char *text)
{
    return QCoreApplication::translate("Archive", text);
}

// Reads one stream, every step bounded by both buffers.
class Decoder
{
public:
    // `out` must already have its final size, which is the write limit. Raw pointers are kept, so
    // neither buffer may be resized until run() returns.
    Decoder(QByteArrayView packed, QByteArray &out)
        : m_in(reinterpret_cast<const quint8 *>(packed.data()))
        , m_end(packed.size())
        , m_out(reinterpret_cast<quint8 *>(out.data()))
        , m_size(out.size())
    {
    }

    // Empty when the stream decodes whole, else why not.
    const char *run()
    {
        unsigned t = 0;
        // `t` carries the instruction byte between steps: whoever sets Match must have loaded it.
        enum Step { Instruction, FirstLiteralRun, Match, MatchNext } step = Instruction;
        if (!more(1))
            return overrun;
        // Above 17 the first byte is a literal run of that byte less 17: 22 gives 5. 17 itself
        // passes on, as an empty stream begins with the end marker.
        if (m_in[0] > 17) {
            t = m_in[m_ip++] - 17u;
            if (!literals(t))
                return m_error;
            // After 1 to 3 literals the next byte is a match code even below 16, so it is read
            // here and Instruction is skipped.
            step = t < 4 ? Match : FirstLiteralRun;
            if (t < 4) {
                if (!next(t))
                    return m_error;
            }
        }
        for (;;) {
            switch (step) {
            case Instruction:
                if (!next(t))
                    return m_error;
                if (t >= 16) {
                    step = Match;
                    break;
                }
                // Below 16 is the literal count less 3, with 0 for a longer one: 0, 0, 5 gives 255
                // + 15 + 5 + 3 = 278 literals.
                if (t == 0 && !extend(t, 15))
                    return m_error;
                if (!literals(t + 3))
                    return m_error;
                step = FirstLiteralRun;
                break;
            case FirstLiteralRun: {
                if (!next(t))
                    return m_error;
                if (t >= 16) {
                    step = Match;
                    break;
                }
                // After 4 or more literals a byte below 16 is a 3-byte match, 2049 to 3072 back.
                unsigned low = 0;
                if (!next(low) || !copyMatch(1 + 0x0800 + (t >> 2) + (low << 2), 3))
                    return m_error;
                step = MatchNext;
                break;
            }
            case Match: {
                qsizetype distance = 0;
                unsigned length = 0;
                // Length 3 to 8, up to 2048 back: 140 then 2 gives length 5 and distance 1 + 3 +
                // 16 = 20.
                if (t >= 64) {
                    unsigned high = 0;
                    if (!next(high))
                        return m_error;
                    distance = 1 + ((t >> 2) & 7) + (high << 3);
                    length = (t >> 5) + 1;
                } else if (t >= 32) {
                    t &= 31;
                    if (t == 0 && !extend(t, 31))
                        return m_error;
                    if (!more(2))
                        return overrun;
                    // The first byte's low two bits are no part of the distance; MatchNext reads
                    // them.
                    distance = 1 + (m_in[m_ip] >> 2) + (m_in[m_ip + 1] << 6);
                    m_ip += 2;
                    length = t + 2;
                } else if (t >= 16) {
                    // Bit 3 gives 0x4000 and the same is added again below, so these matches lie
                    // beyond 16384. The end test must come before that addition, while 0 is still
                    // possible.
                    distance = qsizetype(t & 8) << 11;
                    t &= 7;
                    if (t == 0 && !extend(t, 7))
                        return m_error;
                    if (!more(2))
                        return overrun;
                    distance += (m_in[m_ip] >> 2) + (m_in[m_ip + 1] << 6);
                    m_ip += 2;
                    if (distance == 0) // the end marker
                        return m_ip == m_end ? (m_op == m_size ? nullptr : shortOutput) : trailing;
                    distance += 0x4000;
                    length = t + 2;
                } else {
                    // Reached only after 1 to 3 literals: a 2-byte match at most 1024 back.
                    unsigned high = 0;
                    if (!next(high))
                        return m_error;
                    distance = 1 + (t >> 2) + (high << 2);
                    length = 2;
                }
                if (!copyMatch(distance, length))
                    return m_error;
                step = MatchNext;
                break;
            }
            case MatchNext:
                // The low bits of the byte two back: literals that follow.
                t = m_in[m_ip - 2] & 3u;
                // Every match code keeps these bits in its second last byte, be it the instruction
                // or the first distance byte.
                if (t == 0) {
                    step = Instruction;
                    break;
                }
                if (!literals(t) || !next(t))
                    return m_error;
                step = Match;
                break;
            }
        }
    }

    // Public because lzo1xDecode reports it before any Decoder exists.
    static constexpr const char *tooLarge = QT_TRANSLATE_NOOP("Archive", "сжатый файл называет размер, до которого он не может распаковаться");

private:
    static constexpr const char *overrun = QT_TRANSLATE_NOOP("Archive", "сжатый файл обрывается");
    static constexpr const char *overflow = QT_TRANSLATE_NOOP("Archive", "сжатый файл распаковывается длиннее своего размера");
    static constexpr const char *before = QT_TRANSLATE_NOOP("Archive", "сжатый файл ссылается на байты до своего начала");
    static constexpr const char *shortOutput = QT_TRANSLATE_NOOP("Archive", "сжатый файл распаковывается короче своего размера");
    static constexpr const char *trailing = QT_TRANSLATE_NOOP("Archive", "за концом сжатого файла лишние байты");

    bool more(qsizetype n) const { return m_end - m_ip >= n; }

    bool next(unsigned &t)
    {
        if (!more(1)) {
            m_error = overrun;
            return false;
        }
        t = m_in[m_ip++];
        return true;
    }

    // A length of zero continues in the bytes after: 255 for each zero
    // byte, then `base` and the first non-zero byte.
    bool extend(unsigned &t, unsigned base)
    {
        qsizetype add = 0;
        while (more(1) && m_in[m_ip] == 0) {
            add += 255;
            ++m_ip;
            if (add > m_size) { // longer than any output could take
                m_error = overflow;
                return false;
            }
        }
        unsigned last = 0;
        if (!next(last))
            return false;
        t = unsigned(add) + base + last;
        return true;
    }

    bool literals(unsigned n)
    {
        if (!more(n)) {
            m_error = overrun;
            return false;
        }
        if (m_size - m_op < qsizetype(n)) {
            m_error = overflow;
            return false;
        }
        std::copy_n(m_in + m_ip, n, m_out + m_op);
        m_ip += n;
        m_op += n;
        return true;
    }

    bool copyMatch(qsizetype distance, unsigned length)
    {
        // Callers pass at least 1. Distance 1 with length 5 repeats the last byte five times.
        if (distance > m_op) {
            m_error = before;
            return false;
        }
        if (m_size - m_op < qsizetype(length)) {
            m_error = overflow;
            return false;
        }
        // Byte by byte: a match may overlap what it writes.
        for (unsigned k = 0; k < length; ++k, ++m_op)
            m_out[m_op] = m_out[m_op - distance];
        return true;
    }

    const quint8 *m_in;
    qsizetype m_ip = 0, m_end;
    quint8 *m_out;
    qsizetype m_op = 0, m_size;
    const char *m_error = nullptr;
};

} // namespace

bool lzo1xDecode(QByteArrayView packed, qsizetype size, QByteArray &out, QString *error)
{
    // A zero byte of a length stands for 255 bytes at most: no stream
    // unpacks to more than 255 times its size. A larger stated size is
    // refused before anything of that size is allocated.
    if (size < 0 || size > packed.size() * 255 + 64) {
        out.clear();
        if (error)
            *error = tr(Decoder::tooLarge);
        return false;
    }
    // Success needs m_op to reach the full size, so no unset byte is ever handed out.
    out = QByteArray(size, Qt::Uninitialized);
    if (const char *failure = Decoder(packed, out).run()) {
        out.clear();
        if (error)
            *error = tr(failure);
        return false;
    }
    return true;
}

QByteArray lzo1xEncode(QByteArrayView bytes)
{
    const auto *in = reinterpret_cast<const quint8 *>(bytes.data());
    const qsizetype n = bytes.size();
    QByteArray out;
    // The last byte is 1 to 255, since extend would read 0 as 255 more: 282 becomes 0, 27.
    const auto length = [&](qsizetype rest) { // the zero bytes and the last of a long length
        while (rest > 255) {
            out.append('\0');
            rest -= 255;
        }
        out.append(char(rest));
    };
    // Literals are written when the match after them (or the end) is known:
    // a run of 1 to 3 after a match rides in that match's low bits.
    qsizetype pending = 0, lastMatchEnd = -1; // out position of the last match's first distance byte
    const auto flushLiterals = [&](qsizetype end) {
        const qsizetype count = end - pending;
        if (count == 0)
            return;
        // Only the opening run may use the 17 + count form. 300 literals go out as 0, 0, 27 and
        // read back as 255 + 27 + 15 + 3.
        if (lastMatchEnd < 0 && out.isEmpty()) {
            if (count <= 238) {
                out.append(char(17 + count));
            } else {
                out.append('\0');
                length(count - 18);
            }
        } else if (count <= 3) {
            // The two bits are still 0 there. A separate run cannot say it, as its shortest length
            // is 4.
            out[lastMatchEnd] = char(out[lastMatchEnd] | count);
        } else if (count <= 18) {
            out.append(char(count - 3));
        } else {
            out.append('\0');
            length(count - 18);
        }
        out.append(reinterpret_cast<const char *>(in + pending), count);
    };
    // The latest position tried for each hash of three bytes, -1 for none. Different bytes can
    // share a slot, so the comparison below decides.
    std::vector<qsizetype> head(1 << 14, -1);
    const auto hash = [&](qsizetype i) { return size_t(((in[i] << 6) ^ (in[i + 1] << 3) ^ in[i + 2]) & 0x3fff); };
    qsizetype i = 0;
    while (i < n) {
        qsizetype from = -1;
        int len = 0;
        if (i + 3 <= n) {
            from = head[hash(i)];
            head[hash(i)] = i;
            // 0x4000 is the farthest the two-byte distance written below reaches.
            if (from >= 0 && i - from <= 0x4000 && i > 0) {
                while (i + len < n && in[from + len] == in[i + len] && len < 264)
                    ++len;
            }
        }
        // A match needs literals before it to begin the stream, and 3 bytes.
        if (len < 3 || i == 0) {
            ++i;
            continue;
        }
        flushLiterals(i);
        // Stored less 1, which the decoder adds back: 100 back is 99, written as 140 and 1.
        const qsizetype distance = i - from - 1;
        if (len - 2 <= 31) {
            out.append(char(32 | (len - 2)));
        } else {
            out.append(char(32));
            length(len - 2 - 31);
        }
        lastMatchEnd = out.size();
        out.append(char((distance & 63) << 2));
        out.append(char(distance >> 6));
        i += len;
        pending = i;
    }
    flushLiterals(n);
    // Empty input gives these three bytes alone.
    out.append(char(0x11));
    out.append('\0');
    out.append('\0');
    return out;
}

} // namespace Kvelar
