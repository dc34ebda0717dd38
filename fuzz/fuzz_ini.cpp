// Settings files (TTntMemIniFile) and language files (TbsINIFile) read from
// any bytes; a value written and saved reads back.

#include "FuzzSupport.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/ini/TbsINIFile.h"
#include "foundation/text/TTntStringList.h"

#include <QFile>

#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = Fuzz::TemporaryFolder() + QStringLiteral("/fuzz.ini");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    try {
        TbsINIFile language(path);
        std::vector<std::string> sections, lines;
        language.ReadSections(sections);
        for (const std::string& section : sections) {
            language.ReadSectionValues(section, lines);
            language.ReadSectionText(section);
        }

        TTntMemIniFile settings(path);
        TTntStringList names, values;
        settings.ReadSections(names);
        for (int i = 0; i < names.Count(); ++i)
            settings.ReadSectionValues(names[i], values);
        settings.WriteString(QStringLiteral("fuzz"), QStringLiteral("key"), QStringLiteral("value"));
        settings.UpdateFile();
        TTntMemIniFile again(path);
        FUZZ_CHECK(again.ReadString(QStringLiteral("fuzz"), QStringLiteral("key"), QString()) == QStringLiteral("value"));
    } catch (const Exception&) {
        // A file that cannot be read or written: a clear error.
    }
    return 0;
}
