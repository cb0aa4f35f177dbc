#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace Kvelar {

// The LZHUF coding (LZSS with adaptive Huffman codes) in the form the game's
// archives use for their file tables: a 32-bit little-endian unpacked size,
// then the bit stream.

// The unpacked bytes; false with the reason in `error` when the stream is
// short, states a size it cannot hold, or does not decode. Never allocates
// more than a bounded multiple of the input.
bool lzhufDecode(QByteArrayView packed, QByteArray &out, QString *error);

// Packs `bytes` so that lzhufDecode (and the game) gives them back; for
// the test and benchmark archives.
QByteArray lzhufEncode(QByteArrayView bytes);

} // namespace Kvelar
