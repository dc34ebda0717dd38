/*
 * Checks how texts for the user are found and decoded: single messages, whole text blocks, the
 * language chosen at the first start, language ids and message boxes. A message is looked up in
 * the current language file, then in English, and ends as "..." if neither has it. The plain tests
 * use the built-in English texts, while the LanguageFiles tests write their own files and call
 * UseFolder before asking. Two tests change the process-wide default locale and put it back at the
 * end.
 */
#include "tests/support/LanguageTestSupport.h"

#include "foundation/system/MessageBoxService.h"
#include "foundation/base/ovExceptions.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <vector>

TEST(Messages, BuiltInEnglishTextsAndTheMissingKeyText) {
    EXPECT_EQ(GetMessageText("rc_app_message_title"), QStringLiteral("Orvanto"));
    // Keys are found whatever their case; the scan of the sources below lowers both sides for the
    // same reason.
    EXPECT_EQ(GetMessageText("RC_APP_MESSAGE_TITLE"), QStringLiteral("Orvanto"));
    EXPECT_EQ(GetMessageText("rc_no_such_key"), QStringLiteral("..."));
}

TEST(Messages, LiteralSyntax) {
    // The values stand as they would after the "=" in a language file. Results are compared as
    // bytes, so code 255 gives the single byte FF and not a UTF-8 character. For "#321", 321 - 256
    // = 65, which is "A". A malformed value gives an empty text and not the part read so far.
    const struct {
        const char* value;
        std::string decoded;
    } cases[] = {
        {"'It''s'", "It's"},
        {"'a'#13#10'b'", "a\r\nb"},
        {"'a' b", ""},            // only codes and quoted parts after a quote
        {"'abc", ""},             // never closed
        {"'a''", ""},             // the doubled quote leaves it open
        {"x", ""},                // shorter than two characters
        {"abc", "abc"},           // unquoted characters stand for themselves
        {"#65#66", "AB"},
        {"#321'x'", "Ax"},        // codes are taken modulo 256
        {"'a'#", "a\xFF"},        // "#" without digits is 255
        {"'#13'", "#13"},         // "#" inside quotes is a character
        {"''", ""},
        {"'\xC3\xA9t\xC3\xA9'", "\xC3\xA9t\xC3\xA9"}, // UTF-8 bytes pass through
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeLiteral(c.value), c.decoded) << c.value;
}

