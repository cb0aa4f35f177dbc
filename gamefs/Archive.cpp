/*
 * Opens a game archive by walking its chunks for the file table and the optional header, and later
 * reads single members out of it. Archive::open takes settings from the header, then asks the
 * table cache; on a miss it tries the table as stored and, when there is no header, decrypted with
 * one key after the other. Each try unpacks the table if its chunk is flagged packed and parses it
 * into members. Archive::read then fetches a member's stored bytes through readAt, unpacks them if
 * needed and can compare the crc.
 */
#include "gamefs/Archive.h"

#include "core/TextCodec.h"
#include "gamefs/Lzhuf.h"
#include "gamefs/Lzo1x.h"

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>
#endif

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>

namespace Kvelar {
namespace {

// The top bit of a chunk's id says its payload is LZHUF-packed; the rest is the plain id. An id of
// 0x80000001 is thus a packed table chunk.
constexpr quint32 PackedChunk = 0x80000000u;
constexpr quint32 TableChunk = 1;
constexpr quint32 HeaderChunk = 666;


// zlib's CRC-32 (polynomial 0xEDB88320), which the tables carry.
quint32 crc32Of(const QByteArray &bytes)
{
    // Built on the first call; initialisation of a local static is thread-safe, which matters
    // because Archive::read may run on several threads.
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Starts from all ones and is inverted at the end, so empty input gives 0.
    quint32 crc = 0xffffffffu;
    for (const char b : bytes)
        crc = table[(crc ^ quint8(b)) & 0xff] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

// Little-endian whatever the machine: the bytes 9A 02 00 00 give 0x29A, that is 666. There is no
// range check, so the caller must make sure four bytes follow `at`.
quint32 u32At(const QByteArray &bytes, qsizetype at)
{
    const auto *p = reinterpret_cast<const quint8 *>(bytes.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// The first game's table encryption: a shuffled byte map and a stream of
// pseudo-random bytes, both from fixed seeds.
struct Key
{
    // `iterations` counts the swaps that shuffle the byte map, `tableSeed` drives those swaps and
    // `streamSeed` the mask bytes.
    quint32 iterations, tableSeed, streamSeed;
};
constexpr Key worldwideKey{1024, 6011979, 24031979};
constexpr Key russianKey{2048, 20091958, 20031955};

struct Generator
{
    quint32 seed;
    quint32 random(quint32 range)
    {
        // Relies on unsigned 32-bit wrap-around. The result is the seed scaled down to the range
        // by its high bits: a seed of 0x80000000 with range 256 gives 128, so the value stays
        // below `range`.
        seed = 0x08088405u * seed + 1;
        return quint32((quint64(seed) * range) >> 32);
    }
};

// Encrypting maps a byte and then masks it; decrypting unmasks first and then maps back. The mask
// depends on the byte's position, so bytes must be processed from the table's start.
QByteArray crypt(const QByteArray &bytes, const Key &key, bool decrypt)
{
    std::array<quint8, 256> map, inverse;
    for (int i = 0; i < 256; ++i)
        map[size_t(i)] = quint8(i);
    Generator table{key.tableSeed};
    for (quint32 i = 0; i < key.iterations; ++i) {
        const quint32 j = table.random(256);
        quint32 k = table.random(256);
        // Drawn again until the two places differ. Each extra draw moves the generator on, so
        // leaving the loop out would change every later swap and the whole map.
        while (k == j)
            k = table.random(256);
        std::swap(map[j], map[k]);
    }
    // Swaps alone keep the map a permutation, so each of the 256 places of the inverse is filled.
    for (int i = 0; i < 256; ++i)
        inverse[map[size_t(i)]] = quint8(i);
    Generator stream{key.streamSeed};
    QByteArray out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint8 mask = quint8(stream.random(256) & 0xff);
        const quint8 b = quint8(bytes[i]);
        out[i] = char(decrypt ? inverse[b ^ mask] : quint8(map[b] ^ mask));
    }
    return out;
}

// Whether a raw name holds "config" in any letter case, or "..".
bool mayBeConfiguration(QByteArrayView name)
{
    for (qsizetype i = 0; i + 1 < name.size(); ++i) {
        // A name with ".." is kept whatever else it says, because it may climb from another folder
        // into the configuration.
        if (name[i] == '.' && name[i + 1] == '.')
            return true;
        // Setting bit 0x20 folds ASCII capitals to small letters. The length test comes first so
        // that a name ending in "conf" is not read past its end.
        if (i + 6 <= name.size() && (name[i] | 0x20) == 'c' && (name[i + 1] | 0x20) == 'o' && (name[i + 2] | 0x20) == 'n'
            && (name[i + 3] | 0x20) == 'f' && (name[i + 4] | 0x20) == 'i' && (name[i + 5] | 0x20) == 'g')
            return true;
    }
    return false;
}

// The file table's entries, each within the archive; nullopt (the reason in
// `error`) when the table is not one.
std::optional<QList<Archive::Member>> parseTable(const QByteArray &table, qint64 fileSize, Archive::Keep keep, QString *error)
{
    // An entry is a 16-bit length n, then size, packed size and crc, the name without a
    // terminator, and the offset. For "a.ltx" n is 12 + 5 + 4 = 21: the name starts at byte 12
    // after the length, the offset at byte 17, and the entry takes 23 bytes.
    QList<Archive::Member> members;
    if (keep == Archive::Keep::All)
        members.reserve(table.size() / 40); // an entry is some 40 bytes
    qsizetype at = 0;
    while (at < table.size()) {
        if (table.size() - at < 2) {
            *error = QCoreApplication::translate("Archive", "таблица файлов обрывается");
            return std::nullopt;
        }
        const quint16 n = quint16(quint8(table[at]) | quint8(table[at + 1]) << 8);
        at += 2;
        // n counts the three sizes, the name and the offset.
        if (n < 16 || table.size() - at < qsizetype(n)) {
            *error = QCoreApplication::translate("Archive", "таблица файлов обрывается");
            return std::nullopt;
        }
        Archive::Member m;
        m.size = u32At(table, at);
        m.packedSize = u32At(table, at + 4);
        m.crc = u32At(table, at + 8);
        const QByteArrayView name = QByteArrayView(table).sliced(at + 12, n - 16);
        m.offset = u32At(table, at + 12 + n - 16);
        at += n;
        // Folders go before the range check, so their offset and sizes are not looked at.
        if (name.endsWith('\\') || name.isEmpty())
            continue; // a folder
        if (keep == Archive::Keep::Configuration && !mayBeConfiguration(name)) {
            // Entries left out are still checked, so a broken table is refused whatever `keep` is.
            // The sum is made in 64 bits: an offset of 0xFFFFFFF0 plus 0x20 would wrap to 0x10 in
            // 32 and pass.
            if (qint64(m.offset) + m.packedSize > fileSize) {
                *error = QCoreApplication::translate("Archive", "файл «%1» лежит за концом архива").arg(decodeText(name, Encoding::Cp1251).replace(QLatin1Char('\\'), QLatin1Char('/')));
                return std::nullopt;
            }
            continue;
        }
        // Below 0x80 Latin-1 and CP1251 agree, so plain names can take the cheaper conversion.
        const bool ascii = std::all_of(name.cbegin(), name.cend(), [](char ch) { return quint8(ch) < 0x80; });
        m.name = (ascii ? QString::fromLatin1(name) : decodeText(name, Encoding::Cp1251)).replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (qint64(m.offset) + m.packedSize > fileSize) {
            *error = QCoreApplication::translate("Archive", "файл «%1» лежит за концом архива").arg(m.name);
            return std::nullopt;
        }
        members.append(m);
    }
    return members;
}

QString &tableCacheFolder()
{
    // Worked out once, at the first use, and replaced by setTableCache. No lock guards it, so the
    // folder should be set before archives are opened on other threads.
    static QString folder = [] {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        return base.isEmpty() ? QString() : base + QStringLiteral("/kvelar/archive-tables");
    }();
    return folder;
}

} // namespace

void Archive::setTableCache(const QString &folder)
{
    tableCacheFolder() = folder;
}

QString Archive::tableCache()
{
    return tableCacheFolder();
}

// The hash covers the stored bytes and also how they are to be read: the same bytes give other
// members when packed, when a header rules the keys out, or when only the configuration is kept.
// Raising CacheVersion gives new names and so leaves old files unused.
QString Archive::cachedTablePath(const QByteArray &table, bool packed, bool header, Keep keep)
{
    const QString folder = tableCacheFolder();
    if (folder.isEmpty())
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(table);
    const char how[] = {char(packed), char(header), char(keep), char(CacheVersion)};
    hash.addData(QByteArrayView(how, sizeof how));
    return folder + QLatin1Char('/') + QString::fromLatin1(hash.result().toHex());
}

// Needs `m_fileSize` set already. Members and key are assigned only after the whole file has been
// checked, so a false return leaves the archive ready for the normal parse.
bool Archive::readCachedTable(const QString &path, Archive &archive)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, version = 0, count = 0;
    QString key;
    in >> magic >> version >> key >> count;
    // A member takes at least 20 bytes in the stream, four for the name's length and sixteen for
    // the numbers. A count above the file's size is therefore impossible, and refusing it bounds
    // the reserve below.
    if (in.status() != QDataStream::Ok || magic != CacheMagic || version != CacheVersion || count > quint32(file.size()))
        return false;
    QList<Member> members;
    members.reserve(qsizetype(count));
    for (quint32 i = 0; i < count; ++i) {
        Member m;
        in >> m.name >> m.offset >> m.size >> m.packedSize >> m.crc;
        // Kept for this archive's bytes: within them, or it is no table of it.
        if (in.status() != QDataStream::Ok || qint64(m.offset) + m.packedSize > archive.m_fileSize)
            return false;
        members.append(m);
    }
    // Bytes left over mean the file is not what writeCachedTable wrote.
    if (!in.atEnd())
        return false;
    archive.m_members = std::move(members);
    archive.m_key = key;
    return true;
}

void Archive::writeCachedTable(const QString &path, const Archive &archive)
{
    // Best effort, never in the game's folders: a cache that cannot be
    // written leaves the table to be unpacked again next time.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes aside and puts the file in place at commit, so another process does not
    // find half a table; without commit the attempt is dropped.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_6_0);
    out << CacheMagic << CacheVersion << archive.m_key << quint32(archive.m_members.size());
    for (const Member &m : archive.m_members)
        out << m.name << m.offset << m.size << m.packedSize << m.crc;
    if (out.status() == QDataStream::Ok)
        file.commit();
}

Archive::~Archive()
{
#if defined(Q_OS_UNIX)
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

bool Archive::readAt(qint64 offset, qint64 size, QByteArray &bytes) const
{
    // A size of zero passes, even at the archive's very end.
    if (offset < 0 || size < 0 || offset + size > m_fileSize)
        return false;
#if defined(Q_OS_UNIX)
    // One handle for every member, read at its place from any thread: a
    // tree's thousand members are a thousand reads, not a thousand opens.
    std::call_once(m_opened, [this] { m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC); });
    // A failed open leaves the handle at -1 and is not tried again; reads then fall through to a
    // QFile of their own.
    if (m_fd >= 0) {
        bytes.resize(qsizetype(size));
        qint64 got = 0;
        while (got < size) {
            // pread takes the place as an argument and moves no shared position, which is what
            // lets threads use one handle. It may return fewer bytes than asked, hence the loop.
            const ssize_t n = ::pread(m_fd, bytes.data() + got, size_t(size - got), off_t(offset + got));
            if (n < 0 && errno == EINTR)
                continue;
            // Zero is the end of the file: the archive has become shorter since open() took its
            // size.
            if (n <= 0)
                return false;
            got += n;
        }
        return true;
    }
#endif
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return false;
    bytes = file.read(size);
    return bytes.size() == size;
}

std::unique_ptr<Archive> Archive::open(const QString &path, QString *error, Keep keep)
{
    std::unique_ptr<Archive> archive(new Archive);
    archive->m_path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QCoreApplication::translate("Archive", "архив не открывается");
        return nullptr;
    }
    archive->m_fileSize = file.size();

