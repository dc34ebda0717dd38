// The post-start reports, the module-update page, the program's web
// addresses and the installed-titles list.

#include "foundation/base/FileIO.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/versification/ovConst.h"
#include "shell/window/PostStartReports.h"
#include "shell/window/WebCommands.h"
#include "store/TModuleManager.h"
#include "tests/support/RecordedBoxes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// --- Post-start reports ------------------------------------------------------------------------------

TEST(PostStartReports, FailedModulesListEachPathAndItsError) {
    // The second module has an empty error text, so its line ends right after the path, without
    // the "(error: ...)" part the first one gets.
    const QString text = FailedModulesReportText({{u"/m/a.ovm"_s, u"file is not a database"_s}, {u"/m/b.ovm"_s, {}}});
    EXPECT_TRUE(text.startsWith(GetMessageText("rc_modfail_err") + u'\r')) << text.toStdString();
    // The doubled \r at the end leaves a blank line between the list and the text after it.
    EXPECT_TRUE(text.contains(u"\r    - /m/a.ovm (error: file is not a database)\r    - /m/b.ovm\r\r"_s))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(GetMessageText("rc_modfail_sendbug") + u"\r\r"_s + GetMessageText("rc_modfail_suppress")));
}

// Answering Yes stores the failed paths in one settings value, joined with a bar, and a later call
// with the same paths stays quiet. The calls share one settings object, so their order matters:
// each starts from what the one before it stored or removed.
TEST(PostStartReports, FailedModulesAreReportedUntilSuppressedForThatList) {
    TTntMemIniFile settings(QString{});
    const std::vector<TFailedModule> failed = {{u"/m/a.ovm"_s, u"bad"_s}, {u"/m/b.ovm"_s, u"worse"_s}};
    RecordedBoxes boxes;
    boxes.Answers = {IDYES};
    ReportFailedModules(failed, settings, nullptr);
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_EQ(boxes.Flags[0], MB_YESNO | MB_ICONWARNING);
    EXPECT_EQ(settings.ReadString(u"general"_s, u"failed.modules.paths"_s, {}), u"/m/a.ovm|/m/b.ovm"_s);

    ReportFailedModules(failed, settings, nullptr);
    EXPECT_EQ(boxes.Texts.size(), 1) << "the same failures: suppressed";
    // The suppression holds for the list as a whole: /m/a.ovm alone is not /m/a.ovm|/m/b.ovm, so
    // the shorter list is reported although its module was part of the suppressed one.
    ReportFailedModules({failed[0]}, settings, nullptr);
    EXPECT_EQ(boxes.Texts.size(), 2) << "another set of failures: shown again";
    EXPECT_FALSE(settings.ValueExists(u"general"_s, u"failed.modules.paths"_s)) << "No forgets the suppression";
    ReportFailedModules({}, settings, nullptr);
    EXPECT_EQ(boxes.Texts.size(), 2) << "nothing failed";
}

// Five, six and seven names probe the limit from both sides. The closing "more" line already
// follows the sixth name when there are exactly six, and a seventh name is dropped without
// changing that line.
TEST(PostStartReports, NewModulesListAtMostSixNames) {
    const QString more = GetMessageText("rc_new_mods_list_more");
    const auto captions = [](int n) {
        QStringList list;
        for (int i = 1; i <= n; ++i)
            list << u"Module %1"_s.arg(i);
        return list;
    };
    EXPECT_FALSE(NewModulesReportText(captions(5)).contains(more));
    const QString six = NewModulesReportText(captions(6));
    EXPECT_TRUE(six.contains(u"  - Module 6\r"_s + more + u'\r')) << six.toStdString();
    const QString seven = NewModulesReportText(captions(7));
    EXPECT_TRUE(seven.contains(u"  - Module 6\r"_s + more + u"\r\r"_s + GetMessageText("rc_new_mods_make_sure")));
    EXPECT_FALSE(seven.contains(u"Module 7"_s));
    EXPECT_TRUE(seven.startsWith(GetMessageText("rc_newmods_list") + u"\r  - Module 1\r"_s));
}

// --- Module-update page, web addresses, installed titles -----------------------------------------------

