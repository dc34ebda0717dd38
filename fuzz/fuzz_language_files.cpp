// Language files beyond the INI syntax: the file as the current language,
// its [Search.Patterns] rebuilt into the book-name patterns, its [Books]
// read as the book names, its form sections applied to a form, its header
// values and messages read. A damaged file costs only its own values:
// references still parse, every pattern names a book.

#include "FuzzSupport.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/lang/BookPatterns.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/uUtils.h"
#include "foundation/refs/VerseRefDetection.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/versification/BookNames.h"
#include "foundation/versification/ovConst.h"

#include <QFile>
#include <QObject>
#include <QVariant>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitCoreApplication();
    Fuzz::UseEnglishBookNames();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 20000)
        return 0;
    static TbsPolyglotManager manager;
    static bool made = [] {
        manager.SetLangsDir(Fuzz::TemporaryFolder());
        return true;
    }();
    (void)made;
    const QString file = Fuzz::TemporaryFolder() + QStringLiteral("/fuzz.lng");
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        out.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const QString cache = Fuzz::TemporaryFolder() + QStringLiteral("/fuzz.patterns.dat");
    QFile::remove(cache);
    try {
        // A change of language reads the file again.
        manager.SetCurrentLang(QStringLiteral("english"));
        manager.SetCurrentLang(QStringLiteral("fuzz"));
        ApplyLanguageBookNames("current", cache);
        LoadBookAliases();
        const TTntStringListWin9x& patterns = BookPatterns();
        for (int i = 0; i < patterns.Count(); ++i) {
            const auto* book = dynamic_cast<const TBookNumber*>(patterns.Objects(i));
            FUZZ_CHECK(book && book->Book >= 0 && book->Book <= BibleBookCount);
        }
        // Read again from the cache the rebuild wrote.
        LoadBookPatterns("current", cache);

        TBCVRs refs;
        std::vector<int> starts, ends;
        Utils::ParseVerseRefs(QStringLiteral("John 3:16; Gen 1:1-3"), refs, starts, ends);

        // A form of its own class' section, with a component and a property.
        QObject form;
        form.setObjectName(QStringLiteral("QObject"));
        QObject* child = new QObject(&form);
        child->setObjectName(QStringLiteral("cmdOK"));
        child->setProperty("Caption", QVariant(QStringLiteral("OK")));
        auto* translator = new TbsPolyglotTranslator(&form);
        translator->setObjectName(QStringLiteral("polTr"));
        translator->SetManager(&manager);
        translator->Translate();
        translator->SetManager(nullptr);

        ReadLangFileHeaderValue(file, "font", 20);
        Utils::ReadIniFileValue(file, "_main_", "langid", "");
        GetMessageText("rc_app_message_title");
        manager.ReadSectionText("Messages", "");
    } catch (const Exception&) {
    }
    manager.SetCurrentLang(QStringLiteral("english"));
    return 0;
}
