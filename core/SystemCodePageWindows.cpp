// The active ANSI code page of Windows (Windows-1251 on a Russian system,
// which takes the program's own table so that every byte round-trips).
#include "core/SystemCodePage.h"

#include <windows.h>

namespace Kvelar::SystemCodePage {

bool isCp1251()
{
    static const bool cp1251 = GetACP() == 1251;
    return cp1251;
}

QString decode(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    const int size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    QString text(size, Qt::Uninitialized);
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), reinterpret_cast<wchar_t *>(text.data()), size);
    return text;
}

std::optional<QByteArray> encode(const QString &text)
{
    if (text.isEmpty())
        return QByteArray();
    const auto wide = reinterpret_cast<const wchar_t *>(text.utf16());
    BOOL lost = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, int(text.size()), nullptr, 0, nullptr, &lost);
    if (lost || size <= 0)
        return std::nullopt;
    QByteArray bytes(size, Qt::Uninitialized);
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, int(text.size()), bytes.data(), size, nullptr, &lost);
    return bytes;
}

} // namespace Kvelar::SystemCodePage
