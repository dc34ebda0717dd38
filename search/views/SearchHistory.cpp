/*
 * Keeps lists of past searches in memory and in numbered settings keys. The numbers in a section
 * run from 0 without a gap, because both reading and deleting stop at the first empty phrase.
 * Adding and moving keep the newest entry at index 0, so trimming can cut from the end. The shared
 * list is an ordinary list that these same functions work on.
 */
#include "search/views/SearchHistory.h"

#include "foundation/ini/TTntCustomIniFile.h"
#include "search/views/BibleSearchRules.h"
#include "search/views/SearchViewsSettings.h"
#include "store/TVolumeManager.h"

#include <algorithm>

namespace {

using SearchViewsSettings::kHistoryBibles;
using SearchViewsSettings::kHistoryPhrase;

constexpr int CaptionLength = 50;

} // namespace

namespace SearchHistory {

bool SameVolumes(const TVolumes& a, const TVolumes& b) { return a == b; }

void Read(TTntCustomIniFile& ini, const QString& section, TSearchHistory& list) {
    list.clear();
    const TVolumeManager* manager = VolumeManager();
    for (int n = 0;; ++n) {
        const QString phrase = Config::Read(ini, kHistoryPhrase.For(section, QString::number(n)));
        if (phrase.isEmpty())
            break;
        SearchParams entry;
        entry.Query = phrase;
        // Without a volume manager no Bibles can be resolved, so the check below drops every entry
        // and the list ends up empty.
        if (manager)
            manager->ParseVolumeList(Config::Read(ini, kHistoryBibles.For(section, QString::number(n))), u',',
                                     entry.Volumes);
        if (!entry.Volumes.empty())
            list.push_back(std::move(entry));
    }
}

void Write(TTntCustomIniFile& ini, const QString& section, const TSearchHistory& list) {
    // The old entries must go before the new are written: if five were stored and three are
    // written, numbers 3 and 4 would otherwise be read back as history.
    for (int n = 0; !Config::Read(ini, kHistoryPhrase.For(section, QString::number(n))).isEmpty(); ++n) {
        Config::Delete(ini, kHistoryPhrase.For(section, QString::number(n)));
        Config::Delete(ini, kHistoryBibles.For(section, QString::number(n)));
    }
    for (size_t n = 0; n < list.size(); ++n) {
        Config::Write(ini, kHistoryPhrase.For(section, QString::number(n)), list[n].Query);
        Config::Write(ini, kHistoryBibles.For(section, QString::number(n)),
                      TVolumeManager::VolumesToText(list[n].Volumes));
    }
}

void Add(TSearchHistory& list, const SearchParams& params, int limit) {
    if (!list.empty() && list.front().Query == params.Query && SameVolumes(list.front().Volumes, params.Volumes))
        return;
    list.insert(list.begin(), params);
    // Only one entry goes, so a list of 12 with a limit of 10 still holds 12 after an add. Trim is
    // what brings it down to a lowered limit.
    if (limit < int(list.size()))
        list.pop_back();
}

void Trim(TSearchHistory& list, int limit) {
    // A negative limit counts as 0; converted to size_t unchanged, it would become a huge size.
    if (int(list.size()) > std::max(limit, 0))
        list.resize(size_t(std::max(limit, 0)));
}

void MoveToFront(TSearchHistory& list, int index) {
    if (index <= 0 || index >= int(list.size()))
        return;
    // Rotates only the part up to the entry, so the others keep their order: index 2 in A B C D
    // gives C A B D.
    std::rotate(list.begin(), list.begin() + index, list.begin() + index + 1);
}

QString MenuCaption(const SearchParams& entry) {
    QString caption = entry.Query + QStringLiteral(" (") + BibleSearchRules::JoinVolumeNames(entry.Volumes) + u')';
    if (caption.size() >= CaptionLength)
        caption = caption.left(CaptionLength) + QStringLiteral("...");
    return caption;
}

int LimitOfText(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return DefaultLimit;
    return std::clamp(value, LeastLimit, MostLimit);
}

QString LimitTextOnExit(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return QString::number(DefaultLimit);
    // Only the lower bound is corrected in the text. "150" stays as typed, while LimitOfText reads
    // it as 99.
    if (value < LeastLimit)
        return QString::number(LeastLimit);
    return text;
}

} // namespace SearchHistory

TSearchHistory& SharedSearchHistory() {
    // Created on the first call and shared by every caller, so a change through the returned
    // reference is seen by all of them.
    static TSearchHistory shared;
    return shared;
}

void ClearGlobalSearchHistory() { SharedSearchHistory().clear(); }
