// The topic and the id-hashed list that owns a module's topics.

#include "foundation/base/ovExceptions.h"
#include "store/TObjectListHashed.h"

#include <gtest/gtest.h>

namespace {

class TopicList : public ::testing::Test {
protected:
    void SetUp() override {
        for (int id : {10, 20, 30})
            list.Add(std::make_unique<TTopic>(id, "t" + std::to_string(id)));
    }
    // Reads by position, so it checks the order of the list, while Find checks the ids separately.
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (int i = 0; i < list.Count(); ++i)
            ids.push_back(list.Items(i).Id);
        return ids;
    }

    TObjectListHashed list;
};

TEST_F(TopicList, AnExtractedTopicCanBeInsertedElsewhereAndIsFoundAgain) {
    // Extraction hands ownership to the caller and drops the id, which is why the same topic can
    // go in again without counting as a duplicate.
    std::unique_ptr<TTopic> taken = list.ExtractTopic(10);
    ASSERT_TRUE(taken);
    EXPECT_EQ(list.Find(10), nullptr);
    EXPECT_EQ(Ids(), (std::vector<int>{20, 30}));

    // Kept because taken is empty once it has been moved into the list.
    TTopic* moved = taken.get();
    list.InsertAt(2, std::move(taken));
    EXPECT_EQ(list.Find(10), moved);
    EXPECT_EQ(list.IndexOf(moved), 2);
    EXPECT_EQ(Ids(), (std::vector<int>{20, 30, 10}));
    EXPECT_EQ(list.ExtractTopic(99), nullptr);
}

TEST_F(TopicList, DeletingAndClearingForgetTheIds) {
    // Takes a position, not an id: position 1 holds topic 20.
    list.DeleteAt(1);
    EXPECT_EQ(list.Find(20), nullptr);
    EXPECT_EQ(Ids(), (std::vector<int>{10, 30}));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    for (int id : {10, 20, 30})
        EXPECT_EQ(list.Find(id), nullptr) << id;
}

TEST_F(TopicList, ASecondTopicUnderAnIdIsRefusedAndTheListStaysWhole) {
    EXPECT_THROW(list.Add(std::make_unique<TTopic>(20, "again")), Exception);
    EXPECT_EQ(Ids(), (std::vector<int>{10, 20, 30}));
    // The subject shows that the first topic is still there and was not replaced by the refused
    // one.
    EXPECT_EQ(list.Find(20)->Subject, "t20");
}

TEST_F(TopicList, PositionsOutsideTheListAreRangeErrors) {
    EXPECT_THROW(list.Items(3), ERangeError);
    EXPECT_THROW(list.DeleteAt(-1), ERangeError);
    // With three topics, 3 is a valid place to insert, at the end, but not to read; 4 is outside
    // for both.
    EXPECT_THROW(list.InsertAt(4, std::make_unique<TTopic>(40, "x")), ERangeError);
    // The refused insert must not leave its id behind in the lookup.
    EXPECT_EQ(list.Find(40), nullptr);
}

TEST(Topic, ChildCountAndDevotion) {
    TTopic topic;
    EXPECT_EQ(topic.ChildCount(), 0);
    // A loader that sets no devotion leaves the morning code, which counts.
    EXPECT_TRUE(topic.HasDevotion());
    // With Either and no day set there is no devotion; setting a day is enough to make it count
    // again.
    topic.Devotion.MorningOrEvening = TDevotionTime::Either;
    EXPECT_FALSE(topic.HasDevotion());
    topic.Devotion.Day = 3;
    EXPECT_TRUE(topic.HasDevotion());

    TTopic child(2, "c");
    topic.Children = std::make_unique<std::vector<TTopic*>>();
    // The topic owns the vector but not the topics it points to, so a local one can be listed
    // here.
    topic.Children->push_back(&child);
    EXPECT_EQ(topic.ChildCount(), 1);
}

} // namespace
