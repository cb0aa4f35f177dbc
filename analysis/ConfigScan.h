#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Kvelar {

// What the analysis needs of one configuration file, from one pass over its
// bytes: the lines that can be an include or an item header, and whether
// the file mentions "mod_ver".
struct ConfigScan
{
    // Lines, in file order and read as the line reader reads them, on which
    // "#include" stands before the first ';': every include directive that
    // counts.
    QStringList includeLines;
    // Lines on which a parent marker of ItemParentMarks stands before the
    // first ';': every line that can be an item header.
    QStringList headerLines;
    bool mentionsModVer = false;
};

// Scans a file's bytes. Only lines with a ':' or a '#' before their first
// ';' are looked at more closely, and only the lines kept are decoded.
// Windows-1251 and UTF-8 files are searched on their bytes; UTF-16 files and
// files with a CR that no LF follows (which the reader drops from inside a
// line) are read line by line, with the same result.
enum class ScanVectors { Widest, Avx2, Sse2, Plain };
ConfigScan scanConfigFile(const QByteArray &bytes, ScanVectors vectors = ScanVectors::Widest);

// The vector widths this build and processor can scan with (tests run each).
QList<ScanVectors> availableScanVectors();

} // namespace Kvelar
