#pragma once
// A portable program with four small Bibles in its Bible folder, opened by
// the volume manager: "acts" (New Testament, short title "Zeta"), "law" (Old
// Testament, "alpha"), "whole" ("Mid", the whole Bible) and "extra"
// ("Beta", New Testament); each with a description. "acts" has the font
// "Gentium" (an installed font here) and the step +2.

#include "foundation/ini/TTntMemIniFileEx.h"
#include "store/TFileManager.h"
#include "tests/store/VolumeTestSupport.h"

#include <QListWidget>
#include <QStringList>

class BiblesFixture : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        TBibleProperties::SetFontNamesProvider([] { return QStringList{QStringLiteral("Gentium")}; });
        StartPortable();
        WriteBible(QStringLiteral("acts.nt"),
                   BibleText(NewTestamentLines, {},
                             "short.title=Zeta\ndescription=Acts only\nfont.size=2\nfont=Gentium\n"));
        WriteBible(QStringLiteral("law.ot"),
                   BibleText(OldTestamentLines, {}, "short.title=alpha\ndescription=The law\n"));
        WriteBible(QStringLiteral("whole.ont"),
                   BibleText(WholeBibleLines, {}, "short.title=Mid\ndescription=Everything\n"));
        WriteBible(QStringLiteral("extra.nt"),
                   BibleText(NewTestamentLines, {}, "short.title=Beta\ndescription=Another one\n"));
        TFileManager::Initialize();
        CreateVolumeManager();
        acts = Find("acts");
        law = Find("law");
        whole = Find("whole");
        extra = Find("extra");
        ASSERT_TRUE(acts && law && whole && extra);
    }

    void TearDown() override {
        VolumeFixture::TearDown();
        TBibleProperties::SetFontNamesProvider({});
    }

    static TVolumePtr Find(const char* name) { return VolumeManager()->FindByName(QLatin1String(name)); }
    static TTntMemIniFileEx& Ini() { return *GetConfigIni(); }
    static QString Text(const TVolumes& volumes) { return TVolumeManager::VolumesToText(volumes); }
    // The entries' texts, and the ticked ones' marked with "*".
    static QStringList Entries(const QListWidget& list) {
        QStringList entries;
        for (int row = 0; row < list.count(); ++row)
            entries << list.item(row)->text() +
                           (list.item(row)->checkState() == Qt::Checked ? QStringLiteral("*") : QString());
        return entries;
    }

    TVolumePtr acts, law, whole, extra;
};

inline QStringList L(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}
