#include "cli/Console.h"

#include <windows.h>

namespace Kvelar::Cli {

std::unique_ptr<QIODevice> consoleDevice(int stream)
{
    const HANDLE handle = GetStdHandle(stream == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // Only a console has a console mode: a file or a pipe takes UTF-8.
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !GetConsoleMode(handle, &mode))
        return nullptr;
    auto device = std::make_unique<Utf16Device>([handle](const QString &text) {
        DWORD written = 0;
        WriteConsoleW(handle, reinterpret_cast<const wchar_t *>(text.utf16()), DWORD(text.size()), &written, nullptr);
    });
    device->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return device;
}

} // namespace Kvelar::Cli
