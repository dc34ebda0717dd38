// Settings files (TTntMemIniFile) and language files (TbsINIFile) read from
// any bytes; what was read, and a value written, read back the same after a
// save. Bytes the decoder finds invalid count as damage; bytes without a
// mark that are well-formed UTF-8 are read as UTF-8.

#include "FuzzSupport.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/ini/TbsINIFile.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"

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
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const TDecodedTextFile decoded = DecodeTextFile(bytes, CP_ACP);
    FUZZ_CHECK(decoded.valid || TTntMemIniFile::LooksDamaged(bytes));
    const bool marked =
        bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") || bytes.starts_with("\xEF\xBB\xBF");
    if (!marked && GlobalUtils::IsValidUTF8(bytes))
        FUZZ_CHECK(decoded.text == UTF8ToWide(bytes));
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
        FUZZ_CHECK(again.ReadString(QStringLiteral("fuzz"), QStringLiteral("key"), QString()) ==
                   QStringLiteral("value"));
        TTntStringList before, after;
        settings.GetStrings(before);
        again.GetStrings(after);
        FUZZ_CHECK(before.Text() == after.Text());
    } catch (const Exception&) {
        // A file that cannot be read or written: a clear error.
    }
    return 0;
}