    // The chunks' headers, read one after another; the first of an id counts.
    std::optional<QByteArray> table, header;
    // Only the table's packing is remembered, as unpacking has to wait until after a possible
    // decryption; the header is unpacked at once.
    bool tablePacked = false;
    qint64 at = 0;
    QString broken;
    // Stops as soon as both chunks are found. An archive without a header is walked to its end,
    // since only that proves there is none.
    while (at < archive->m_fileSize && (!table || !header)) {
        if (archive->m_fileSize - at < 8 || !file.seek(at)) {
            broken = QCoreApplication::translate("Archive", "архив обрывается посреди заголовка блока");
            break;
        }
        const QByteArray head = file.read(8);
        if (head.size() != 8) {
            broken = QCoreApplication::translate("Archive", "архив не читается");
            break;
        }
        const quint32 id = u32At(head, 0), size = u32At(head, 4);
        at += 8;
        if (qint64(size) > archive->m_fileSize - at) {
            // A broken chunk ends the walk but fails the opening only when no table came before
            // it. The message is kept aside until that is known.
            broken = QCoreApplication::translate("Archive", "блок %1 выходит за конец архива").arg(id & ~PackedChunk);
            break;
        }
        const quint32 plainId = id & ~PackedChunk;
        if ((plainId == TableChunk && !table) || (plainId == HeaderChunk && !header)) {
            QByteArray payload = file.read(size);
            if (payload.size() != qsizetype(size)) {
                broken = QCoreApplication::translate("Archive", "архив не читается");
                break;
            }
            if (plainId == TableChunk) {
                table = std::move(payload);
                tablePacked = id & PackedChunk;
            } else {
                if (id & PackedChunk) {
                    QByteArray plain;
                    if (!lzhufDecode(payload, plain, error))
                        return nullptr;
                    payload = plain;
                }
                header = std::move(payload);
            }
        }
        at += size;
    }
    if (!table) {
        *error = broken.isEmpty() ? QCoreApplication::translate("Archive", "в архиве нет таблицы файлов") : broken;
        return nullptr;
    }

