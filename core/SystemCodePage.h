#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

// The system's ANSI code page, in which files without a byte order mark are
// read and written: Windows-1251, the games' own, unless the system says
// otherwise (only Windows can).
namespace Kvelar::SystemCodePage {

bool isCp1251();
// Used only where isCp1251() is false.
QString decode(QByteArrayView bytes);
// Empty when the code page cannot hold the text.
std::optional<QByteArray> encode(const QString &text);

} // namespace Kvelar::SystemCodePage
