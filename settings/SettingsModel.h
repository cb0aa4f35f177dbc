#pragma once

#include "core/WorkingState.h"

#include <QString>
#include <QStringList>

namespace Kvelar {

// The settings page's rules, without widgets: the handlers read their
// controls, ask these, and show the answers.

// What a trader name typed for «Добавить» is.
enum class TraderName {
    Acceptable,
    Empty,       // nothing typed
    NotStorable, // the settings file could not hold it as a key and give it back, in any encoding
    Duplicate,   // a trader of that name is listed already (any letter case)
};
TraderName judgeTraderName(const QString &name, const QStringList &listed);

// Whether one more trader fits the table.
bool traderTableHasRoom(int listed);

// Where the settings file is: beside the program (as on Windows), unless
// the program is installed (in a "bin" folder) or its folder cannot take
// the file: then in the user's configuration folder. A file that already
// exists in either place is used.
QString settingsFileLocation(const QString &programDir, const QString &configDir);

// The language the settings file names ([Options] Language=en, a key the
// original program ignores); empty when none.
QString languageSetting(const QString &settingsFile);

// A trader's file as the settings file keeps it: relative to the game
// folder where it lies inside it (so that it follows the folder: a trader
// of one Anomaly copy is not written in another), else as chosen.
QString storedTraderPath(const QString &gamePath, const QString &file);
// The file a stored trader path names: a relative one inside the game
// folder, an absolute one as it stands (as the original stored them).
QString traderFileIn(const QString &gamePath, const QString &stored);

// Takes a trader out of the table: the ones after it move up one place and
// the last place is emptied.
void removeTraderAt(std::array<STALKERTraderRecord, WorkingState::TradersCapacity> &traders, int row);

} // namespace Kvelar
