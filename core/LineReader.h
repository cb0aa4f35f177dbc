#pragma once

#include "TextCodec.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace Kvelar {

// Reads a configuration file line by line as the game's tools do: a line
// ends at LF, a CR before the LF is not part of it and any other CR is
// dropped, Ctrl+Z (26) ends the file, lines may be of any length. Text is
// Windows-1251 unless the file starts with a byte order mark.
class LineReader
{
public:
    // False when the file cannot be opened; the path may differ in letter
    // case from the disk.
    bool open(const QString &path);
    // Reads from bytes already in memory (the analysis keeps each file once).
    void openBytes(const QByteArray &bytes);
    void close();

    bool atEnd() const { return m_pos >= m_end; }
    QString readLine();
    // The same line as raw bytes, undecoded (CRs removed as above); for
    // callers that search ASCII markers before paying for decoding.
    QByteArray readRawLine();
    QString decode(const QByteArray &rawLine) const { return decodeText(rawLine, m_encoding.encoding); }

    const QByteArray &bytes() const { return m_bytes; }

    // Calls `visit` with every line, cut and decoded as readLine would, that
    // contains one of `needles` (ASCII texts), in file order, until it
    // returns false. Lines without any needle are skipped without being
    // decoded, which is what makes the analysis fast.
    template<typename Visitor>
    static void forEachLineWith(const QByteArray &bytes, std::initializer_list<std::string_view> needles,
                                Visitor &&visit);

private:
    // Whether needles can be searched in the raw bytes between begin and end
    // and be found exactly where the line-by-line reading would find them.
    static bool searchableBytes(const QByteArray &bytes, qsizetype begin, qsizetype end);

    QByteArray m_bytes;
    DetectedEncoding m_encoding;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
};

template<typename Visitor>
void LineReader::forEachLineWith(const QByteArray &bytes, std::initializer_list<std::string_view> needles,
                                 Visitor &&visit)
{
    LineReader reader;
    reader.openBytes(bytes);
    if (!searchableBytes(bytes, reader.m_pos, reader.m_end)) {
        while (!reader.atEnd()) {
            const QString line = reader.readLine();
            const bool hit = std::any_of(needles.begin(), needles.end(), [&](std::string_view n) {
                return line.contains(QLatin1String(n.data(), qsizetype(n.size())));
            });
            if (hit && !visit(line))
                return;
        }
        return;
    }
    const std::string_view text(bytes.constData() + reader.m_pos, size_t(reader.m_end - reader.m_pos));
    std::vector<size_t> next(needles.size(), 0);
    std::vector<bool> searched(needles.size(), false);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t hit = std::string_view::npos;
        size_t i = 0;
        for (std::string_view needle : needles) {
            if (!searched[i] || (next[i] != std::string_view::npos && next[i] < pos)) {
                next[i] = text.find(needle, pos);
                searched[i] = true;
            }
            hit = std::min(hit, next[i]);
            ++i;
        }
        if (hit == std::string_view::npos)
            return;
        const size_t before = text.rfind('\n', hit);
        const size_t begin = (before == std::string_view::npos || before < pos) ? pos : before + 1;
        size_t end = text.find('\n', hit);
        if (end == std::string_view::npos)
            end = text.size();
        QByteArray raw(text.data() + begin, qsizetype(end - begin));
        raw.replace("\r", "");
        if (!visit(reader.decode(raw)))
            return;
        pos = end + 1;
    }
}

} // namespace Kvelar
