/*
 * Adapts a stored volume to the interface the Bible search reads, with the simple questions passed
 * straight on to the volume. Wide reads send the verse through the search's text rules and the
 * filter given at construction, while 8-bit reads take the raw verse and leave that filter out.
 * Both strip the tags in place as their last change to the text.
 */
#include "search/run/VolumeSearch.h"

#include "foundation/text/TextUtils.h"
#include "markup/tags/Filters.h"
#include "store/TVolume.h"

TVolumeSearchBible::TVolumeSearchBible(TVolumePtr volume, TBibleProperties::TRuleFilter filter)
    : FVolume(std::move(volume)), FFilter(std::move(filter)) {}

int TVolumeSearchBible::FirstVerseIndex() const {
    return FVolume->GetFirstVerseIndex();
}

int TVolumeSearchBible::LastVerseIndex() const {
    return FVolume->GetLastVerseIndex();
}

bool TVolumeSearchBible::IsUtf8() const {
    return FVolume->IsUtf8();
}

int TVolumeSearchBible::CodePage() const {
    return FVolume->IsUtf8() ? CP_UTF8 : FVolume->Properties().CodePage();
}

bool TVolumeSearchBible::MorphCaseSensitive() const {
    return FVolume->Properties().MorphCaseSensitive();
}

TSearchVerse<QString> TVolumeSearchBible::VerseWide(int verseIndex, bool withTags) const {
    std::string text = FVolume->GetVerseText(verseIndex, nullptr, FFilter, nullptr, TVolume::rulesSearch);
    TSearchVerse<QString> verse;
    // The tagged copy has to be taken before the stripping, which overwrites the same string;
    // without withTags it stays empty.
    if (withTags)
        verse.Tagged = UTF8ToWide(text);
    Filters::StripTagsInPlace(text);
    verse.Plain = UTF8ToWide(text);
    return verse;
}

TSearchVerse<std::string> TVolumeSearchBible::Verse8Bit(int verseIndex, bool withTags) const {
    TSearchVerse<std::string> verse;
    verse.Plain = FVolume->GetRawVerseText(verseIndex);
    if (withTags)
        verse.Tagged = verse.Plain;
    Filters::StripTagsInPlace(verse.Plain);
    return verse;
}

std::vector<ISearchBiblePtr> VolumeSearchBibles(const TVolumes& volumes,
                                                const TBibleProperties::TRuleFilter& filter) {
    std::vector<ISearchBiblePtr> bibles;
    bibles.reserve(volumes.size());
    // Each adapter gets the filter as its constructor argument, and the list must hold no null
    // volume, since the adapters use theirs unchecked.
    for (const TVolumePtr& volume : volumes)
        bibles.push_back(std::make_shared<TVolumeSearchBible>(volume, filter));
    return bibles;
}
