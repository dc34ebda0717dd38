// What an owner file of the instance channel holds ("config.ini.instance"
// beside the settings): any bytes, a file being written, damaged or planted.
// Only one absolute path and a line end name a socket; a line the owner
// writes reads back as its path.

#include "FuzzSupport.h"

#include "foundation/program/InstanceChannel.h"

#include <QByteArray>
#include <QString>
#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = InstanceOwnerSocketPath(bytes);
    FUZZ_CHECK(path.isEmpty() || (path.startsWith(u'/') && !path.contains(u'\n') && !path.contains(QChar())));

    // A path of plain letters, as the owner writes it.
    QString written = QStringLiteral("/");
    for (size_t i = 0; i < std::min<size_t>(size, 200); ++i)
        written += QChar(u'a' + data[i] % 26);
    FUZZ_CHECK(InstanceOwnerSocketPath(InstanceOwnerLine(written)) == written);
    return 0;
}
