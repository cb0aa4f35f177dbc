// Outside Windows the games' files are read in their own code page.
#include "core/SystemCodePage.h"

namespace Kvelar::SystemCodePage {

bool isCp1251()
{
    return true;
}

QString decode(QByteArrayView)
{
    return {};
}

std::optional<QByteArray> encode(const QString &)
{
    return std::nullopt;
}

} // namespace Kvelar::SystemCodePage
