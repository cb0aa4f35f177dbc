#include "cli/Console.h"

namespace Kvelar::Cli {

std::unique_ptr<QIODevice> consoleDevice(int)
{
    return nullptr; // a terminal takes UTF-8
}

} // namespace Kvelar::Cli
