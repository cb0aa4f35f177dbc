/*
 * Builds the stack of folders an instance shows the game. readMo2Instance turns ModOrganizer.ini
 * into keys, undoes the escapes of the values with qtIniValue, makes host paths of them through
 * instancePath and hostPathOf, and then turns the profile's modlist.txt into layers. The base
 * folder has to be settled first, as the other paths expand from it. Path failures gather in one
 * local error text that is tested at two points; an early return leaves the layers empty.
 */
#include "gamefs/Mo2Instance.h"

#include "core/GamePaths.h"
#include "core/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace Kvelar {
namespace {


// The keys of an INI file by "section/key", lower-cased.
QHash<QString, QString> iniKeys(const QByteArray &bytes)
{
    // Values stay escaped here, for qtIniValue. A repeated key keeps its last value, and keys
    // before the first section come out as "/key".
    QHash<QString, QString> keys;
    QString section;
    const QString text = QString::fromUtf8(bytes);
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        // The first = splits the line, so a value may hold more of them; a line without one or
        // with nothing before it is dropped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            keys.insert(section + QLatin1Char('/') + line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
    }
    return keys;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

QChar escaped(QChar c)
{
    switch (c.unicode()) {
    case 'a': return QChar(7);
    case 'b': return QChar(8);
    case 'f': return QChar(12);
    case 'n': return QChar(10);
    case 'r': return QChar(13);
    case 't': return QChar(9);
    case 'v': return QChar(11);
    case '0': return QChar(0);
    default: return c; // \\ \" \' \?
    }
}

// The windows path's drive and the rest, or nothing.
bool splitDrive(const QString &path, QChar *drive, QString *rest)
{
    // Drive and rest are left as they were on false. Z:\Games\Mod gives z and /Games/Mod; the
    // lower case matters because the dosdevices links are looked up by it.
    if (path.size() < 2 || path[1] != QLatin1Char(':') || !path[0].isLetter())
        return false;
    *drive = path[0].toLower();
    *rest = path.mid(2);
    rest->replace(QLatin1Char('\\'), QLatin1Char('/'));
    return true;
}

// A folder of the instance, written with %BASE_DIR% or relative to it.
QString instancePath(QString written, const QString &base, const QString &instance, QString *error)
{
    // With base /srv/mo2, %BASE_DIR%\mods becomes /srv/mo2/mods. The drive test follows the
    // replacement, as the base can bring a drive letter in, and precedes the relative test, as
    // Linux takes Z:/x for a relative path.
    written.replace(QLatin1String("%BASE_DIR%"), base, Qt::CaseInsensitive);
    QChar drive;
    QString rest;
    if (splitDrive(written, &drive, &rest))
        return hostPathOf(written, instance, error);
    written.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isRelativePath(written))
        written = base + QLatin1Char('/') + written;
    return QDir::cleanPath(written);
}

} // namespace

bool isMo2Instance(const QString &folder)
{
    // Without the first test an empty name would look in the root of the disk.
    return !folder.isEmpty() && gameFileExists(folder + QStringLiteral("/ModOrganizer.ini"));
}

QString qtIniValue(const QString &written)
{
    QString value = written.trimmed();
    if (value.startsWith(QLatin1String("@ByteArray(")) && value.endsWith(QLatin1Char(')'))) {
        // 11 is the length of the opening, 12 adds the closing bracket. The content is gathered as
        // bytes and decoded only at the end, since one letter may be spread over several escapes:
        // \xc3\xa9 is é.
        const QString inner = value.mid(11, value.size() - 12);
        QByteArray bytes;
        for (qsizetype i = 0; i < inner.size(); ++i) {
            if (inner[i] != QLatin1Char('\\') || i + 1 >= inner.size()) {
                bytes += inner[i].unicode() < 0x80 ? QByteArray(1, char(inner[i].unicode())) : QString(inner[i]).toUtf8();
                continue;
            }
            const QChar next = inner[++i];
            if (next == QLatin1Char('x')) {
                int v = 0, digits = 0;
                // Two digits at most, because each escape is one byte here; the plain form below
                // takes four for a UTF-16 unit.
                while (digits < 2 && i + 1 < inner.size() && hexValue(inner[i + 1]) >= 0) {
                    v = v * 16 + hexValue(inner[++i]);
                    ++digits;
                }
                bytes += char(v);
            } else {
                bytes += char(escaped(next).unicode());
            }
        }
        return QString::fromUtf8(bytes);
    }
    // The size test keeps a lone quote from counting as both ends.
    const bool quoted = value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'));
    if (quoted)
        value = value.mid(1, value.size() - 2);
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\') || i + 1 >= value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[++i];
        if (next == QLatin1Char('x')) {
            int v = 0, digits = 0;
            // \x41f gives U+041F, so the text needs no decoding afterwards.
            while (digits < 4 && i + 1 < value.size() && hexValue(value[i + 1]) >= 0) {
                v = v * 16 + hexValue(value[++i]);
                ++digits;
            }
            out += QChar(char16_t(v));
        } else {
            out += escaped(next);
        }
    }
    return out;
}

