#pragma once
// One loaded topic of a module: a stored topic, a group made in memory, or
// the root whose children are a module's top level. The topics themselves
// belong to the module's TObjectListHashed; a topic's child list only
// points at them.

#include "foundation/base/TObject.h"
#include "foundation/versification/ovConst.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Which reading of the day a devotional topic is.
enum class TDevotionTime : uint8_t { Morning = 0, Evening = 1, Either = 2 };

// A topic's row of the "devotion" table.
struct TDevotionRec {
    int32_t Month = 0; // 0 when the row names no month
    int32_t Day = 0;
    TDevotionTime MorningOrEvening = TDevotionTime::Morning;
    bool MonthEmpty = false; // the reading is the same day of every month
};

class TTopic : public TObject {
public:
    TTopic() = default;
    TTopic(int32_t id, std::string subject, int32_t parentId = 0, int32_t order = 0)
        : Id(id), Subject(std::move(subject)), ParentId(parentId), Order(order) {}

    // 0 for the root, negative for groups made in memory. A topic's id must
    // not change while a TObjectListHashed holds it.
    int32_t Id = 0;
    std::string Subject;     // UTF-8
    std::string ContentType; // empty: the module's
    int32_t ParentId = 0;    // 0 for the top level
    int32_t Order = 0;       // rel_order, or the loader's running number
    bool IsGroup = false;
    // 2 not yet tested, 0 the topic has data, 1 it is empty.
    uint8_t HasContentCache = 2;
    TBCVR Range; // the verses of a commentary topic
    // The child topics in display order, or none.
    std::unique_ptr<std::vector<TTopic*>> Children;
    TDevotionRec Devotion;

    int ChildCount() const { return Children ? int(Children->size()) : 0; }
    // A month, a day or a half of the day is set.
    bool HasDevotion() const {
        return Devotion.Month != 0 || Devotion.Day != 0 || Devotion.MorningOrEvening != TDevotionTime::Either;
    }
};
