#pragma once

#include "core/TextCodec.h"

#include <QByteArray>
#include <QString>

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
    // Reads from bytes already in memory (the analysis reads each file once).
    void openBytes(const QByteArray &bytes);
    void close();

    bool atEnd() const { return m_pos >= m_end; }
    QString readLine();

private:
    // The next line as raw bytes, CRs removed as above.
    QByteArray readRawLine();

    QByteArray m_bytes;
    DetectedEncoding m_encoding;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
};

} // namespace Kvelar
