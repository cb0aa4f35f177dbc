#pragma once

#include <QIODevice>
#include <QStringDecoder>
#include <functional>
#include <memory>

namespace Kvelar::Cli {

// The UTF-8 text the command line writes, handed on as whole characters:
// a character split between two writes waits for its last byte.
class Utf16Device : public QIODevice
{
public:
    explicit Utf16Device(std::function<void(const QString &)> sink);

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    std::function<void(const QString &)> m_sink;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
};

// Standard output (1) or error (2) as the command line writes to it: a
// Windows console gets Unicode through its wide-character output, so that
// Russian reads right whatever its code page (866 in cmd); none elsewhere
// (a file, a pipe, a terminal on Linux), which takes the UTF-8 bytes.
std::unique_ptr<QIODevice> consoleDevice(int stream);

} // namespace Kvelar::Cli
