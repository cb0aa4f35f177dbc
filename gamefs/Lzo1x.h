#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace Kvelar {

// Unpacks an LZO1X stream (the compressed members of the game's archives)
// into exactly `size` bytes. False with the reason in `error` when the
// stream reads past its end, writes past `size`, refers before the start of
// the output, or ends before `size` bytes: the game would read out of
// bounds there, a tool must not.
bool lzo1xDecode(QByteArrayView packed, qsizetype size, QByteArray &out, QString *error);

// Packs `bytes` as an LZO1X stream that lzo1xDecode (and the game) reads;
// plain greedy matches, for the test and benchmark archives.
QByteArray lzo1xEncode(QByteArrayView bytes);

} // namespace Kvelar
