/*
 * Turns file bytes into QString text and back for four encodings. A caller first asks
 * detectEncoding for the encoding and the length of the byte order mark, skips that mark, and
 * passes the rest to decodeText; encodeText does the reverse and adds no mark of its own. Text
 * without a mark takes the single-byte path, which uses the table below when the system code page
 * is 1251 and SystemCodePage otherwise.
 */
#include "core/TextCodec.h"

#include "core/SystemCodePage.h"

#include <QStringDecoder>

#include <array>

namespace Kvelar {
namespace {

// Windows-1251, upper half. 0x98 has no character in the code page; like
// Windows we pass it through as U+0098 so that every byte round-trips.
constexpr std::array<char16_t, 128> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Inverse of kCp1251High, with ASCII passed straight through. None when the code page has no byte
// for the character.
std::optional<char> cp1251Byte(char16_t c)
{
    if (c < 0x80)
        return char(c);
    // The table's last 64 entries are one unbroken run, so arithmetic replaces a search: U+0416
    // gives 0xC0 + 6 = 0xC6.
    if (c >= 0x0410 && c <= 0x044F)
        return char(0xC0 + (c - 0x0410));
    // Only the irregular first half is left to search. U+0401 sits at index 40 and so gives 0xA8.
    for (int i = 0; i < 64; ++i) {
        if (kCp1251High[i] == c)
            return char(0x80 + i);
    }
    return std::nullopt;
}

} // namespace

// Goes by the mark alone and never inspects the content: UTF-8 text without one, or an empty file,
// is reported as Cp1251 with a mark length of 0.
DetectedEncoding detectEncoding(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {Encoding::Utf8, 3};
    if (bytes.startsWith("\xFF\xFE"))
        return {Encoding::Utf16LE, 2};
    if (bytes.startsWith("\xFE\xFF"))
        return {Encoding::Utf16BE, 2};
    return {Encoding::Cp1251, 0};
}

int codeUnitWidth(Encoding encoding)
{
    return (encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE) ? 2 : 1;
}

// `at` is a byte offset, not a character index. For UTF-16 the byte at `at + 1` must exist too, as
// nothing here checks the bounds.
char16_t codeUnitAt(QByteArrayView bytes, qsizetype at, Encoding encoding)
{
    // The cast to uchar comes first because a signed char of 0x80 or more would widen to 0xFFxx
    // and spoil the OR below.
    const auto b = [&](qsizetype i) { return char16_t(uchar(bytes[i])); };
    switch (encoding) {
    case Encoding::Utf16LE:
        return char16_t(b(at) | (b(at + 1) << 8));
    case Encoding::Utf16BE:
        return char16_t((b(at) << 8) | b(at + 1));
    default:
        return b(at);
    }
}

QString decodeText(QByteArrayView bytes, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8: {
        // A U+FEFF inside the text is a character like any other: only the
        // file's own byte order mark (never passed here) is no text.
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        return decoder(bytes);
    }
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        // Units are copied one by one, so unpaired surrogates survive a round trip. The halving
        // drops an odd last byte.
        QString text(bytes.size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(codeUnitAt(bytes, 2 * i, encoding));
        return text;
    }
    case Encoding::Cp1251:
        break;
    }
    if (!SystemCodePage::isCp1251())
        return SystemCodePage::decode(bytes);
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (char c : bytes) {
        const uchar u = uchar(c);
        *out++ = QChar(u < 0x80 ? char16_t(u) : kCp1251High[u - 0x80]);
    }
    return text;
}

std::optional<QByteArray> encodeText(const QString &text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        QByteArray out;
        out.reserve(text.size() * 2);
        for (QChar c : text) {
            const char16_t u = c.unicode();
            const char hi = char(u >> 8), lo = char(u & 0xFF);
            if (encoding == Encoding::Utf16LE) {
                out.append(lo);
                out.append(hi);
            } else {
                out.append(hi);
                out.append(lo);
            }
        }
        return out;
    }
    case Encoding::Cp1251:
        break;
    }
    if (!SystemCodePage::isCp1251())
        return SystemCodePage::encode(text);
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const auto b = cp1251Byte(c.unicode());
        // One character that does not fit refuses the whole text, so the caller never gets a
        // partial or altered result.
        if (!b)
            return std::nullopt;
        out.append(*b);
    }
    return out;
}

} // namespace Kvelar