// An apostrophe is written twice inside a quoted value; decoded, no text
// of the built-in English file shows it doubled.
TEST(Messages, NoBuiltInTextShowsADoubledApostrophe) {
    QFile file(QStringLiteral(":/default_lng"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    int values = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        // Lines without "=" and lines that open with "[" or "<" hold no key and value, even if an
        // "=" occurs in them.
        if (eq < 0 || line.startsWith('[') || line.startsWith('<'))
            continue;
        // Splitting at the newline can leave a carriage return at the end, which the trim takes
        // off.
        const QByteArray value = line.mid(eq + 1).trimmed();
        // Values that open with neither a quote nor a code are left out, since doubling has a
        // meaning just inside quotes.
        if (!value.startsWith('\'') && !value.startsWith('#'))
            continue;
        ++values;
        EXPECT_EQ(DecodeLiteral(value.toStdString()).find("''"), std::string::npos) << line.toStdString();
    }
    // Guards against a test that passes because the file was empty or its lines were not
    // recognised.
    EXPECT_GT(values, 500);
}

// Every "rc_" key written whole in the program's sources has a text in the
// built-in English file, so that no message or caption shows "...". Keys
// made from a prefix ("rc_..._" + something) are not checked here.
TEST(Messages, EveryKeyTheSourcesAskForHasAnEnglishText) {
    QFile file(QStringLiteral(":/default_lng"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QSet<QString> defined;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (const qsizetype eq = line.indexOf('='); eq > 0)
            defined.insert(QString::fromUtf8(line.left(eq)).trimmed().toLower());
    // Read with a fallback of their own: a layout's own name, and a
    // language's optional character set.
    const QSet<QString> optional = {QStringLiteral("rc_all_modules"), QStringLiteral("rc_rva_charset")};

    // The quotes are part of the pattern, so a key counts if it fills the whole string literal; a
    // key inside a longer text is not seen.
    const QRegularExpression literal(QStringLiteral("\"(rc_[A-Za-z0-9_.]*)\""));
    // The path is set by the build, so the source tree must still be there when the test runs.
    const QString root = QStringLiteral(ORVANTO_SOURCE_DIR);
    QStringList missing;
    int asked = 0;
    // The folders are listed by hand, and a new source folder has to be added here to be checked.
    // The tests are left out, as they ask for keys such as "rc_no_such_key" on purpose.
    for (const char* folder : {"foundation", "platform", "markup", "store", "search", "bibleview", "bookview",
                               "shell", "studytools", "modules", "prefs", "program", "app"}) {
        QDirIterator sources(root + u'/' + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                             QDir::Files, QDirIterator::Subdirectories);
        while (sources.hasNext()) {
            QFile source(sources.next());
            ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << source.fileName().toStdString();
            const QString text = QString::fromUtf8(source.readAll());
            for (const QRegularExpressionMatch& match : literal.globalMatch(text)) {
                const QString key = match.captured(1).toLower();
                // These are skipped before the count, so "asked" holds just the keys that were
                // really looked up.
                if (key.endsWith(u'_') || key.endsWith(u'.') || optional.contains(key))
                    continue;
                ++asked;
                // Missing keys are gathered with their file names, so that one run reports them
                // together and not just the first.
                if (!defined.contains(key))
                    missing << key + QStringLiteral(" (") + QDir(root).relativeFilePath(source.fileName()) + u')';
            }
        }
    }
    // With a wrong root no file would be read and the list of missing keys would be empty, which
    // looks like success.
    EXPECT_GT(asked, 0) << "the sources were found";
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
}

class LanguageFiles : public LanguageFolderTest {};

TEST_F(LanguageFiles, MessagesFallBackToEnglishAndThenToDots) {
    WriteFile(QStringLiteral("deutsch.lng"), "[Messages]\n"
                                             "rc_greeting='Hallo'\n"
                                             "rc_empty=''\n"
                                             "rc_broken='a' b\n"
                                             "rc_utf8='Gr\xC3\xBC\xC3\x9F''e'\n");
    WriteFile(QStringLiteral("english.lng"), "[_main_]\nname='English'\n[Messages]\n"
                                             "rc_greeting='Hello'\n"
                                             "rc_only_english = 'Only here'\n"
                                             "rc_empty='Not empty'\n"
                                             "[Other]\nrc_outside='Outside'\n");
    UseFolder(QStringLiteral("deutsch"));
    EXPECT_EQ(GetMessageText("rc_greeting"), QStringLiteral("Hallo"));
    // The doubled apostrophe decodes to one. In the C++ text it also ends the escape \x9F, which
    // would otherwise take the "e" as another hex digit.
    EXPECT_EQ(GetMessageText("rc_utf8"), QStringLiteral("Grüß'e"));
    // The English file has spaces around the "=" of this key, and it is asked for in capitals;
    // neither matters.
    EXPECT_EQ(GetMessageText("RC_ONLY_ENGLISH"), QStringLiteral("Only here"));
    // Present in the current language: no fallback, even when empty.
    EXPECT_EQ(GetMessageText("rc_empty"), QString());
    // The malformed value decodes to an empty text. Since the key is present, the search ends
    // there and does not go on to "...".
    EXPECT_EQ(GetMessageText("rc_broken"), QString());
    // Only [Messages] of the English file counts.
    EXPECT_EQ(GetMessageText("rc_outside"), QStringLiteral("..."));
    // The folder's english.lng stands in for the built-in file.
    EXPECT_EQ(GetMessageText("rc_app_message_title"), QStringLiteral("..."));
}

TEST_F(LanguageFiles, WithoutEnglishInTheFolderTheBuiltInTextsAnswer) {
    WriteFile(QStringLiteral("deutsch.lng"), "[Messages]\nrc_greeting='Hallo'\n");
    UseFolder(QStringLiteral("deutsch"));
    EXPECT_EQ(GetMessageText("rc_greeting"), QStringLiteral("Hallo"));
    // The same key gave "..." in the test above, where the folder had an english.lng without it.
    EXPECT_EQ(GetMessageText("rc_app_message_title"), QStringLiteral("Orvanto"));
}

TEST_F(LanguageFiles, BlocksComeFromTheCurrentFileElseTheEnglishBlockUpToItsFirstBlankLine) {
    WriteFile(QStringLiteral("deutsch.lng"), "[welcome]\nErste Zeile\nZweite Zeile\n");
    WriteFile(QStringLiteral("english.lng"), "[welcome]\nFirst line\n\n"
                                             "[welcome-default-description]\n"
                                             "  Indented line\nkey=value\n   \nafter the blank line\n");
    UseFolder(QStringLiteral("deutsch"));
    // The German block wins although English has one too. Each line ends in CR LF, the last one
    // included.
    EXPECT_EQ(GetMessageBlock("welcome"), "Erste Zeile\r\nZweite Zeile\r\n");
    // The block exists in English only. Indentation and "key=value" are kept as plain text, and
    // the line of three spaces counts as blank, so the text after it is cut off.
    EXPECT_EQ(GetMessageBlock("WELCOME-default-description"), "  Indented line\r\nkey=value\r\n");
    // An unknown block gives an empty text, unlike an unknown message key with its three dots.
    EXPECT_EQ(GetMessageBlock("nowhere"), "");
}

TEST_F(LanguageFiles, InitialLanguageByStoredNameThenLanguageIdWithinTenLines) {
    WriteFile(QStringLiteral("english.lng"), "[_main_]\nlangid=1033\n");
    // The spaces before the key and around the "=" do not keep the id from being read.
    WriteFile(QStringLiteral("russian.lng"), "; Russian\n[_main_]\nname='Russian'\n langid = 1049\n");
    std::string late = "[_main_]\n";
    // The section line and nine fillers make ten lines, which pushes the id just past the part
    // that is searched. This file can thus be chosen by its stored name but not by its id.
    for (int i = 0; i < 9; ++i)
        late += "; filler\n";
    late += "langid=1049\n"; // line 11
    WriteFile(QStringLiteral("latvian.lng"), late);
    WriteFile(QStringLiteral("Langid.lng"), "LangId=1049\nlangid2=1049\n"); // names compare exactly
    UseFolder(QStringLiteral("english"));

    // A default-constructed QLocale is a copy of the current default, kept here to be restored at
    // the end.
    const QLocale saved;
    const struct {
        QLocale locale;
        const char* stored;
        const char* expected;
    } cases[] = {
        {QLocale(QLocale::Russian, QLocale::Russia), "", "russian"},
        {QLocale(QLocale::Russian, QLocale::Russia), "latvian", "latvian"},
        {QLocale(QLocale::German, QLocale::Germany), "", "english"},
    };
    // A stored name wins over the locale's id: Russian with "latvian" stored gives Latvian. No
    // file has the German id, so that case ends at English.
    for (const auto& c : cases) {
        QLocale::setDefault(c.locale);
        EXPECT_EQ(ChooseInitialLanguage(manager, QString::fromLatin1(c.stored), dir.path()),
                  QString::fromLatin1(c.expected));
    }
    // The files are read in the program folder; one missing there ends the
    // search, so russian.lng after the missing english.lng is never read.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("program")));
    WriteFile(QStringLiteral("program/russian.lng"), "langid=1049\n");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The manager still lists the languages of the outer folder, while the files are looked for in
    // "program", which holds russian.lng alone. The Russian id is there but not reached, and
    // English is the answer.
    EXPECT_EQ(ChooseInitialLanguage(manager, QString(), Path(QStringLiteral("program"))), QStringLiteral("english"));
    QLocale::setDefault(saved);
}

TEST_F(LanguageFiles, HeaderValuesAreFoundWithinTheirLines) {
    WriteFile(QStringLiteral("greek.lng"), "[_main_]\nname='Greek'\nfont= Gentium Plus \n");
    // The value is given as it stands after the "=", with the spaces on both sides.
    EXPECT_EQ(ReadLangFileHeaderValue(Path(QStringLiteral("greek.lng")), "font", 20), " Gentium Plus ");
    // The font is on the third line, so a limit of two lines stops before it.
    EXPECT_EQ(ReadLangFileHeaderValue(Path(QStringLiteral("greek.lng")), "font", 2), "");
    // A file that does not exist gives an empty value, the same as a missing key.
    EXPECT_EQ(ReadLangFileHeaderValue(Path(QStringLiteral("missing.lng")), "font", 20), "");
}

TEST(Messages, LanguageIdsAndTheirIsoNames) {
    const QLocale saved;
    // The low ten bits of an id are the language and the bits above them the region. 1046 is 0x416
    // and 2070 is 0x816: both have 0x16 in the low bits, so Brazil and Portugal share "pt".
    const struct {
        QLocale locale;
        int langId;
        const char* iso;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), 1033, "en"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), 2057, "en"},
        {QLocale(QLocale::Portuguese, QLocale::Brazil), 1046, "pt"},
        {QLocale(QLocale::Portuguese, QLocale::Portugal), 2070, "pt"},
        {QLocale(QLocale::Chinese, QLocale::Taiwan), 1028, "zh"},
        {QLocale(QLocale::Russian, QLocale::Russia), 1049, "ru"},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(c.locale);
        EXPECT_EQ(GetUserDefaultLangID(), c.langId);
        EXPECT_EQ(GetLocaleIsoLanguageName(c.langId), QString::fromLatin1(c.iso));
    }
    QLocale::setDefault(saved);
    // An id that stands for no particular language gives an empty name.
    EXPECT_EQ(GetLocaleIsoLanguageName(0x7F), QString());
}

