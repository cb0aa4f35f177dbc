#include "gamefs/Lzhuf.h"

#include <QCoreApplication>
#include <QtEndian>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace Kvelar {
namespace {

constexpr int RingSize = 4096;         // the window
constexpr int LongestMatch = 60;
constexpr int Threshold = 2;           // a match is longer than this
constexpr int Symbols = 256 - Threshold + LongestMatch; // literals, then match lengths
constexpr int Nodes = 2 * Symbols - 1;
constexpr int Root = Nodes - 1;
constexpr unsigned RebuildAt = 0x4000; // the game's limit (Okumura's was 0x8000)

// The fixed prefix codes of a match position's upper 6 bits, shortest
// first: 1 of 3 bits, 3 of 4, 8 of 5, 12 of 6, 24 of 7, 16 of 8, each code
// the next in ascending order.
struct PositionCodes
{
    std::array<quint8, 64> length{}, code{};   // per upper 6 bits: its code, left-aligned in 8 bits
    std::array<quint8, 256> upper{}, bits{};   // per first 8 bits read: the upper bits, the code's length
    constexpr PositionCodes()
    {
        const int counts[] = {1, 3, 8, 12, 24, 16};
        int value = 0, next = 0;
        for (int k = 0; k < 6; ++k) {
            const int len = 3 + k;
            for (int n = 0; n < counts[k]; ++n, ++value) {
                length[value] = quint8(len);
                code[value] = quint8(next);
                for (int b = next; b < next + (1 << (8 - len)); ++b) {
                    upper[b] = quint8(value);
                    bits[b] = quint8(len);
                }
                next += 1 << (8 - len);
            }
        }
    }
};
constexpr PositionCodes positionCodes;

// The adaptive Huffman tree both directions keep in step.
class Tree
{
public:
    Tree()
    {
        for (int i = 0; i < Symbols; ++i) {
            freq[i] = 1;
            son[i] = i + Nodes;
            parent[i + Nodes] = i;
        }
        for (int i = 0, j = Symbols; j <= Root; i += 2, ++j) {
            freq[j] = freq[i] + freq[i + 1];
            son[j] = i;
            parent[i] = parent[i + 1] = j;
        }
        freq[Nodes] = 0xffff;
        parent[Root] = 0;
    }

    template <class NextBit>
    int decode(NextBit nextBit)
    {
        int c = son[Root];
        while (c < Nodes)
            c = son[c + nextBit()];
        c -= Nodes;
        update(c);
        return c;
    }

    // The code of a symbol, root first.
    template <class PutBit>
    void encode(int c, PutBit putBit)
    {
        bool path[Nodes];
        int depth = 0;
        // Each step's bit is whether the node is the second of its pair.
        int k = parent[c + Nodes];
        while (k != Root) {
            path[depth++] = k & 1;
            k = parent[k];
        }
        while (depth > 0)
            putBit(path[--depth]);
        update(c);
    }

private:
    void rebuild()
    {
        int j = 0;
        for (int i = 0; i < Nodes; ++i) {
            if (son[i] >= Nodes) {
                freq[j] = (freq[i] + 1) / 2;
                son[j] = son[i];
                ++j;
            }
        }
        for (int i = 0, j = Symbols; j < Nodes; i += 2, ++j) {
            const unsigned f = freq[j] = freq[i] + freq[i + 1];
            int k = j - 1;
            while (f < freq[k])
                --k;
            ++k;
            const size_t moved = size_t(j - k);
            std::memmove(&freq[k + 1], &freq[k], moved * sizeof freq[0]);
            freq[k] = f;
            std::memmove(&son[k + 1], &son[k], moved * sizeof son[0]);
            son[k] = i;
        }
        for (int i = 0; i < Nodes; ++i) {
            const int k = son[i];
            if (k >= Nodes)
                parent[k] = i;
            else
                parent[k] = parent[k + 1] = i;
        }
    }

    void update(int symbol)
    {
        if (freq[Root] == RebuildAt)
            rebuild();
        int c = parent[symbol + Nodes];
        do {
            const unsigned k = ++freq[c];
            int l = c + 1;
            if (k > freq[l]) {
                while (k > freq[++l]) {
                }
                --l;
                freq[c] = freq[l];
                freq[l] = k;
                const int i = son[c];
                parent[i] = l;
                if (i < Nodes)
                    parent[i + 1] = l;
                const int j = son[l];
                son[l] = i;
                parent[j] = c;
                if (j < Nodes)
                    parent[j + 1] = c;
                son[c] = j;
                c = l;
            }
        } while ((c = parent[c]) != 0);
    }

    unsigned freq[Nodes + 1];
    int parent[Nodes + Symbols];
    int son[Nodes];
};


} // namespace

