/*
 * Exercises copying verses, from the commands that start a copy down to the bytes a paste
 * receives. The fixture stands in for the clipboard, the modifier keys, the dialog and the active
 * view through one set of hooks, and the copy commands and OfferCopy leave their results in its
 * fields. Text is rendered when the clipboard data is read rather than when it is offered, so
 * several tests change a setting between the two steps. The pending copy, the hooks and the
 * single-verse flag outlive a test and are reset in TearDown. Later tests cover the stored
 * settings, the format patterns and the named sets.
 */
#include "markup/render/VerseCopy.h"

#include "foundation/base/ScopedHook.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/TTntStringList.h"
#include "markup/render/CopyTextRenderer.h"
#include "markup/render/CopyVerseSettings.h"
#include "markup/render/RenderSettings.h"
#include "markup/tags/ClipboardMonitor.h"
#include "tests/markup_render/RenderTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace CopyVerses;

const QString VerseCopySection = QLatin1String(CopyVersesSection);

// Book 43 is John. Without lastVerse the end of the range stays 0 instead of repeating the start:
// John(3, 16) is {43.3.16, 0}, while John(3, 16, 18) ends at 43.3.18. Both ends share the chapter,
// so a range across chapters cannot be built here.
TBCVR John(int chapter, int verse, int lastVerse = 0) {
    return {MakeBCV(43, chapter, verse), lastVerse ? MakeBCV(43, chapter, lastVerse) : 0};
}

// A clipboard that holds what is put on it, or refuses it; the dialog and
// the keys as the test sets them.
class VerseCopyTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        TCopyVerseHooks hooks;
        // The lambdas capture the fixture, so they must be taken out again before it is destroyed.
        // They read its fields at the moment of the call, which lets a test change keys or refuse
        // between two copies.
        hooks.Modifiers = [this] { return keys; };
        hooks.ShowDialog = [this](const TCopyDialogRequest& request) { dialogs.push_back(request); };
        hooks.PutOnClipboard = [this](QMimeData* data) {
            // The hook takes ownership on entry, so refused data is deleted on return and the data
            // of the earlier offer stays in place.
            std::unique_ptr<QMimeData> owned(data);
            if (refuse)
                return false;
            clipboard = std::move(owned);
            return true;
        };
        // A fixed name that the tests look for again in the stored section and in the dialog
        // requests.
        hooks.ActiveViewSection = [] { return QStringLiteral("tlbx.view1"); };
        previousHooks = SetCopyVerseHooks(hooks);
    }
    void TearDown() override {
        // Settles a copy that the test left pending while the hooks, the settings and the volumes
        // still exist. Afterwards PendingCopy() is null, so no request reaches the next test.
        RenderPendingCopyForExit();
        SetCopyVerseHooks(previousHooks);
        // The flag is set through a free function and not through the fixture, so it would
        // otherwise carry over to later tests.
        SetNoStep4ForSingleVerse(false);
        RenderFixture::TearDown();
    }

    // Reading the data is what renders it, so each call may give a different result once a setting
    // has changed. An empty string also stands for no clipboard at all.
    QString ClipboardText() const { return clipboard ? clipboard->text() : QString(); }
    QByteArray ClipboardRtf() const { return clipboard ? clipboard->data(QStringLiteral("text/rtf")) : QByteArray(); }

    // The smallest complete request: one volume, one range and the patterns around each verse. The
    // Before pattern puts the number and a blank ahead of the text, so John 3:17 starts "17 For
    // God sent".
    TPendingCopy Request(const TBCVR& range) const {
        TPendingCopy r;
        r.Volumes = {fix};
        r.Range = range;
        r.Before = QStringLiteral("%v ");
        r.After = QStringLiteral("%n");
        return r;
    }

    Qt::KeyboardModifiers keys = Qt::NoModifier;
    bool refuse = false;
    std::unique_ptr<QMimeData> clipboard;
    std::vector<TCopyDialogRequest> dialogs;
    TCopyVerseHooks previousHooks;
};

// The second offer replaces the first both on the clipboard and as the pending request, so a paste
// must show nothing of verse 16.
TEST_F(VerseCopyTest, TheLastOfTwoCopiesIsPasted) {
    ASSERT_TRUE(OfferCopy(Request(John(3, 16))));
    ASSERT_TRUE(OfferCopy(Request(John(3, 17))));
    const QString text = ClipboardText();
    EXPECT_TRUE(text.contains(QLatin1String("For God sent not his Son")));
    EXPECT_FALSE(text.contains(QLatin1String("so loved")));
    EXPECT_EQ(PendingCopy()->Range, John(3, 17));
}

