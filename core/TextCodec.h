#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace Kvelar {

// The encodings a game file can come in: the games' own code page unless the
// file starts with a byte order mark.
enum class Encoding { Cp1251, Utf8, Utf16LE, Utf16BE };

struct DetectedEncoding {
    Encoding encoding = Encoding::Cp1251;
    int bomLength = 0;
};

DetectedEncoding detectEncoding(QByteArrayView bytes);

// Width in bytes of one code unit: line breaks are found per code unit.
int codeUnitWidth(Encoding encoding);
// The code unit at byte offset `at` (which must be a multiple of the width).
char16_t codeUnitAt(QByteArrayView bytes, qsizetype at, Encoding encoding);

QString decodeText(QByteArrayView bytes, Encoding encoding);
// Empty optional when the text holds a character the encoding cannot hold.
std::optional<QByteArray> encodeText(const QString &text, Encoding encoding);

} // namespace Kvelar
