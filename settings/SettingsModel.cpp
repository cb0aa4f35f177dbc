#include "settings/SettingsModel.h"

#include "core/FixedTexts.h"
#include "core/GamePaths.h"
#include "core/TIniFile.h"
#include "core/TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace Kvelar {

TraderName judgeTraderName(const QString &name, const QStringList &listed)
{
    if (name.isEmpty())
        return TraderName::Empty;
    // A key the settings file holds and gives back unchanged: in its code
    // page, or in UTF-8, which the file becomes when its code page cannot
    // hold the name; what no encoding holds (a lone surrogate) is refused.
    if (!isStorableKeyName(name) || QString::fromUtf8(name.toUtf8()) != name)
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

namespace {

// Tried, not read off the folder's attributes: on Windows a folder such as
// Program Files says it is writable and refuses new files all the same.
bool canCreateFilesIn(const QString &folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/Kvelar.XXXXXX"));
    return probe.open();
}

} // namespace

QString settingsFileLocation(const QString &programDir, const QString &configDir)
{
    const QString besideProgram = programDir + QLatin1Char('/') + Texts::SettingsFileName;
    const QString inConfig = configDir + QLatin1Char('/') + Texts::SettingsFileName;
    if (QFileInfo::exists(besideProgram))
        return besideProgram;
    if (QFileInfo::exists(inConfig))
        return inConfig;
    const bool installed = QFileInfo(programDir).fileName() == QLatin1String("bin");
    return !installed && canCreateFilesIn(programDir) ? besideProgram : inConfig;
}

QString languageSetting(const QString &settingsFile)
{
    if (!QFileInfo::exists(settingsFile))
        return QString();
    return TIniFile(settingsFile, IniText::SettingsFile).ReadString(QStringLiteral("Options"), QStringLiteral("Language"), QString()).trimmed();
}

void removeTraderAt(std::array<STALKERTraderRecord, WorkingState::TradersCapacity> &traders, int row)
{
    if (row < 0 || row >= WorkingState::TradersCapacity)
        return;
    for (int i = row; i + 1 < WorkingState::TradersCapacity; ++i)
        traders[size_t(i)] = traders[size_t(i) + 1];
    traders[WorkingState::TradersCapacity - 1] = {};
}

namespace {

// A path as the settings file holds it names its own root: "/…", "\…" or a
// drive letter, whatever system reads it.
bool isRootedPath(const QString &path)
{
    return path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\'))
           || (path.size() >= 2 && path[1] == u':');
}

} // namespace

QString storedTraderPath(const QString &gamePath, const QString &file)
{
    const QString folder = gameFolderOf(gamePath);
    if (folder.isEmpty() || !isRootedPath(file) || !isInsideGameFolder(nativeGamePath(file), folder))
        return file;
    return shownGamePath(nativeGamePath(file), folder);
}

QString traderFileIn(const QString &gamePath, const QString &stored)
{
    if (stored.isEmpty() || isRootedPath(stored) || gamePath.isEmpty())
        return stored;
    return QDir::toNativeSeparators(joinGamePath(nativeGamePath(gamePath), stored));
}

} // namespace Kvelar