// The offer comes first and the sizes are written after it. RTF counts font sizes in half points,
// so 10 gives \fs20 and 14 gives \fs28. Both pastes read the same clipboard object, so a result
// kept from the first one would fail the second.
TEST_F(VerseCopyTest, EveryPasteRendersWithTheSettingsOfThatMoment) {
    ASSERT_TRUE(OfferCopy(Request(John(3, 16, 18))));
    Config::Write(Ini(), RenderSettings::kCopyFontSize.For(VerseCopySection), 10);
    EXPECT_TRUE(ClipboardRtf().contains("\\fs20"));
    Config::Write(Ini(), RenderSettings::kCopyFontSize.For(VerseCopySection), 14);
    EXPECT_TRUE(ClipboardRtf().contains("\\fs28"));
}

// The lists are compared with their order, RTF before plain text. Either text setting is enough to
// offer text/plain, and both together still offer it once. AsTextOnly takes RTF away but does not
// switch text on: with both text kinds off, nothing is left.
TEST_F(VerseCopyTest, OfferedFormatsFollowTheSettings) {
    struct Case {
        const char* name;
        bool rtf, unicode, text, textOnly;
        QStringList formats;
    };
    const QStringList rtf = {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")};
    const QString plain = QStringLiteral("text/plain");
    const Case cases[] = {
        {"all on", true, true, true, false, rtf + QStringList{plain}},
        {"all off", false, false, false, false, {}},
        {"text only", true, true, true, true, {plain}},
        {"text only, both text kinds off", true, false, false, true, {}},
        {"only the 8-bit text", false, false, true, false, {plain}},
        {"only RTF", true, false, false, false, rtf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Config::Write(Ini(), RenderSettings::kClipboardBibleRtf, c.rtf);
        Config::Write(Ini(), RenderSettings::kClipboardBibleUnicode, c.unicode);
        Config::Write(Ini(), RenderSettings::kClipboardBibleText, c.text);
        TPendingCopy request = Request(John(3, 16));
        request.AsTextOnly = c.textOnly;
        // The offer succeeds even where the expected list is empty; data without formats still
        // goes to the clipboard and is no failure.
        ASSERT_TRUE(OfferCopy(request));
        EXPECT_EQ(clipboard->formats(), c.formats);
        EXPECT_EQ(clipboard->hasText(), c.formats.contains(plain));
    }
}

TEST_F(VerseCopyTest, AFailedWriteIsReportedAndKeepsTheEarlierOffer) {
    ASSERT_TRUE(OfferCopy(Request(John(3, 16))));
    std::vector<TMessageBoxRequest> boxes;
    // Records the message and answers it with IDOK in place of the real handler, which the scoped
    // hook puts back at the end of the test.
    const TScopedHook<TMessageBoxHandler> recorder(SetMessageBoxHandler, [&boxes](const TMessageBoxRequest& box) {
        boxes.push_back(box);
        return IDOK;
    });
    refuse = true;
    EXPECT_FALSE(OfferCopy(Request(John(3, 17))));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes.front().text.contains(QLatin1String("clipboard")));
    // After the refusal the pending request must be verse 16 again. The data still on the
    // clipboard belongs to that offer, and a paste would otherwise render verse 17 from it.
    EXPECT_EQ(PendingCopy()->Range, John(3, 16));
    EXPECT_TRUE(ClipboardText().contains(QLatin1String("so loved")));
}

TEST_F(VerseCopyTest, TheMonitorIsToldAroundTheWriteOnlyWhenAsked) {
    std::vector<std::string> calls;
    const TScopedHook<Utils2::TClipboardMonitorHooks> monitor(
        Utils2::SetClipboardMonitorHooks,
        {[&calls] { calls.push_back("suspend"); }, [&calls] { calls.push_back("resume"); }});
    // Notify is left at its default here, which tells the monitor. The second offer switches it
    // off, so the count stays at the two calls of the first.
    TPendingCopy request = Request(John(3, 16));
    ASSERT_TRUE(OfferCopy(request));
    EXPECT_EQ(calls, (std::vector<std::string>{"suspend", "resume"}));
    request.Notify = false;
    ASSERT_TRUE(OfferCopy(request));
    EXPECT_EQ(calls.size(), 2u);
}

// The fixture accepts whatever it is given, so a null clipboard shows that the request was turned
// down before the hook was called.
TEST_F(VerseCopyTest, ARequestWithoutAVolumeOffersNothing) {
    TPendingCopy request = Request(John(3, 16));
    request.Volumes.clear();
    EXPECT_FALSE(OfferCopy(request));
    EXPECT_FALSE(clipboard);
}

// The kinds end differently: the 8-bit text carries exactly one NUL, as its last byte, while the
// Unicode text has none and RTF stops at its closing brace. Unicode text arrives here in a byte
// form where ASCII letters take no zero byte, so it is not UTF-16.
TEST_F(VerseCopyTest, TextKindsAndTheirEnds) {
    const TPendingCopy request = Request(John(3, 17));
    const QByteArray unicode = RenderCopyFormat(request, cfUnicodeText, Ini());
    const QByteArray ansi = RenderCopyFormat(request, cfAnsiText, Ini());
    const QByteArray rtf = RenderCopyFormat(request, cfRtf, Ini());
    EXPECT_TRUE(unicode.startsWith("17 For God sent not his Son"));
    EXPECT_FALSE(unicode.contains('\0'));
    // Stops the test on an empty result, since back() needs at least one byte.
    ASSERT_FALSE(ansi.isEmpty());
    EXPECT_EQ(ansi.back(), '\0');
    EXPECT_EQ(ansi.count('\0'), 1);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.endsWith('}'));
}

