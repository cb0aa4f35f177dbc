#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>

namespace Kvelar {

// One of the game's archives (`.db`, `.xdb`): opened by its file table
// alone, a member read and unpacked only when asked for. Every form the
// engines read: chunks, the optional header chunk (auto_load, entry_point),
// the LZHUF-packed table, plain or encrypted with the first game's keys;
// stored and LZO1X members.
class Archive
{
public:
    struct Member
    {
        QString name;       // as the table spells it, '/' between folders
        quint32 offset = 0; // from the archive's start
        quint32 size = 0;   // unpacked
        quint32 packedSize = 0;
        quint32 crc = 0;
        bool stored() const { return size == packedSize; }
    };

    // Which members open() keeps of the table (every entry is checked all
    // the same): all, or those whose name could lead into the game's
    // configuration (a name holding "config" or ".."), which spares the
    // tens of thousands of names of a textures archive.
    enum class Keep { All, Configuration };

    // Null with the reason in `error` when the archive cannot be opened or
    // its table cannot be read; its bytes are only read, never written.
    static std::unique_ptr<Archive> open(const QString &path, QString *error, Keep keep = Keep::All);

    QString path() const { return m_path; }
    // False: the header says auto_load = false, and the game skips it.
    bool autoLoad() const { return m_autoLoad; }
    // The folder the members are relative to, as the header names it
    // (`gamedata`, `$game_data$`, `$alias$\rest`); empty: none given.
    QString entryPoint() const { return m_entryPoint; }
    // "worldwide" or "Russian" when its table was encrypted.
    QString tableKey() const { return m_key; }
    const QList<Member> &members() const { return m_members; }

    // Where tables that had to be unpacked or decrypted are kept between
    // runs (the user's cache folder, kvelar/archive-tables), each under the
    // SHA-1 of the table as stored: an install's textures and sounds tables
    // cost more to unpack than its configuration costs to read. Empty: none
    // kept (the fuzzer's and the benchmark's first opening).
    static void setTableCache(const QString &folder);
    static QString tableCache();

    // A member's bytes as the game reads them; false with the reason when
    // its bytes lie outside the archive or do not unpack. `crcMatches`,
    // when given, tells whether they match the table's crc (the game does
    // not look). Safe from several threads.
    bool read(const Member &member, QByteArray &bytes, QString *error, bool *crcMatches = nullptr) const;

    ~Archive();
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

private:
    Archive() = default;
    bool readAt(qint64 offset, qint64 size, QByteArray &bytes) const;
    static constexpr quint32 CacheMagic = 0x4b564c54; // "KVLT"
    static constexpr quint32 CacheVersion = 1;
    static QString cachedTablePath(const QByteArray &table, bool packed, bool header, Keep keep);
    static bool readCachedTable(const QString &path, Archive &archive);
    static void writeCachedTable(const QString &path, const Archive &archive);

    QString m_path;
    qint64 m_fileSize = 0;
    bool m_autoLoad = true;
    QString m_entryPoint;
    QString m_key;
    QList<Member> m_members;
    mutable std::once_flag m_opened; // the handle members are read through, opened at the first read
    mutable int m_fd = -1;
};

// The first game's table keys, for the test and benchmark archives.
enum class TableKey { None, Worldwide, Russian };

// The crc a table gives a member's bytes (zlib's CRC-32).
quint32 archiveCrc(const QByteArray &bytes);

// The table's bytes encrypted (or decrypted: the same byte map inverted)
// with a key of the first game.
QByteArray encryptTable(const QByteArray &table, TableKey key);

} // namespace Kvelar
