#pragma once

#include <QString>
#include <string_view>

// The program's fixed texts: file names, keys and messages that the game,
// the settings file and the user see exactly as written here.
namespace Kvelar::Texts {

inline const QString ModVer = QStringLiteral("mod_ver");
inline constexpr std::string_view ModVerBytes = "mod_ver";
inline const QString Include = QStringLiteral("#include");
inline const QString SystemLtx = QStringLiteral("system.ltx");
inline const QString GameData = QStringLiteral("\\gamedata\\");
inline const QString OpenBracket = QStringLiteral("[");
inline const QString CloseBracket = QStringLiteral("]");
inline const QString Semicolon = QStringLiteral(";");
inline const QString Quote = QStringLiteral("\"");
inline const QString FileOpenError = QStringLiteral("Ошибка открытия файла ");
inline const QString TooManyEntries = QStringLiteral("Слишком много записей (");
// The program does not end on a full table; the operation does.
inline const QString OperationAborted = QStringLiteral(" Операция прервана.");
// The analysis's busy line: while it runs, and once a file is done.
inline const QString Waiting = QStringLiteral("Ждите...");
inline const QString Ready = QStringLiteral("Готово");
inline const QString Cost = QStringLiteral("cost");
inline const QString QuestItem = QStringLiteral("quest_item");
inline const QString Slot = QStringLiteral("slot");
inline const QString True = QStringLiteral("true");
inline const QString False = QStringLiteral("false");
inline const QString NoValue = QStringLiteral("нет");
inline const QString FullPercent = QStringLiteral("100");
inline const QString ChooseGameFolder = QStringLiteral("Выберите папку с игрой S.T.A.L.K.E.R.");
inline const QString SettingsFileName = QStringLiteral("Kvelar.ini");
inline const QString GamePathKey = QStringLiteral("GamePath");
// The modder's own DLTX addon, beside GamePath; the original program ignores it.
inline const QString AddonNameKey = QStringLiteral("AddonName");
inline const QString TradersSection = QStringLiteral("Traders");
inline const QString SystemSection = QStringLiteral("System");
inline const QString LastDateKey = QStringLiteral("LastDate");

// "Слишком много записей (N)! Операция прервана."
inline QString tooManyEntries(int count)
{
    return TooManyEntries + QString::number(count) + QStringLiteral(")!") + OperationAborted;
}

} // namespace Kvelar::Texts