TEST_F(VerseCopyTest, NoStep4LeavesThePatternsOutOfASingleVerseOnly) {
    SetNoStep4ForSingleVerse(true);
    EXPECT_TRUE(RenderCopyFormat(Request(John(3, 17)), cfUnicodeText, Ini()).startsWith("For God sent"));
    EXPECT_TRUE(RenderCopyFormat(Request(John(3, 17, 18)), cfUnicodeText, Ini()).startsWith("17 For God sent"));
    // An empty Range makes the request take its verses from Ranges. A list of one verse counts as
    // a single verse and loses its number; with a second entry the patterns apply again, just as
    // they do for the range 17 to 18.
    TPendingCopy list = Request({});
    list.Ranges = {John(3, 17)};
    EXPECT_TRUE(RenderCopyFormat(list, cfUnicodeText, Ini()).startsWith("For God sent"));
    list.Ranges.push_back(John(3, 18));
    EXPECT_TRUE(RenderCopyFormat(list, cfUnicodeText, Ini()).startsWith("17 For God sent"));
}

// Code page 65001 is UTF-8 and points to no language, so the second argument, 0x0C0A, comes back
// unchanged. The other pages in the table have values of their own that differ from it.
TEST(VerseCopyLocaleTest, LocaleOfTheCodePage) {
    const std::pair<int, quint32> cases[] = {
        {0, 0x002B}, {936, 0x0004}, {950, 0x7C04}, {1251, 0x0402}, {1252, 0x0409}, {1256, 0x1401}, {65001, 0x0C0A},
    };
    for (const auto& [codePage, lcid] : cases)
        EXPECT_EQ(CopyLocaleId(codePage, 0x0C0A), lcid) << codePage;
}

// The counterpart of rendering at each paste: the exit step renders with size 10 and drops the
// pending request. The later change to 14 therefore no longer shows, and \fs20 remains in the
// data.
TEST_F(VerseCopyTest, ExitRenderingKeepsTheFormatsAsTheyWere) {
    ASSERT_TRUE(OfferCopy(Request(John(3, 16))));
    Config::Write(Ini(), RenderSettings::kCopyFontSize.For(VerseCopySection), 10);
    RenderPendingCopyForExit();
    EXPECT_FALSE(PendingCopy());
    Config::Write(Ini(), RenderSettings::kCopyFontSize.For(VerseCopySection), 14);
    EXPECT_TRUE(ClipboardRtf().contains("\\fs20"));
    EXPECT_TRUE(ClipboardText().contains(QLatin1String("so loved")));
}

// ---- The two copy commands ------------------------------------------------

TEST_F(VerseCopyTest, ExpandingPairsEveryVerseWithTheVolumeOfItsRange) {
    TVolumes volumes;
    TBCVRs verses;
    // The two output arrays run in parallel, one entry for each verse. The three ranges give 3 + 1
    // + 1 = 5 verses in the order of the ranges, unsorted, so 3:35 follows 4:1. The third range
    // has no volume of its own and gets the first, fix.
    ExpandToVerses({fix, rtl}, {John(3, 16, 18), John(4, 1), John(3, 35)}, volumes, verses);
    EXPECT_EQ(verses, (TBCVRs{John(3, 16), John(3, 17), John(3, 18), John(4, 1), John(3, 35)}));
    EXPECT_EQ(volumes, (TVolumes{fix, fix, fix, rtl, fix}));
}