bool lzhufDecode(QByteArrayView packed, QByteArray &out, QString *error)
{
    out.clear();
    if (packed.size() < 4) {
        if (error)
            *error = QCoreApplication::translate("Archive", "сжатые данные короче своего заголовка");
        return false;
    }
    const auto *in = reinterpret_cast<const quint8 *>(packed.data());
    const quint32 size = quint32(in[0]) | quint32(in[1]) << 8 | quint32(in[2]) << 16 | quint32(in[3]) << 24;
    // A match of 60 bytes costs at least 10 bits: no honest stream unpacks
    // to more than 48 times its size.
    const qint64 inputBits = (qint64(packed.size()) - 4) * 8;
    if (qint64(size) > (qint64(packed.size()) - 4) * 64 + 64) {
        if (error)
            *error = QCoreApplication::translate("Archive", "сжатые данные называют размер %1 байт, которого в них не может быть").arg(size);
        return false;
    }
    out.resize(qsizetype(size));
    char *o = out.data();
    // Bits most significant first from a 64-bit window, zero bits once the
    // input ends (as the game reads); `bit` counts the bits taken.
    const quint8 *next = in + 4, *const end = in + packed.size();
    quint64 window = 0;
    int held = 0;
    qint64 bit = 0;
    // At least 57 bits held: a symbol's code and a position's fit.
    const auto refill = [&] {
        if (end - next >= 8) {
            quint64 word;
            std::memcpy(&word, next, 8);
            window |= qFromBigEndian(word) >> held;
            next += (63 - held) >> 3;
            held |= 56;
            return;
        }
        while (held <= 56) {
            window |= quint64(next < end ? *next++ : 0) << (56 - held);
            held += 8;
        }
    };
    const auto take = [&](int n) {
        const int v = int(window >> (64 - n));
        window <<= n;
        held -= n;
        bit += n;
        return v;
    };

    auto tree = std::make_unique<Tree>();
    // The window is the output itself: a match reaching before the first
    // byte reads the blanks the game's window starts with.
    qsizetype count = 0;
    while (count < qsizetype(size)) {
        if (bit > inputBits + 64) {
            if (error)
                *error = QCoreApplication::translate("Archive", "сжатые данные обрываются");
            out.clear();
            return false;
        }
        refill();
        const int c = tree->decode([&] {
            if (held == 0)
                refill();
            return take(1);
        });
        if (c < 256) {
            o[count++] = char(c);
            continue;
        }
        if (held < 14)
            refill();
        const int first = int(window >> 56);
        const int length8 = positionCodes.bits[size_t(first)];
        const int low = take(length8 + 6) & 0x3f;
        const qsizetype from = count - ((positionCodes.upper[size_t(first)] << 6) | low) - 1;
        const qsizetype length = std::min<qsizetype>(c - 255 + Threshold, qsizetype(size) - count);
        qsizetype k = 0;
        for (; k < length && from + k < 0; ++k)
            o[count + k] = ' ';
        for (; k < length; ++k)
            o[count + k] = o[from + k];
        count += length;
    }
    return true;
}

QByteArray lzhufEncode(QByteArrayView bytes)
{
    QByteArray out(4, '\0');
    const quint32 size = quint32(bytes.size());
    for (int i = 0; i < 4; ++i)
        out[i] = char(size >> (8 * i));
    quint32 acc = 0;
    int used = 0;
    const auto putBit = [&](bool b) {
        acc = (acc << 1) | (b ? 1 : 0);
        if (++used == 8) {
            out.append(char(acc));
            acc = 0;
            used = 0;
        }
    };
    const auto putBits = [&](int value, int n) {
        while (n-- > 0)
            putBit((value >> n) & 1);
    };

    auto tree = std::make_unique<Tree>();
    const auto *in = reinterpret_cast<const quint8 *>(bytes.data());
    const qsizetype n = bytes.size();
    // Greedy matches found through the last places of each 3-byte prefix.
    std::vector<qsizetype> head(1 << 16, -1), previous(size_t(n), -1);
    const auto hash = [&](qsizetype i) { return size_t((in[i] << 8 ^ in[i + 1] << 4 ^ in[i + 2]) & 0xffff); };
    const auto remember = [&](qsizetype i) {
        if (i + 2 < n) {
            const size_t h = hash(i);
            previous[size_t(i)] = head[h];
            head[h] = i;
        }
    };
    qsizetype i = 0;
    while (i < n) {
        int bestLength = 0;
        qsizetype bestFrom = 0;
        if (i + 2 < n) {
            int tries = 32;
            for (qsizetype cand = head[hash(i)]; cand >= 0 && i - cand <= RingSize && tries-- > 0; cand = previous[size_t(cand)]) {
                int len = 0;
                while (len < LongestMatch && i + len < n && in[cand + len] == in[i + len])
                    ++len;
                if (len > bestLength) {
                    bestLength = len;
                    bestFrom = cand;
                }
            }
        }
        // The window starts as blanks: blanks early on match there too, as
        // the game's own packer finds them.
        int blanks = 0;
        while (blanks < LongestMatch && i + blanks < n && i + blanks < RingSize && in[i + blanks] == ' ')
            ++blanks;
        if (blanks > bestLength) {
            bestLength = blanks;
            bestFrom = i - RingSize;
        }
        if (bestLength > Threshold) {
            tree->encode(255 - Threshold + bestLength, putBit);
            const int position = int(i - bestFrom - 1);
            const int upper = position >> 6;
            putBits(positionCodes.code[size_t(upper)] >> (8 - positionCodes.length[size_t(upper)]), positionCodes.length[size_t(upper)]);
            putBits(position & 0x3f, 6);
            for (int k = 0; k < bestLength; ++k)
                remember(i + k);
            i += bestLength;
        } else {
            tree->encode(in[i], putBit);
            remember(i);
            ++i;
        }
    }
    while (used != 0)
        putBit(false);
    return out;
}

} // namespace Kvelar
