#pragma once

#include <QCoreApplication>
#include <QString>
#include <string_view>

// The program's fixed texts: file names, keys and messages that the game,
// the settings file and the user see exactly as written here. The messages
// are functions: they speak the language chosen when they are shown.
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
inline QString FileOpenError() { return QCoreApplication::translate("Texts", "Ошибка открытия файла "); }
// A write refused: the file is left as it was.
inline QString unableToWrite(const QString &path)
{
    return QCoreApplication::translate("Texts", "Не удаётся записать в %1").arg(path);
}
inline QString TooManyEntries() { return QCoreApplication::translate("Texts", "Слишком много записей ("); }
// The program does not end on a full table; the operation does.
inline QString OperationAborted() { return QCoreApplication::translate("Texts", " Операция прервана."); }
// The analysis's busy line: while it runs, and once a file is done.
inline QString Waiting() { return QCoreApplication::translate("Texts", "Ждите..."); }
inline QString Ready() { return QCoreApplication::translate("Texts", "Готово"); }
inline const QString Cost = QStringLiteral("cost");
inline const QString QuestItem = QStringLiteral("quest_item");
inline const QString Slot = QStringLiteral("slot");
inline const QString True = QStringLiteral("true");
inline const QString False = QStringLiteral("false");
inline QString NoValue() { return QCoreApplication::translate("Texts", "нет"); }
inline const QString FullPercent = QStringLiteral("100");
inline QString ChooseGameFolder() { return QCoreApplication::translate("Texts", "Выберите папку с игрой S.T.A.L.K.E.R."); }
inline const QString SettingsFileName = QStringLiteral("Kvelar.ini");
inline const QString GamePathKey = QStringLiteral("GamePath");
inline const QString ProfileKey = QStringLiteral("Profile"); // of a Mod Organizer 2 instance
// The modder's own DLTX addon, beside GamePath; the original program ignores it.
inline const QString AddonNameKey = QStringLiteral("AddonName");
// Whether changes go into that addon ("1"), kept beside it.
inline const QString AddonOnKey = QStringLiteral("AddonOn");
inline const QString TradersSection = QStringLiteral("Traders");
// The edition shown last, shown again at start; the original ignores it.
inline const QString OptionsSection = QStringLiteral("Options");
inline const QString EditionKey = QStringLiteral("Edition");
inline const QString SystemSection = QStringLiteral("System");
inline const QString LastDateKey = QStringLiteral("LastDate");

// "Слишком много записей (N)! Операция прервана."
inline QString tooManyEntries(int count)
{
    return TooManyEntries() + QString::number(count) + QStringLiteral(")!") + OperationAborted();
}

} // namespace Kvelar::Texts