TEST_F(VerseCopyTest, CopyVerseRangesCopiesEachVerseFromItsBible) {
    // Range and volume are paired by position. "He that believeth on him" is verse 18, the end of
    // the first range, and the leading R marks the text of the second volume.
    CopyVerseRanges({fix, rtl}, {John(3, 16, 18), John(4, 1)});
    ASSERT_TRUE(clipboard);
    const QString text = ClipboardText();
    EXPECT_TRUE(text.contains(QLatin1String("He that believeth on him")));
    EXPECT_TRUE(text.contains(QLatin1String("R When therefore")));
    EXPECT_FALSE(text.contains(QLatin1String("(FIX)")));
    EXPECT_EQ(StoredSection(), QStringLiteral("tlbx.view1"));
}

// A volume alone is not enough: with no ranges the command returns before it puts data on the
// clipboard.
TEST_F(VerseCopyTest, CopyVerseRangesOfNothingOffersNothing) {
    CopyVerseRanges({fix}, {});
    EXPECT_FALSE(clipboard);
}

// Ctrl alone opens the dialog for both commands. Adding Shift turns it off for the list of ranges
// but not for the single range. While a keyboard copy is running, a held Ctrl does not ask for the
// dialog.
TEST_F(VerseCopyTest, WhichKeysOpenTheDialog) {
    struct Case {
        const char* name;
        Qt::KeyboardModifiers keys;
        bool keyboardCopy;
        bool rangesDialog, rangeDialog;
    };
    const Case cases[] = {
        {"no key", Qt::NoModifier, false, false, false},
        {"Ctrl", Qt::ControlModifier, false, true, true},
        {"Ctrl and Shift", Qt::ControlModifier | Qt::ShiftModifier, false, false, true},
        {"Ctrl during a keyboard copy", Qt::ControlModifier, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keys = c.keys;
        // Lives until the end of the loop pass, so it covers both commands below and is gone
        // before the next case begins.
        std::unique_ptr<TKeyboardCopyScope> scope;
        if (c.keyboardCopy)
            scope = std::make_unique<TKeyboardCopyScope>();
        dialogs.clear();
        clipboard.reset();
        CopyVerseRanges({fix}, {John(3, 16, 18)});
        EXPECT_EQ(dialogs.size(), c.rangesDialog ? 1u : 0u);
        // Dialog and immediate copy exclude each other: when the dialog is asked for, the command
        // itself puts nothing on the clipboard.
        EXPECT_EQ(bool(clipboard), !c.rangesDialog);
        dialogs.clear();
        clipboard.reset();
        CopyVerseRange({fix}, John(3, 16, 18), false, false);
        EXPECT_EQ(dialogs.size(), c.rangeDialog ? 1u : 0u);
        EXPECT_EQ(bool(clipboard), !c.rangeDialog);
    }
    // The last case opened a scope, so this shows that its destructor cleared the state.
    EXPECT_FALSE(CopyStartedByKeyboard());
}

// Both commands expand the range into the same list of verses but differ in Range: the
// single-range command passes 16 to 18 whole, the list command just its first verse.
TEST_F(VerseCopyTest, TheDialogGetsTheRangeAndItsVerses) {
    keys = Qt::ControlModifier;
    CopyVerseRange({fix}, John(3, 16, 18), false, false);
    CopyVerseRanges({fix}, {John(3, 16, 18)});
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].Range, John(3, 16, 18));
    EXPECT_EQ(dialogs[1].Range, John(3, 16));
    for (const TCopyDialogRequest& d : dialogs) {
        EXPECT_EQ(d.ListRanges, (TBCVRs{John(3, 16), John(3, 17), John(3, 18)}));
        EXPECT_EQ(d.Volume, fix);
        EXPECT_EQ(d.Section, QStringLiteral("tlbx.view1"));
    }
}

