// What other processes and the web service hand the running program: the
// requests of another instance (a file to install, a verse, a word to look
// up), the update check's reply file with the settings' stored dates, and
// the version and date texts they carry. A request that makes no sense is
// ignored (a file to install only comes with an absolute path); a reply or
// date that does not read is passed over.
// Input: one byte of modes, then the request's bytes; after "\n--\n" the
// reply file, after another "\n--\n" the settings file.

#include "FuzzSupport.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/VersionsDates.h"
#include "foundation/versification/ovConst.h"
#include "shell/rules/InstanceRequests.h"
#include "shell/rules/UpdateCheckResult.h"

#include <QFileInfo>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 20000)
        return 0;
    const uint8_t modes = data[0];
    const auto [request, rest] = Fuzz::SplitAt(Fuzz::Bytes(data + 1, size - 1), "\n--\n");
    const auto [reply, settingsText] = Fuzz::SplitAt(rest, "\n--\n");

    const QByteArray bytes(request.data(), qsizetype(request.size()));
    for (const uint32_t kind : {OV_CD_INSTALLFILE, OV_CD_GOTOVERSE, OV_CD_LOOKUPWORD, uint32_t(modes)}) {
        const TInstanceRequest decoded = DecodeInstanceRequest(kind, bytes);
        if (decoded.Kind == TInstanceRequest::GotoVerse)
            FUZZ_CHECK(decoded.VerseIndex >= 1 && decoded.VerseIndex <= BibleVerseCount);
        if (decoded.Kind == TInstanceRequest::LookupWord)
            FUZZ_CHECK(decoded.Text.size() <= LookupWordBlockSize / 2);
        if (decoded.Kind == TInstanceRequest::InstallFile)
            FUZZ_CHECK(!decoded.Text.isEmpty() && QFileInfo(decoded.Text).isAbsolute());
    }

    // The request's text as the version and date texts the program stores.
    const QString text = UTF8ToWide(request);
    IsGreaterVersion(text, QStringLiteral("3.0.0.702"));
    IsGreaterVersion(QStringLiteral("3.0"), text);
    FUZZ_CHECK(!IsGreaterVersion(text, text));
    GlobalUtils::IsNewerThanProgram(request);
    GlobalUtils::DashedStrToDate(request);
    try {
        GlobalUtils::StrToDateTimeYMD(request);
    } catch (const Exception&) {
    }

    const QString folder = Fuzz::TemporaryFolder();
    const QString replyFile = folder + QStringLiteral("/autoupd.dat");
    const QString settingsFile = folder + QStringLiteral("/settings.ini");
    Fuzz::WriteFile(replyFile, reply);
    Fuzz::WriteFile(settingsFile, settingsText);
    try {
        TTntMemIniFile settings(settingsFile);
        TUpdateCheckContext context;
        context.Settings = &settings;
        context.ReplyFile = replyFile;
        context.Now = 46000.5; // 2025-12-09, noon
        context.RunningVersion = QStringLiteral("3.0.0.702");
        context.IsInstalled = [](const QString& id) { return id.startsWith(u'i'); };
        context.OpenUpdatePage = [] {};
        context.ShowNewTitles = [](const QString&) {};
        HandleUpdateCheckResult(modes & 1, modes & 2, context);
    } catch (const Exception&) {
    }
    return 0;
}
