#pragma once
// A portable program with two small Bibles for the renderer tests: "fix", a
// whole Bible (short title FIX) whose John 3:16-18 and 3:35-4:2 carry
// words, John 3:16 a Strong's number; and "rtl", a right-to-left New
// Testament (short title RTL). Every other verse reads "vN" (its line).

#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "platform/richtext/RVDocument.h"
#include "tests/markup_links/MarkupTestSupport.h"
#include "tests/store/VolumeTestSupport.h"

#include <map>
#include <string>

// The settings section of the view the renderers draw for.
inline const QString View = QStringLiteral("tlbx.view1");

inline int VerseIndexOf(int book, int chapter, int verse) {
    return GlobalUtils::BookChapterVerseToVerseIndex(book, chapter, verse);
}

class RenderFixture : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        StartPortable();
        const std::map<int, std::string> john = {
            {VerseIndexOf(43, 3, 16), "For God<WG2316> so loved the world"},
            {VerseIndexOf(43, 3, 17), "For God sent not his Son"},
            {VerseIndexOf(43, 3, 18), "He that believeth on him"},
            {VerseIndexOf(43, 3, 35), "The Father loveth the Son"},
            {VerseIndexOf(43, 3, 36), "He that believeth on the Son"},
            {VerseIndexOf(43, 4, 1), "When therefore the Lord knew"},
            {VerseIndexOf(43, 4, 2), "Though Jesus himself baptized not"},
        };
        WriteBible(QStringLiteral("fix.ont"), BibleText(WholeBibleLines, john, "short.title=FIX\n"));
        std::map<int, std::string> rtlLines;
        for (const auto& [index, text] : john)
            rtlLines[index - OldTestamentLines] = "R " + text;
        WriteBible(QStringLiteral("rtl.nt"), BibleText(NewTestamentLines, rtlLines, "short.title=RTL\nr2l=1\n"));
        TFileManager::Initialize();
        CreateVolumeManager();
        fix = VolumeManager()->FindByName(QStringLiteral("fix"));
        rtl = VolumeManager()->FindByName(QStringLiteral("rtl"));
        ASSERT_TRUE(fix && rtl);
    }

    static TTntMemIniFileEx& Ini() { return *GetConfigIni(); }

    // Every item of a part, one line each: text, style, paragraph style, tag.
    static std::string Dump(const TRVDocument& part) {
        std::string dump;
        for (int i = 0; i < part.ItemCount(); ++i)
            dump += "[" + part.GetItemText(i).toStdString() + "|" + std::to_string(part.GetItemStyle(i)) + "|"
                  + std::to_string(part.GetItemPara(i)) + "|" + part.GetItemTag(i) + "]\n";
        return dump;
    }
    static QString Text(const TRVDocument& part, int from = 0, int to = -1) {
        QString text;
        for (int i = from; i < (to < 0 ? part.ItemCount() : to); ++i)
            text += part.GetItemText(i);
        return text;
    }
    // The items whose tag holds the text.
    static int CountTagged(const TRVDocument& part, const std::string& text) {
        int count = 0;
        for (int i = 0; i < part.ItemCount(); ++i)
            count += part.GetItemTag(i).find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    TFakeMarkupModules modules;
    TVolumePtr fix, rtl;
};
