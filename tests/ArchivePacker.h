#pragma once

// Writes archives in the game's forms for the tests and benchmarks: the
// members' bytes, their table LZHUF-packed (and encrypted with a key of the
// first game where asked), an optional header chunk.
#include "core/TextCodec.h"
#include "gamefs/Archive.h"
#include "gamefs/Lzhuf.h"
#include "gamefs/Lzo1x.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace Kvelar::Testing {

struct PackedMember
{
    PackedMember(const QString &n, const QByteArray &b, bool c = false, const QByteArray &p = {})
        : name(n), bytes(b), compress(c), packedAs(p)
    {
    }
    QString name; // '/' or '\' separated, relative to the entry point
    QByteArray bytes;
    bool compress = false;
    // Set: stored as these bytes, the table stating `bytes`' size (a
    // stream that does not unpack to it).
    QByteArray packedAs;
};

struct PackOptions
{
    bool header = true;
    bool autoLoad = true;
    QString entryPoint = QStringLiteral("gamedata");
    TableKey key = TableKey::None;
};

inline void putU32(QByteArray &out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char(v >> (8 * i)));
}

inline void putChunk(QByteArray &out, quint32 id, const QByteArray &payload)
{
    putU32(out, id);
    putU32(out, quint32(payload.size()));
    out.append(payload);
}

inline QByteArray packArchive(const QList<PackedMember> &members, const PackOptions &options = {})
{
    QByteArray out;
    if (options.header)
        putChunk(out, 666, QStringLiteral("[header]\r\nauto_load = %1\r\nentry_point = %2\r\n")
                               .arg(options.autoLoad ? QStringLiteral("true") : QStringLiteral("false"), options.entryPoint)
                               .toLatin1());
    // Chunk 0 holds the members' bytes; its payload starts 8 bytes in.
    const qsizetype dataStart = out.size() + 8;
    QByteArray data, table;
    for (const PackedMember &m : members) {
        QByteArray stored = m.packedAs.isEmpty() ? m.bytes : m.packedAs;
        if (m.compress && m.packedAs.isEmpty()) {
            const QByteArray packed = lzo1xEncode(m.bytes);
            if (packed.size() != m.bytes.size())
                stored = packed;
        }
        const QByteArray name = encodeText(QString(m.name).replace(QLatin1Char('/'), QLatin1Char('\\')), Encoding::Cp1251).value_or(QByteArray());
        const quint16 n = quint16(16 + name.size());
        table.append(char(n & 0xff));
        table.append(char(n >> 8));
        putU32(table, quint32(m.bytes.size()));
        putU32(table, quint32(stored.size()));
        putU32(table, archiveCrc(m.bytes));
        table.append(name);
        putU32(table, quint32(dataStart + data.size()));
        data.append(stored);
    }
    putChunk(out, 0, data);
    putChunk(out, 0x80000001u, encryptTable(lzhufEncode(table), options.key));
    return out;
}

} // namespace Kvelar::Testing

#include <QDirIterator>
#include <QFile>

namespace Kvelar::Testing {

// The first game as installed: every file below `unpacked`/gamedata packed
// into `game`/gamedata.db0 (headerless, the table encrypted, text members
// LZO-packed), beside its fsgame.ltx; no loose file.
inline QByteArray installedGame(const QString &unpacked, const QString &game, TableKey key = TableKey::Worldwide)
{
    QList<PackedMember> members;
    const QString data = unpacked + QStringLiteral("/gamedata/");
    QDirIterator it(data, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file));
        members.append({file.mid(data.size()), in.readAll(), file.endsWith(QLatin1String(".ltx"))});
    }
    PackOptions options;
    options.header = false;
    options.key = key;
    const QByteArray archive = packArchive(members, options);
    QDir().mkpath(game);
    QFile out(game + QStringLiteral("/gamedata.db0"));
    QFile fsgame(game + QStringLiteral("/fsgame.ltx"));
    if (!out.open(QIODevice::WriteOnly) || out.write(archive) != archive.size() || !fsgame.open(QIODevice::WriteOnly))
        qFatal("cannot write the installed game");
    fsgame.write("$app_data_root$ = false| false| $fs_root$| appdata\\\r\n"
                 "$arch_dir$ = false| false| $fs_root$\r\n"
                 "$game_data$ = false| true| $fs_root$| gamedata\\\r\n"
                 "$game_config$ = true| false| $game_data$| config\\\r\n");
    return archive;
}

} // namespace Kvelar::Testing
