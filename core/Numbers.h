#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

namespace Kvelar {

// The error a text that is no number raises in a handler: the window shows
// it and the handler stops there.
class EConvertError : public std::runtime_error
{
public:
    explicit EConvertError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A 32-bit integer as the settings and game values are read: leading spaces, a sign,
// decimal digits or hexadecimal after "$" or "0x"; nothing may follow.
std::optional<int> parseInteger(const QString &text);

// parseInteger, or EConvertError "'text' is not a valid integer value".
int strToInt(const QString &text);

} // namespace Kvelar
