#include "settings/SettingsModel.h"

#include "core/TIniFile.h"
#include "core/TextCodec.h"

namespace Kvelar {

TraderName judgeTraderName(const QString &name, const QStringList &listed)
{
    if (name.isEmpty())
        return TraderName::Empty;
    // A key the settings file holds and gives back unchanged, in its code page.
    if (!isStorableKeyName(name) || !encodeText(name, Encoding::Cp1251).has_value())
        return TraderName::NotStorable;
    const QString lower = name.toLower();
    for (const QString &other : listed) {
        if (other.toLower() == lower)
            return TraderName::Duplicate;
    }
    return TraderName::Acceptable;
}

bool traderTableHasRoom(int listed)
{
    return listed < WorkingState::TradersCapacity;
}

void removeTraderAt(std::array<STALKERTraderRecord, WorkingState::TradersCapacity> &traders, int row)
{
    if (row < 0 || row >= WorkingState::TradersCapacity)
        return;
    for (int i = row; i + 1 < WorkingState::TradersCapacity; ++i)
        traders[size_t(i)] = traders[size_t(i) + 1];
    traders[WorkingState::TradersCapacity - 1] = {};
}

} // namespace Kvelar