TEST_F(VerseCopyTest, ImmediateCopyOfOneRangeTakesHeaderAndFooterFromTheSettings) {
    Config::Write(Ini(), RenderSettings::kCopyHeader.For(VerseCopySection), true);
    Config::Write(Ini(), RenderSettings::kCopyHeaderPattern.For(VerseCopySection),
                  QStringLiteral("\"[%r] \""));
    // With the key gone the built-in footer applies, which is the " (%r, %t)" expected below.
    Ini().DeleteKey(VerseCopySection, QStringLiteral("footer"));
    Config::Write(Ini(), RenderSettings::kCopyAlias.For(VerseCopySection), 1);
    CopyVerseRange({fix}, John(3, 16, 17), false, false);
    const TPendingCopy& pending = *PendingCopy();
    EXPECT_EQ(pending.Header, QStringLiteral("[%r] "));
    EXPECT_EQ(pending.Footer, QStringLiteral(" (%r, %t)"));
    EXPECT_EQ(pending.BookNameForm, 1);
    // This call replaces the pending copy, so the reference taken above must not be used any more
    // and PendingCopy() is asked again. With both flags true, header and footer stay empty
    // although the settings still hold them.
    CopyVerseRange({fix}, John(3, 16, 17), true, true);
    EXPECT_TRUE(PendingCopy()->Header.isEmpty());
    EXPECT_TRUE(PendingCopy()->Footer.isEmpty());
}

// ---- Settings, formats and named sets --------------------------------------

TEST_F(VerseCopyTest, PatternsKeepTheirBlanksAcrossTheSettingsFile) {
    TCopyVerseSettings s;
    s.HeaderPattern = QStringLiteral(" %r ");
    s.Before = QStringLiteral(" ");
    s.Chapter = QStringLiteral("%n%b %c%n");
    s.ShortNames = false;
    s.FontSize = 12;
    s.NoStep4ForSingleVerse = true;
    WriteCopyVerseSettings(Ini(), VerseCopySection, s);
    // The pattern is stored inside quotes so that its outer blanks survive the settings file;
    // reading takes the quotes off again. ShortNames is stored inverted, with false written as 1.
    EXPECT_EQ(Config::Read(Ini(), RenderSettings::kCopyHeaderPattern.For(VerseCopySection), {}),
              QStringLiteral("\" %r \""));
    EXPECT_EQ(Config::Read(Ini(), RenderSettings::kCopyAlias.For(VerseCopySection), 0), 1);
    EXPECT_EQ(ReadCopyVerseSettings(Ini()), s);
    // A bare value of an older version reads the same.
    Config::Write(Ini(), RenderSettings::kCopyHeaderPattern.For(VerseCopySection),
                  QStringLiteral("%r (%t)%n"));
    EXPECT_EQ(ReadCopyVerseSettings(Ini()).HeaderPattern, QStringLiteral("%r (%t)%n"));
}

// The bar separates before, after, chapter and the refsonly flag, and missing parts are empty.
// Blanks beside a bar belong to their part: "%v | |%n%b %c%n" gives "%v ", " " and "%n%b %c%n".
// One pair of single or double quotes around a part is removed.
TEST(CopyFormatPatternTest, Split) {
    const struct {
        const char *pattern, *before, *after, *chapter;
        bool refsOnly;
    } cases[] = {
        {"%v | |%n%b %c%n", "%v ", " ", "%n%b %c%n", false},
        {"| (%b %c:%v)%n", "", " (%b %c:%v)%n", "", false},
        {"%b %c:%v; |", "%b %c:%v; ", "", "", false},
        {"'a'|\"b\"||refsonly=1", "a", "b", "", true},
        {"", "", "", "", false},
    };
    for (const auto& c : cases) {
        const TCopyFormatPattern expected{QString::fromUtf8(c.before), QString::fromUtf8(c.after),
                                          QString::fromUtf8(c.chapter), c.refsOnly};
        EXPECT_EQ(SplitCopyFormatPattern(QString::fromUtf8(c.pattern)), expected) << c.pattern;
    }
    const QStringList patterns = DefaultCopyFormatPatterns();
    ASSERT_EQ(patterns.size(), 15);
    // There is one name more than there are patterns: index 15 is the custom entry, which has no
    // pattern to match.
    EXPECT_EQ(DefaultCopyFormatNames().size(), 16);
    EXPECT_EQ(SplitCopyFormatPattern(patterns[9]), (TCopyFormatPattern{QStringLiteral("%v "), QStringLiteral(" "),
                                                                        QStringLiteral("%n%b %c%n"), false}));
}