    if (header) {
        // The header is a small INI text: only its two keys matter.
        const QString text = decodeText(*header, Encoding::Cp1251);
        for (QString line : text.split(QLatin1Char('\n'))) {
            // Whatever follows ';' is cut off first, so "auto_load = false ; note" gives the value
            // "false".
            line = line.section(QLatin1Char(';'), 0, 0).trimmed();
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq < 0)
                continue;
            const QString key = line.left(eq).trimmed().toLower(), value = line.mid(eq + 1).trimmed();
            // Only false, 0, off and no turn loading off; any other value, even an empty one,
            // leaves it on.
            if (key == QLatin1String("auto_load"))
                archive->m_autoLoad = !(value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0
                                        || value == QLatin1String("0") || value.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0
                                        || value.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0);
            else if (key == QLatin1String("entry_point"))
                archive->m_entryPoint = value;
        }
    }

    // A table that must be unpacked or decrypted is kept, as read, in the
    // cache of tables under the name of its stored bytes.
    const bool worthKeeping = tablePacked || !header;
    const QString cached = worthKeeping ? cachedTablePath(*table, tablePacked, bool(header), keep) : QString();
    // The header's settings are not in the cache, so they must have been read before this return.
    if (!cached.isEmpty() && readCachedTable(cached, *archive))
        return archive;
    const auto keepTable = [&] {
        if (!cached.isEmpty())
            writeCachedTable(cached, *archive);
    };

