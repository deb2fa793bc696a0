/*
 * Checks how the ranking orders its elements and when it tells its listeners. Changing points only
 * marks the list; the frame then sorts it, announces it once and clears the mark. The fixture
 * subscribes a counter, so a test makes its changes, calls Frame to run one frame and learn how
 * many announcements came, and reads the result with Order.
 */
#include "ranking/Ranking.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "support/EconomyFixture.h"

using VNGameplay::RankedPlayer;
using VNGameplay::Ranking;

namespace {

struct Announcements {
    int count = 0;
    void On() { ++count; }
};

class RankingTest : public testsupport::EconomyFixture {
protected:
    void SetUp() override {
        EconomyFixture::SetUp();
        Ranking::Instance();
        Ranking::RankingChanged.Subscribe(Ranking::BasicDelegate::Of<&Announcements::On>(&m_heard));
    }
    // RankingChanged is static and outlives the fixture, so the counter is taken off before
    // m_heard goes away.
    void TearDown() override {
        Ranking::RankingChanged.Unsubscribe(Ranking::BasicDelegate::Of<&Announcements::On>(&m_heard));
        EconomyFixture::TearDown();
    }
    // Init comes before SetPoints because it puts the points back to 0. SetPoints marks the list
    // even when the value is 0, so a new element is sorted in at the next frame.
    RankedPlayer& Element(const std::string& name, int points, bool local = false) {
        RankedPlayer& p = Add<RankedPlayer>(name);
        p.Init(name, local);
        p.SetPoints(points);
        return p;
    }
    // Reads the list as it stands and sorts nothing, so between a change and the next frame it
    // gives the old order.
    std::vector<std::string> Order() const {
        std::vector<std::string> names;
        for (const RankedPlayer* p : Ranking::RankedPlayers()) names.push_back(p->Name());
        return names;
    }
    // One frame, and how many announcements it made.
    int Frame() {
        int before = m_heard.count;
        Frames(1);
        return m_heard.count - before;
    }
    Announcements m_heard;
};

TEST_F(RankingTest, OrderIsPointsThenTheLocalPlayerThenNamesDescending) {
    struct Case {
        const char* what;
        // Name, points and whether the element is the local player.
        std::vector<std::tuple<std::string, int, bool>> elements;
        std::vector<std::string> expected;
    };
    // Some accented names are written as two adjacent literals because a hex escape takes in all
    // the hex digits that follow: "\x81da" would be read as one escape, since d and a are hex
    // digits. The "m" after "\xa9" is not one, so that name needs no split.
    const Case cases[] = {
        {"more points first", {{"A", 5, false}, {"B", 9, false}}, {"B", "A"}},
        {"equal points: the local one first whatever the name",
         {{"Zoe", 3, false}, {"Adam", 3, true}},
         {"Adam", "Zoe"}},
        {"equal points, neither local: the later name first", {{"A", 3, false}, {"B", 3, false}}, {"B", "A"}},
        // Two local elements with equal points are ordered by name like any others.
        {"two local with equal points", {{"A", 3, true}, {"C", 3, true}, {"B", 3, true}}, {"C", "B", "A"}},
        {"negative points last", {{"Low", -4, false}, {"Zero", 0, false}}, {"Zero", "Low"}},
        // Names in a reader's order, not bytes': case and accents do not put a name elsewhere.
        {"case does not order", {{"adam", 3, false}, {"Zoe", 3, false}}, {"Zoe", "adam"}},
        {"an accented letter is its letter",
         {{"\xc3\xa9mile", 3, false}, {"Fred", 3, false}},
         {"Fred", "\xc3\xa9mile"}},
        {"names alike but for case keep one order",
         {{"ada", 3, false},
          {"Ada", 3, false},
          {"\xc3\x81"
           "da",
           3, false}},
         {"\xc3\x81"
          "da",
          "ada", "Ada"}},
    };
    for (const Case& c : cases) {
        std::vector<engine::GameObject*> made;
        for (const auto& [name, points, local] : c.elements)
            made.push_back(&Element(name, points, local).GetGameObject());
        // Several elements were added and given points, yet the frame makes a single announcement.
        EXPECT_EQ(Frame(), 1) << c.what;
        EXPECT_EQ(Order(), c.expected) << c.what;
        // The list is shared between cases, so the elements are destroyed and a frame is run to
        // empty it. The assert stops the test if leftovers would mix into the next case.
        for (engine::GameObject* o : made) Game().GetWorld().Destroy(*o);
        Frames(1);
        ASSERT_TRUE(Ranking::RankedPlayers().empty());
    }
}

TEST_F(RankingTest, ChangesInOneFrameGiveOneSortAndOneAnnouncementThatSameFrame) {
    RankedPlayer& a = Element("A", 1);
    RankedPlayer& b = Element("B", 2);
    RankedPlayer& c = Element("C", 3);
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(Order(), (std::vector<std::string>{"C", "B", "A"}));
    // The totals become A 11, B 22 and C 4, which gives the order B, A, C once the frame has
    // sorted.
    a.AddPoints(10);
    b.AddPoints(20);
    c.AddPoints(1);
    EXPECT_EQ(Order(), (std::vector<std::string>{"C", "B", "A"})) << "sorting waits for the end of the frame";
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(Order(), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(Frame(), 0) << "no change, no sort";

    // A change that changes nothing still marks: the list is re-sorted and announced.
    a.AddPoints(0);
    EXPECT_EQ(Frame(), 1);
    b.SetPoints(b.Points());
    EXPECT_EQ(Frame(), 1);
}

TEST_F(RankingTest, AMarkSetByAListenerIsClearedWithTheSort) {
    // A listener that marks the list again while the announcement is being made.
    struct Remarker {
        RankedPlayer* element = nullptr;
        void On() { element->AddPoints(0); }
    } remarker;
    RankedPlayer& a = Element("A", 1);
    remarker.element = &a;
    Ranking::RankingChanged.Subscribe(Ranking::BasicDelegate::Of<&Remarker::On>(&remarker));
    EXPECT_EQ(Frame(), 1);
    // The mark is cleared after the listeners have run, so the one set during the announcement
    // goes with it. Otherwise this listener would cause a new sort and announcement frame after
    // frame.
    EXPECT_EQ(Frame(), 0);
    // The listener is a local variable, so it has to be unsubscribed before the test returns.
    Ranking::RankingChanged.Unsubscribe(Ranking::BasicDelegate::Of<&Remarker::On>(&remarker));
}

TEST_F(RankingTest, RemovalsAndResetsKeepTheOldOrderUntilTheNextMark) {
    RankedPlayer& a = Element("A", 30);
    Element("B", 20);
    Element("C", 10);
    Frame();
    Game().GetWorld().Destroy(a.GetGameObject());
    EXPECT_EQ(Frame(), 0) << "a removal announces nothing";
    EXPECT_EQ(Order(), (std::vector<std::string>{"B", "C"}));

    // With A gone, B is at the front of the list.
    RankedPlayer& b = *Ranking::RankedPlayers().front();
    b.Init("B", false);
    EXPECT_EQ(b.Points(), 0);
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(Order(), (std::vector<std::string>{"B", "C"})) << "Init does not mark: B keeps its place";
    // Adding 0 changes no points but marks the list, so the frame now sorts by the current values,
    // C with 10 before B with 0.
    b.AddPoints(0);
    Frame();
    EXPECT_EQ(Order(), (std::vector<std::string>{"C", "B"}));
}

TEST_F(RankingTest, ClearedElementsStayOutButTheEmptyListIsStillAnnounced) {
    RankedPlayer& a = Element("A", 1);
    Element("B", 2);
    Frame();
    Ranking::Clear();
    // A cleared element can still mark the list by changing its points, but that does not put it
    // back; only RegisterElement does.
    a.AddPoints(5);
    EXPECT_EQ(Frame(), 1);
    EXPECT_TRUE(Ranking::RankedPlayers().empty());
    Ranking::RegisterElement(&a);
    Ranking::RegisterElement(&a);
    EXPECT_EQ(Ranking::RankedPlayers().size(), 1u) << "an element is listed once";
}

}  // namespace