TEST(CopyFormatPatternTest, TheEditsSelectTheirFormat) {
    const QStringList patterns = DefaultCopyFormatPatterns();
    EXPECT_EQ(MatchCopyFormat(patterns, 16, QStringLiteral("(%c:%v) "), QStringLiteral(" "), {}), 4);
    // The upper-case %V still finds pattern 9, so the comparison ignores case. In the next check
    // the after part "x" fits no pattern, and the last of the 16 entries, 15, is returned.
    EXPECT_EQ(MatchCopyFormat(patterns, 16, QStringLiteral("%V "), QStringLiteral(" "), QStringLiteral("%n%b %c%n")),
              9);
    EXPECT_EQ(MatchCopyFormat(patterns, 16, QStringLiteral("(%c:%v) "), QStringLiteral("x"), {}), 15);
    // A pattern beyond the entries of the box selects the custom entry.
    EXPECT_EQ(MatchCopyFormat(patterns, 4, QStringLiteral("(%c:%v) "), QStringLiteral(" "), {}), 3);
}

TEST_F(VerseCopyTest, NamedSetsAreRenumberedInNameOrder) {
    Config::Write(Ini(), RenderSettings::kCopySetName.For(QStringLiteral("copyverses:7")),
                  QStringLiteral("zeta"));
    Config::Write(Ini(), RenderSettings::kCopySetName.For(QStringLiteral("CopyVerses:3")),
                  QStringLiteral("Alpha"));
    Config::Write(Ini(), RenderSettings::kCopyBefore.For(QStringLiteral("CopyVerses:3")),
                  QStringLiteral("\"%v \""));
    // Sections are found whatever the case of their prefix and whatever their number. The result
    // is in name order, Alpha before zeta, although zeta was written first. A set with nothing but
    // a name gets default settings.
    TCopyVerseSetsArray sets = ReadCopyVerseSets(Ini());
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].Name, QStringLiteral("Alpha"));
    EXPECT_EQ(sets[0].Settings.Before, QStringLiteral("%v "));
    EXPECT_EQ(sets[1].Settings, TCopyVerseSettings{});
    sets.push_back({QStringLiteral("beta"), {}});
    // Writing replaces the whole group: sections 3 and 7 disappear and the sets become 0, 1 and 2
    // in array order. The array must be sorted first, because beta was appended at the end. An
    // empty array, further down, removes the group.
    WriteCopyVerseSets(Ini(), SortCopyVerseSets(sets));
    TTntStringList sections;
    Ini().ReadSections(sections);
    QStringList names;
    for (int i = 0; i < sections.Count(); ++i)
        if (sections[i].startsWith(QLatin1String("CopyVerses:"), Qt::CaseInsensitive))
            names << sections[i] + u'=' +
                         Config::Read(Ini(), RenderSettings::kCopySetName.For(sections[i]), {});
    EXPECT_EQ(names, (QStringList{QStringLiteral("CopyVerses:0=Alpha"), QStringLiteral("CopyVerses:1=beta"),
                              QStringLiteral("CopyVerses:2=zeta")}));
    WriteCopyVerseSets(Ini(), {});
    EXPECT_TRUE(ReadCopyVerseSets(Ini()).empty());
}

TEST(CopyVerseSetsTest, FindDeleteAndStep) {
    TCopyVerseSetsArray sets = {{QStringLiteral("abc"), {}}, {QStringLiteral("Def"), {}}, {QStringLiteral("ghi"), {}}};
    EXPECT_EQ(FindCopyVerseSet(sets, QStringLiteral("DEF")), 1);
    EXPECT_EQ(FindCopyVerseSet(sets, QStringLiteral("xyz")), -1);
    // With three sets the valid indexes are 0 to 2. Index 3 raises and leaves the array as it was,
    // so the deletion below still starts from "abc".
    EXPECT_THROW(DeleteCopyVerseSet(sets, 3), ERangeError);
    DeleteCopyVerseSet(sets, 0);
    EXPECT_EQ(sets.front().Name, QStringLiteral("Def"));
    const struct {
        int count, current;
        bool right;
        // Steps wrap at both ends: from 2 right to 0, from 0 left to 2. With no current set, -1,
        // the step counts as if from 0, so left gives 2 and right gives 1. Without sets the answer
        // is -1.
        int expected;
    } steps[] = {{3, 2, true, 0}, {3, 0, false, 2}, {3, -1, false, 2}, {3, -1, true, 1}, {0, -1, true, -1}};
    for (const auto& s : steps)
        EXPECT_EQ(StepCopyVerseSet(s.count, s.current, s.right), s.expected)
            << s.count << " " << s.current << " " << s.right;
}

} // namespace