QString hostPathOf(const QString &windowsPath, const QString &instanceFolder, QString *error)
{
    QChar drive;
    QString rest;
    if (!splitDrive(windowsPath, &drive, &rest))
        return QDir::cleanPath(QDir::fromNativeSeparators(windowsPath));
#ifdef Q_OS_WIN
    Q_UNUSED(instanceFolder);
    Q_UNUSED(error);
    return QDir::cleanPath(QDir::fromNativeSeparators(windowsPath));
#else
    // The Wine prefix: the nearest folder above the instance with dosdevices/.
    QString prefix;
    // The walk starts at the instance folder itself and ends when there is no parent to go to.
    for (QDir dir(QFileInfo(instanceFolder).absoluteFilePath());; ) {
        if (QFileInfo(dir.filePath(QStringLiteral("dosdevices"))).isDir()) {
            prefix = dir.absolutePath();
            break;
        }
        if (!dir.cdUp())
            break;
    }
    if (prefix.isEmpty()) {
        if (error)
            *error = QCoreApplication::translate("Mo2Instance", "Путь «%1» записан для Windows, а папка «%2» не лежит в префиксе Wine (выше неё нет папки dosdevices).")
                         .arg(windowsPath, QDir::toNativeSeparators(instanceFolder));
        return {};
    }
    const QString link = prefix + QStringLiteral("/dosdevices/") + drive + QLatin1Char(':');
    // exists() follows the link, so a dangling one stops here too. canonicalFilePath would return
    // nothing for it, and the rest would then be taken from the root.
    if (!QFileInfo(link).exists()) {
        if (error)
            *error = QCoreApplication::translate("Mo2Instance", "Путь «%1»: у диска %2: нет ссылки в префиксе Wine (искали %3).")
                         .arg(windowsPath, drive.toUpper(), QDir::toNativeSeparators(link));
        return {};
    }
    // With c: linked to drive_c, C:\Games gives the prefix, then /drive_c/Games. A link to /
    // doubles the slash, which cleanPath removes.
    const QString joined = QFileInfo(link).canonicalFilePath() + rest;
    const QString found = resolveDiskPath(QDir::cleanPath(joined));
    // A path not found on disk is still returned, without an error: readMo2Instance tests what
    // must exist.
    return found.isEmpty() ? QDir::cleanPath(joined) : found;
#endif
}

