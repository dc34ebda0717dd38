#pragma once
// The loaded topics of a module: a list that owns its topics and keeps them
// in display order, with a hash that finds a topic by its id in constant
// time. Every topic of the list has exactly one hash entry under its id;
// an id may be held once.

#include "store/TTopic.h"

#include <memory>
#include <unordered_map>
#include <vector>

class TObjectListHashed {
public:
    TObjectListHashed() = default;
    TObjectListHashed(const TObjectListHashed&) = delete;
    TObjectListHashed& operator=(const TObjectListHashed&) = delete;

    int Count() const { return int(FItems.size()); }
    // ERangeError outside 0..Count()-1.
    TTopic& Items(int index) const;
    // -1 when the topic is not in the list.
    int IndexOf(const TTopic* topic) const;

    // Appends the topic; returns its index. Throws Exception "List does not
    // allow duplicates" for an id already held, and the topic is freed.
    int Add(std::unique_ptr<TTopic> topic);
    // The topic of the id, or nullptr.
    TTopic* Find(int32_t id) const;
    // Inserts the topic at a position 0..Count() (ERangeError outside); the
    // duplicate rule of Add holds.
    void InsertAt(int index, std::unique_ptr<TTopic> topic);
    // Frees the topic at the position and forgets its id.
    void DeleteAt(int index);
    // Takes the topic of the id out of the list without freeing it; nullptr
    // when the id is not held.
    std::unique_ptr<TTopic> ExtractTopic(int32_t id);
    // Forgets every id and frees every topic.
    void Clear();

private:
    void CheckIndex(int index, int last) const;

    std::vector<std::unique_ptr<TTopic>> FItems;
    std::unordered_map<int32_t, TTopic*> FHash;
};