TEST(AutoPostPage, ValuesCannotAddMarkupOrFields) {
    // The number in each entry becomes the suffix of its field name: 1 gives bible1 and 0 gives
    // book0.
    const QByteArray page = BuildAutoPostPage(u"https://example.org/app/updatemodules/index.php"_s,
                                              {{1, u"kjv"_s, u"1.2"_s, u"King \"James\" & <Sons>"_s}},
                                              {{0, u"dict"_s, u"2.10"_s, u"Tom's"_s}},
                                              {{0, u"english"_s, u"3.0"_s, u"English"_s}});
    const QString text = QString::fromUtf8(page);
    EXPECT_TRUE(text.startsWith(u"<html><body onload=\"autopost.submit();\"><form name=autopost method=post "
                                "action=\"https://example.org/app/updatemodules/index.php\"><input type=hidden "
                                "name=\"bible1\" value=\"id=kjv&amp;ver=1.2&amp;title="_s))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(u"\r\n<input type=hidden name=\"lngonly\" value=\"1\"></form></body></html>"_s));
    // Four hidden inputs, one per entry and the closing lngonly, are parted by three line breaks;
    // none comes before the first.
    EXPECT_EQ(text.count(u"\r\n"_s), 3);
    // A raw quote would end the value attribute early and a raw angle bracket could open a tag, so
    // neither may reach the page from a title.
    EXPECT_FALSE(text.contains(u"\"James"_s));
    EXPECT_FALSE(text.contains(u"<Sons>"_s));
    EXPECT_FALSE(text.contains(u"Tom's"_s));
    // What the browser posts for the field reads back as the title.
    const qsizetype start = text.indexOf(u"value=\""_s) + 7;
    QString value = text.mid(start, text.indexOf(u'"', start) - start);
    // Undoing &amp; is enough to get the posted value, because the special characters of the title
    // are percent-encoded. The ampersand inside the title must be encoded as well, or the query
    // would split there and lose "<Sons>".
    value.replace(u"&amp;"_s, u"&"_s);
    const QUrlQuery fields(value);
    EXPECT_EQ(fields.queryItemValue(u"title"_s, QUrl::FullyDecoded), u"King \"James\" & <Sons>"_s);
    EXPECT_EQ(fields.queryItemValue(u"ver"_s), u"1.2"_s);
    EXPECT_TRUE(text.contains(u"name=\"book0\" value=\"id=dict&amp;ver=2.10&amp;title=Tom%27s\""_s))
        << text.toStdString();
}

TEST(ProgramAddresses, OnlyTheServiceAndTheProgramsOwnFilesOpen) {
    QList<QUrl> opened;
    // The lambda refers to the local list, so the previous opener is kept and put back at the end
    // of the test.
    const TProgramUrlOpener previous = SetProgramUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    const QString help = OnlineHelpAddress(u"english"_s, u"1.2.3.4"_s);
    EXPECT_EQ(help, WebServiceBase() + u"/app/onlinehelp/?lang=english&ver=1.2.3.4"_s);
    EXPECT_TRUE(OpenProgramAddress(help));
    // The path resembles one of the program's own, but the host is not the service's.
    EXPECT_FALSE(OpenProgramAddress(u"https://elsewhere.example/app/update/"_s));
    EXPECT_FALSE(OpenProgramAddress(u"file:///etc/passwd"_s));
    // The host and path stay the same and only the scheme changes, so matching the host alone
    // would not be enough to refuse this address.
    EXPECT_FALSE(OpenProgramAddress(QUrl(WebServiceBase()).toString().replace(u"https"_s, u"ftp"_s)));

    QTemporaryDir dir;
    const QString page = dir.filePath(u"autopost.html"_s);
    WriteFileAtomically(page, "<html></html>");
    EXPECT_FALSE(OpenProgramFile(page)) << "not written or found by the program yet";
    // Permission is given for one file, not for its folder: the neighbouring other.html is still
    // refused afterwards.
    AllowOpeningFile(page);
    EXPECT_TRUE(OpenProgramFile(page));
    EXPECT_FALSE(OpenProgramFile(dir.filePath(u"other.html"_s)));
    ASSERT_EQ(opened.size(), 2);
    // The program opens the canonical path, which can differ from the temporary folder's path when
    // that goes through a symbolic link.
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(QFileInfo(page).canonicalFilePath()));
    SetProgramUrlOpener(previous);
}

TEST(InstalledTitles, SortedByIdWithPackedVersions) {
    // Entries are id, title, major and minor version. An entry without an id is dropped unless its
    // title gives one, as Tanakh1917 does with b206.
    const QList<TInstalledTitle> titles = BuildInstalledTitles(
        {{u"Webster"_s, u"Dictionary"_s, 2, 10}, {QString(), u"No id"_s, 1, 0}, {u"acts"_s, u"Acts"_s, 1, 1}},
        {{QString(), u"Tanakh1917"_s, 1, 2}, {u"KJV"_s, u"King James"_s, 3, 0}, {u"WEBSTER"_s, u"twice"_s, 9, 9},
         {QString(), u"Other"_s, 1, 0}});
    QStringList ids;
    for (const TInstalledTitle& title : titles)
        ids << title.Id;
    // The order ignores case; otherwise the capitals of KJV and Webster would sort before acts.
    // Ids are also compared without case, so WEBSTER counts as a repeat of Webster.
    EXPECT_EQ(ids, (QStringList{u"acts"_s, u"b206"_s, u"KJV"_s, u"Webster"_s}));
    // The major version sits above the low 16 bits: 2 * 65536 + 10 = 131082. The repeat's 9.9 has
    // not replaced it, so the first entry wins.
    EXPECT_EQ(titles[3].Version, 131082u) << "2.10";
    // Version 1.2 packs to 1 * 65536 + 2.
    EXPECT_EQ(titles[1].Version, 65538u);
}

} // namespace
