#pragma once

#include "core/TextCodec.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace Kvelar {

// The error a refused write raises: Texts::unableToWrite(path). Handlers
// let it through to the window, which shows it and goes on running.
class EIniFileException : public std::runtime_error
{
public:
    explicit EIniFileException(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A profile (INI) file as the Windows private-profile functions see it.
// Every call reads the file afresh (no cache, so two objects on one file see
// each other's writes) and every write replaces the file atomically, changing
// only the bytes that the operation must change. Names compare without
// regard to letter case. Reads of a missing file, or through an object bound
// to an empty path, give the default or an empty list.
// Whether a key name can stand in a profile file and be read back as that
// key: not empty, no blank at either end (reads trim them), no line break or
// '=', and no leading ';' or '[' (a comment or a header). Whether the file's
// code page can hold it is the file's own question.
bool isStorableKeyName(const QString &name);

// Replaces a file's bytes as every write here does: a temporary file beside
// it renamed over it, with the old file's permissions. Throws
// EIniFileException when it cannot, the file then untouched.
void writeFileAtomically(const QString &path, const QByteArray &bytes);

// What a profile file holds: a game file (read, without a byte order mark,
// in the system's code page, as the game reads it), or the settings file,
// which is also read as UTF-8 when it is valid UTF-8 (as Notepad saves it),
// and becomes UTF-8 with a byte order mark when a write holds a character
// its code page cannot (a Cyrillic path on an English-locale Windows).
enum class IniText { GameFile, SettingsFile };

class TIniFile
{
public:
    explicit TIniFile(const QString &fileName, IniText text = IniText::GameFile);
    ~TIniFile();

    TIniFile(const TIniFile &) = delete;
    TIniFile &operator=(const TIniFile &) = delete;

    QString FileName() const { return m_fileName; }

    // At most 2047 characters; surrounding quotes are taken off.
    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Decimal, or hexadecimal after "0x"/"0X"; the default when absent or no number.
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    // `dateFormat` is the user's short date format (a QDate format string);
    // a date written without its year is of `currentYear`.
    QDate ReadDate(const QString &section, const QString &key, const QDate &defaultValue,
                   const QString &dateFormat, int currentYear) const;
    void ReadSection(const QString &section, QStringList &keys) const;
    void ReadSections(QStringList &sections) const;
    QStringList ReadSection(const QString &section) const;
    QStringList ReadSections() const;
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;

    // Writes throw EIniFileException when refused; the file is then untouched.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteDate(const QString &section, const QString &key, const QDate &value,
                   const QString &dateFormat);
    void DeleteKey(const QString &section, const QString &key);
    // Writes `value` into the key line at `line` (counted from 1), which
    // must be a line of `key` (any letter case): for lines no section
    // header reaches, such as those under a DLTX override "![name]". False,
    // with nothing written, when that line is no such key line.
    bool WriteStringAtLine(int line, const QString &key, const QString &value);
    // The value WriteStringAtLine would replace at that line (up to an inline
    // comment, trimmed); none when that line is no key line of `key`.
    std::optional<QString> ValueAtLine(int line, const QString &key) const;
    // A new line `key=value` right after the line `line` (counted from 1):
    // for a key new to a block that no section header reaches. False, with
    // nothing written, when the file has no such line.
    bool InsertKeyAfterLine(int line, const QString &key, const QString &value);
    // The same for a line of any text (a DLTX "!key").
    bool InsertLineAfter(int line, const QString &text);
    // The line `line` must name `name` (its text before a '=' or else before
    // an inline comment, trimmed, any letter case: "wpn_pm" of
    // "wpn_pm = 1, 1", "!wpn_pm" of "!wpn_pm ; off"). ReplaceLineAt puts
    // `text` in place of what stands between the line's leading blanks and
    // its inline comment; DeleteLineAt removes the line with its ending.
    // False, with nothing written, when that line names something else.
    bool ReplaceLineAt(int line, const QString &name, const QString &text);
    bool DeleteLineAt(int line, const QString &name);
    // New lines at the end of the file (a line ending added to its last line
    // where it has none). A missing file is created, in the encoding (byte
    // order mark included) and with the line ending of `likeFile`.
    void AppendLines(const QStringList &lines, const QString &likeFile);
    // Every write is on disk when it returns, so there is nothing left to do.
    void UpdateFile();

private:
    // For a settings file: turns it into UTF-8 when its code page cannot
    // hold one of `texts`.
    void makeRoomFor(const QStringList &texts);

    QString m_fileName;
    IniText m_text = IniText::GameFile;
};

} // namespace Kvelar
