// The update check's reply: any bytes split into lines, judged valid or
// not, and stored as "autoupd.dat" bytes that read back as the same lines.

#include "FuzzSupport.h"

#include "modules/download/AutoUpdate.h"

#include <QStringDecoder>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    const QStringList lines = AutoUpdate::ReplyLines(reply);
    (void)AutoUpdate::IsValidReply(lines);
    const std::string bytes = AutoUpdate::ReplyFileBytes(lines);
    FUZZ_CHECK(bytes.size() % 2 == 0 && bytes.starts_with("\xFF\xFE"));
    QString text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += QChar(char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
    FUZZ_CHECK(text == (lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    return 0;
}
