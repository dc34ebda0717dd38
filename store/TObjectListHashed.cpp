/*
 * Holds each topic in two places: the vector owns it and gives its position, the map points to the
 * same object by id. Insertion, deletion, extraction and clearing change both; Find needs only the
 * map, while IndexOf walks the vector. A topic's id must not change while it is held, since its
 * map entry is removed by that id.
 */
#include "store/TObjectListHashed.h"

#include "foundation/base/ovExceptions.h"

#include <algorithm>

// The value last is itself allowed. On an empty list Count() - 1 is -1, which refuses every index.
void TObjectListHashed::CheckIndex(int index, int last) const {
    if (index < 0 || index > last)
        throw ERangeError();
}

TTopic& TObjectListHashed::Items(int index) const {
    CheckIndex(index, Count() - 1);
    return *FItems[size_t(index)];
}

int TObjectListHashed::IndexOf(const TTopic* topic) const {
    const auto it =
        std::find_if(FItems.begin(), FItems.end(), [&](const auto& item) { return item.get() == topic; });
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

int TObjectListHashed::Add(std::unique_ptr<TTopic> topic) {
    InsertAt(Count(), std::move(topic));
    return Count() - 1;
}

TTopic* TObjectListHashed::Find(int32_t id) const {
    const auto it = FHash.find(id);
    return it == FHash.end() ? nullptr : it->second;
}

void TObjectListHashed::InsertAt(int index, std::unique_ptr<TTopic> topic) {
    CheckIndex(index, Count());
    // The hash entry comes first, so a refused topic is never in the list
    // without one.
    if (!FHash.try_emplace(topic->Id, topic.get()).second)
        throw Exception(QStringLiteral("List does not allow duplicates"));
    FItems.insert(FItems.begin() + index, std::move(topic));
}

void TObjectListHashed::DeleteAt(int index) {
    CheckIndex(index, Count() - 1);
    // The id is read from the topic, so this must come before the erase that frees it.
    FHash.erase(FItems[size_t(index)]->Id);
    FItems.erase(FItems.begin() + index);
}

std::unique_ptr<TTopic> TObjectListHashed::ExtractTopic(int32_t id) {
    TTopic* topic = Find(id);
    if (!topic)
        return nullptr;
    FHash.erase(id);
    const auto it = FItems.begin() + IndexOf(topic);
    // Moved out first, so the erase removes only an empty pointer.
    std::unique_ptr<TTopic> taken = std::move(*it);
    FItems.erase(it);
    return taken;
}

void TObjectListHashed::Clear() {
    FHash.clear();
    FItems.clear();
}