    // Plain first; a headerless table that is none, with the first game's keys.
    const auto tryTable = [&](const QByteArray &bytes, QString *why) -> bool {
        QByteArray plain = bytes;
        if (tablePacked && !lzhufDecode(bytes, plain, why))
            return false;
        auto members = parseTable(plain, archive->m_fileSize, keep, why);
        if (!members)
            return false;
        archive->m_members = std::move(*members);
        return true;
    };
    // Holds the reason of the plain try. The tries with keys report into `ignored`, so the final
    // message speaks of the table as stored.
    QString why;
    if (tryTable(*table, &why)) {
        keepTable();
        return archive;
    }
    if (!header) {
        const std::pair<const Key *, const char *> keys[] = {{&worldwideKey, "worldwide"}, {&russianKey, "Russian"}};
        for (const auto &[key, name] : keys) {
            QString ignored;
            // Decryption comes before unpacking, because it is the packed bytes that are
            // encrypted. A key counts as right when the result parses as a table.
            if (tryTable(crypt(*table, *key, true), &ignored)) {
                archive->m_key = QLatin1String(name);
                keepTable();
                return archive;
            }
        }
    }
    *error = QCoreApplication::translate("Archive", "таблица файлов не читается: %1").arg(why);
    return nullptr;
}

bool Archive::read(const Member &member, QByteArray &bytes, QString *error, bool *crcMatches) const
{
    QByteArray packed;
    if (!readAt(member.offset, member.packedSize, packed)) {
        if (error)
            *error = QCoreApplication::translate("Archive", "файл «%1» не читается из архива").arg(member.name);
        return false;
    }
    // Equal sizes are the only mark of a stored member; there is no flag in the table.
    if (member.stored()) {
        bytes = std::move(packed);
    } else {
        QString why;
        if (!lzo1xDecode(packed, member.size, bytes, &why)) {
            if (error)
                *error = QCoreApplication::translate("Archive", "файл «%1» не распаковывается: %2").arg(member.name, why);
            return false;
        }
    }
    // The crc is of the unpacked bytes. A mismatch is only reported through the pointer and does
    // not make the read fail.
    if (crcMatches)
        *crcMatches = crc32Of(bytes) == member.crc;
    return true;
}

quint32 archiveCrc(const QByteArray &bytes)
{
    return crc32Of(bytes);
}

// The reverse of what open() does with a headerless table. To build a packed and encrypted one,
// pack first and pass the packed bytes here.
QByteArray encryptTable(const QByteArray &table, TableKey key)
{
    if (key == TableKey::None)
        return table;
    return crypt(table, key == TableKey::Worldwide ? worldwideKey : russianKey, false);
}

} // namespace Kvelar