Mo2Instance readMo2Instance(const QString &folder, const QString &profile)
{
    Mo2Instance instance;
    instance.folder = gameFolderOf(folder);
    QByteArray bytes;
    const QString iniPath = resolveDiskPath(instance.folder + QStringLiteral("/ModOrganizer.ini"));
    if (iniPath.isEmpty() || !readDiskFile(iniPath, bytes)) {
        instance.error = QCoreApplication::translate("Mo2Instance", "Не читается %1").arg(QDir::toNativeSeparators(instance.folder + QStringLiteral("/ModOrganizer.ini")));
        return instance;
    }
    const QHash<QString, QString> keys = iniKeys(bytes);
    QString error;
    // base_directory is itself resolved against the instance folder. A failure here only fills
    // `error`, which is first tested once the game path is known.
    const QString base = keys.contains(QStringLiteral("settings/base_directory"))
                             ? instancePath(qtIniValue(keys.value(QStringLiteral("settings/base_directory"))), instance.folder, instance.folder, &error)
                             : instance.folder;
    // An absent or empty key gives the default below the base, such as /srv/mo2/mods. Failures go
    // to the shared `error`, so three calls can be made before one test.
    const auto folderOf = [&](const char *key, const char *fallback) {
        const QString written = keys.value(QStringLiteral("settings/") + QLatin1String(key));
        return written.isEmpty() ? base + QLatin1Char('/') + QLatin1String(fallback)
                                 : instancePath(qtIniValue(written), base, instance.folder, &error);
    };
    const QString gamePath = qtIniValue(keys.value(QStringLiteral("general/gamepath")));
    if (gamePath.isEmpty()) {
        instance.error = QCoreApplication::translate("Mo2Instance", "В %1 нет пути к игре (gamePath).").arg(QDir::toNativeSeparators(iniPath));
        return instance;
    }
    instance.gameFolder = instancePath(gamePath, base, instance.folder, &error);
    if (!error.isEmpty() || instance.gameFolder.isEmpty()) {
        instance.error = error;
        return instance;
    }
    const QString resolvedGame = resolveDiskPath(instance.gameFolder);
    if (resolvedGame.isEmpty()) {
        instance.error = QCoreApplication::translate("Mo2Instance", "Папки игры «%1» нет (gamePath в %2).").arg(QDir::toNativeSeparators(instance.gameFolder), QDir::toNativeSeparators(iniPath));
        return instance;
    }
    instance.gameFolder = resolvedGame;
    // A mods folder that isn't there is no error: `mods` is empty, and the enabled mods end as
    // warnings.
    const QString mods = resolveDiskPath(folderOf("mod_directory", "mods"));
    const QString profiles = folderOf("profiles_directory", "profiles");
    instance.overwrite = folderOf("overwrite_directory", "overwrite");
    if (!error.isEmpty()) {
        instance.error = error;
        return instance;
    }
    instance.profile = profile;
    if (instance.profile.isEmpty())
        instance.profile = qtIniValue(keys.value(QStringLiteral("general/selected_profile")));
    if (instance.profile.isEmpty())
        instance.profile = QStringLiteral("Default");
    const QString modlist = resolveDiskPath(profiles + QLatin1Char('/') + instance.profile + QStringLiteral("/modlist.txt"));
    QByteArray list;
    if (modlist.isEmpty() || !readDiskFile(modlist, list)) {
        instance.error = QCoreApplication::translate("Mo2Instance", "У профиля «%1» нет modlist.txt (искали %2).")
                             .arg(instance.profile, QDir::toNativeSeparators(profiles + QLatin1Char('/') + instance.profile + QStringLiteral("/modlist.txt")));
        return instance;
    }

    // The mods' folders, listed once: names find them without letter case.
    QHash<QString, QString> modFolders;
    if (!mods.isEmpty()) {
        // Kinds as the listing tells them: 600 mods are not looked at one by one.
        QList<DiskEntry> entries = listDiskFolder(mods);
        // Sorting makes the choice repeatable when two folders differ only in case: Pack sorts
        // before pack and is the one kept.
        std::sort(entries.begin(), entries.end(), [](const DiskEntry &a, const DiskEntry &b) { return a.name < b.name; });
        for (const DiskEntry &entry : std::as_const(entries)) {
            if (entry.folder && !modFolders.contains(entry.name.toCaseFolded()))
                modFolders.insert(entry.name.toCaseFolded(), mods + QLatin1Char('/') + entry.name);
        }
    }
    // The list's first line is the highest priority: the layers go the other way.
    QList<Mo2Layer> enabled;
    QSet<QString> seen;
    for (QString line : QString::fromUtf8(list).split(QLatin1Char('\n'))) {
        // Only spaces, tabs and the carriage return go. trimmed() would also take a no-break
        // space, which may belong to a folder's name.
        while (!line.isEmpty() && (line.endsWith(QLatin1Char('\r')) || line.endsWith(QLatin1Char(' ')) || line.endsWith(QLatin1Char('\t'))))
            line.chop(1);
        while (!line.isEmpty() && (line.startsWith(QLatin1Char(' ')) || line.startsWith(QLatin1Char('\t'))))
            line.remove(0, 1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QChar mark = line[0];
        QString name = line;
        // A line without a mark counts as enabled, with the whole line as its name.
        if (mark == QLatin1Char('+') || mark == QLatin1Char('-') || mark == QLatin1Char('*'))
            name = line.mid(1);
        else
            mark = QLatin1Char('+');
        if (name.isEmpty() || seen.contains(name.toCaseFolded()))
            continue;
        // Recorded before the mark is tested, so the first mention decides: -Armour above +armour
        // leaves the mod off.
        seen.insert(name.toCaseFolded());
        // Disabled mods give nothing; unmanaged entries are the game's own.
        if (mark != QLatin1Char('+'))
            continue;
        const QString modFolder = modFolders.value(name.toCaseFolded());
        // A separator may lack a folder, so only real mods are warned about.
        if (modFolder.isEmpty()) {
            if (!name.endsWith(QLatin1String("_separator"), Qt::CaseInsensitive))
                instance.warnings.append(QCoreApplication::translate("Mo2Instance", "Мод «%1» есть в списке профиля «%2», но его папки нет: он пропущен.").arg(name, instance.profile));
            continue;
        }
        if (name.endsWith(QLatin1String("_separator"), Qt::CaseInsensitive))
            continue; // a separator carries no files
        // Prepending turns the list over: +Top above +Low gives the game, Low, Top, overwrite. The
        // origin uses the folder's spelling on disk, the mod name that of the list.
        enabled.prepend(Mo2Layer{QStringLiteral("mods/") + QFileInfo(modFolder).fileName(), modFolder, name});
    }
    instance.layers.append(Mo2Layer{QString(), instance.gameFolder, QString()});
    instance.layers.append(enabled);
    const QString overwrite = resolveDiskPath(instance.overwrite);
    // The layer is added even if the folder isn't there, under the path as configured, so
    // overwrite is last in each instance read without error.
    instance.layers.append(Mo2Layer{QStringLiteral("overwrite"), overwrite.isEmpty() ? instance.overwrite : overwrite, QString()});
    return instance;
}

} // namespace Kvelar