TEST(Messages, AppMessageBoxAsksTheServiceWithTheProgramCaption) {
    std::vector<TMessageBoxRequest> asked;
    // The handler takes the place of a real box: it records the request and answers IDNO, which
    // AppMessageBox must hand back unchanged.
    const TMessageBoxHandler previous = SetMessageBoxHandler([&](const TMessageBoxRequest& request) {
        asked.push_back(request);
        return IDNO;
    });
    EXPECT_EQ(AppMessageBox(QStringLiteral("Delete?"), MB_YESNO | MB_ICONQUESTION, nullptr, 5000), IDNO);
    // The handler refers to the local "asked", so it has to be replaced before the test returns.
    SetMessageBoxHandler(previous);
    // Stops the test if no request came in, since the checks below read the first element.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QStringLiteral("Delete?"));
    EXPECT_EQ(asked[0].caption, QStringLiteral("Orvanto"));
    EXPECT_EQ(asked[0].flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(asked[0].timeoutMs, 5000);
}

TEST(Messages, ComplexScriptQuestionIsSettledByTheFirstCheck) {
    // The Hebrew word serves as a text in a complex script. The check that follows asks just
    // whether the matter counts as settled after one call, not what was decided.
    CheckComplexScriptSupport(QStringLiteral("שלום"), "");
    EXPECT_TRUE(ComplexScriptWarningDone());
}
