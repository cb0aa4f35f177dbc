/*
 * Turns written bytes into text for a callback, reporting the full size even when a split
 * character waits.
 */
#include "cli/Console.h"

namespace Kvelar::Cli {

Utf16Device::Utf16Device(std::function<void(const QString &)> sink)
    : m_sink(std::move(sink))
{
}

qint64 Utf16Device::writeData(const char *data, qint64 size)
{
    const QString text = m_decoder.decode(QByteArrayView(data, size));
    if (!text.isEmpty())
        m_sink(text);
    return size;
}

} // namespace Kvelar::Cli
