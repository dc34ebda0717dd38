#pragma once
// The store's Bible volumes as the Bible search reads them (search/BibleSearch.h):
// a UTF-8 text through GetVerseText with the search's text rules, a text in
// a code page as its stored bytes, tags stripped for the plain text.
//
// Threads: the volume's verse reads and what it says of its text may be used
// from any thread (store/TVolume.h), so a run over these may go on a worker
// thread; the rule filter is called there too, so it must not reach into
// objects of the GUI thread (hand it a copy of the display conditions).

#include "search/BibleSearch.h"
#include "store/TBibleProperties.h"
#include "store/TVolumes.h"

class TVolumeSearchBible final : public ISearchBible {
public:
    // filter: which text rules apply, as the active Bible view's display
    // conditions decide; none applies every rule of the search's mode.
    explicit TVolumeSearchBible(TVolumePtr volume, TBibleProperties::TRuleFilter filter = {});

    const TVolumePtr& Volume() const { return FVolume; }

    int FirstVerseIndex() const override;
    int LastVerseIndex() const override;
    bool IsUtf8() const override;
    int CodePage() const override;
    bool MorphCaseSensitive() const override;
    TSearchVerse<QString> VerseWide(int verseIndex, bool withTags) const override;
    TSearchVerse<std::string> Verse8Bit(int verseIndex, bool withTags) const override;

private:
    TVolumePtr FVolume;
    TBibleProperties::TRuleFilter FFilter;
};

// The volumes in their order, for a TBibleSearch.
std::vector<ISearchBiblePtr> VolumeSearchBibles(const TVolumes& volumes,
                                                const TBibleProperties::TRuleFilter& filter = {});
