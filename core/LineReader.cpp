/*
 * Cuts a file held in memory into decoded lines. Opening finds the encoding and fixes the end of
 * the text, at Ctrl+Z or the last byte; each readLine then moves m_pos on and decodes only the
 * line it passed. Callers test atEnd() before each read.
 */
#include "core/LineReader.h"

#include "core/GamePaths.h"


namespace Kvelar {

bool LineReader::open(const QString &path)
{
    close();
    const QString resolved = resolveExistingPath(path);
    QByteArray bytes;
    if (resolved.isEmpty() || !readRegularFile(resolved, bytes))
        return false;
    openBytes(bytes);
    return true;
}

void LineReader::openBytes(const QByteArray &bytes)
{
    m_bytes = bytes;
    m_encoding = detectEncoding(m_bytes);
    m_pos = m_encoding.bomLength;
    m_end = m_bytes.size();
    const int width = codeUnitWidth(m_encoding.encoding);
    if (width == 1) {
        const qsizetype eof = m_bytes.indexOf(char(26), m_pos);
        if (eof >= 0)
            m_end = eof;
    } else {
        // Steps by whole code units, so that a byte 26 forming half of another UTF-16 character
        // does not end the file.
        for (qsizetype i = m_pos; i + width <= m_end; i += width) {
            if (codeUnitAt(m_bytes, i, m_encoding.encoding) == 26) {
                m_end = i;
                break;
            }
        }
    }
}

void LineReader::close()
{
    m_bytes.clear();
    m_pos = m_end = 0;
    m_encoding = {};
}

QByteArray LineReader::readRawLine()
{
    const Encoding enc = m_encoding.encoding;
    const int width = codeUnitWidth(enc);
    QByteArray line;
    if (width == 1) {
        qsizetype lf = m_bytes.indexOf('\n', m_pos);
        // A line feed beyond Ctrl+Z is not part of the text, so the last line stops at m_end.
        if (lf < 0 || lf > m_end)
            lf = m_end;
        line = m_bytes.mid(m_pos, lf - m_pos);
        // After a last line without a line feed this is m_end + 1, which is why atEnd() tests with
        // >=.
        m_pos = lf + 1;
        if (line.contains('\r'))
            line.replace("\r", "");
        return line;
    }
    while (m_pos + width <= m_end) {
        const char16_t unit = codeUnitAt(m_bytes, m_pos, enc);
        if (unit == u'\n') {
            m_pos += width;
            return line;
        }
        if (unit != u'\r')
            line.append(m_bytes.constData() + m_pos, width);
        m_pos += width;
    }
    // Skips a stray odd byte of UTF-16 text, which would otherwise keep atEnd() false for good.
    m_pos = m_end;
    return line;
}

QString LineReader::readLine()
{
    return decodeText(readRawLine(), m_encoding.encoding);
}

} // namespace Kvelar
