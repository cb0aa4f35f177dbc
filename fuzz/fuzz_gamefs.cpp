// A libFuzzer target for the archives' decoders and the archive reader:
// the first byte picks what the rest is fed to. Every input must end in a
// refusal or a result, never a crash, a hang or an allocation beyond a
// bounded multiple of the input.
//   cmake -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DKVELAR_FUZZ=ON && cmake --build build-fuzz --target fuzz-gamefs
//   build-fuzz/fuzz/fuzz-gamefs -max_len=65536 -rss_limit_mb=512
#include "gamefs/Archive.h"
#include "gamefs/Lzhuf.h"
#include "gamefs/Lzo1x.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace Kvelar;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const QByteArrayView rest(reinterpret_cast<const char *>(data + 3), qsizetype(size - 3));
    QByteArray out;
    QString error;
    switch (data[0] % 3) {
    case 0:
        lzhufDecode(rest, out, &error);
        break;
    case 1: // the stated size from two bytes, as a table's entry gives it
        lzo1xDecode(rest, qsizetype(data[1]) << 8 | data[2], out, &error);
        break;
    default: {
        static QTemporaryDir dir;
        Archive::setTableCache({}); // random tables are kept nowhere
        const QString path = dir.filePath(QStringLiteral("input.db"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(rest.data(), rest.size());
        file.close();
        if (const auto archive = Archive::open(path, &error)) {
            for (const Archive::Member &member : archive->members())
                archive->read(member, out, &error);
        }
    }
    }
    return 0;
}
