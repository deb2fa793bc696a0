/*
 * Checks how the live ranking panel and a single ranking cell present the standings. The panel
 * tests add runners, build the game's template and run a frame, which sorts the runners and fills
 * the rows; the tests then read rows by their path in the template. The cell test builds one cell
 * from JSON and hands it values directly, with no ranking behind it.
 */
#include "ranking/RankingWidgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/Graphics.h"
#include "ranking/Ranking.h"
#include "support/EconomyFixture.h"

using VNGameplay::RankedPlayer;
using VNGameplay::Ranking;

namespace {

// The game's live ranking template: three rows and an extra row.
class LiveRankingTest : public testsupport::EconomyFixture {
protected:
    void SetUp() override {
        EconomyFixture::SetUp();
        Ranking::Instance();
    }
    // localIndices holds indices counted from 0, not places; an index outside the count marks
    // nobody. Call it once per test, before Row, TextOf or Background, which need the widget it
    // builds.
    void Runners(int count, std::vector<int> localIndices) {
        // Points fall with the index, so index i is place i + 1.
        for (int i = 0; i < count; ++i) {
            RankedPlayer& p = Add<RankedPlayer>("R" + std::to_string(i));
            bool local = std::find(localIndices.begin(), localIndices.end(), i) != localIndices.end();
            p.Init("Runner" + std::to_string(i), local);
            p.SetPoints(100 - i);
        }
        m_widget = &BuildTemplate("Prefabs/UI/RealTimeRanking");
        Frames(1);
    }
    // The result of Find is used unchecked here and in TextOf, so the name must exist in the
    // template. A hidden row is still found, which lets tests ask whether it is active.
    engine::GameObject& Row(const std::string& name) { return m_widget->GetTransform().Find(name)->GetGameObject(); }
    std::string TextOf(const std::string& path) {
        return m_widget->GetTransform().Find(path)->GetGameObject().GetComponent<engine::Text>()->text;
    }
    engine::Color Background(const std::string& row) { return Row(row).GetComponent<engine::Image>()->color; }
    engine::GameObject* m_widget = nullptr;
};

TEST_F(LiveRankingTest, SurplusRowsAreHidden) {
    Runners(2, {1});
    EXPECT_TRUE(Row("Row1").ActiveSelf());
    EXPECT_TRUE(Row("Row2").ActiveSelf());
    EXPECT_FALSE(Row("Row3").ActiveSelf());
    EXPECT_EQ(TextOf("Row2/Name"), "Runner1");
    // Index 1 has 100 - 1 = 99 points, and the live panel writes them with an "m".
    EXPECT_EQ(TextOf("Row2/Points"), "99m");
}

TEST_F(LiveRankingTest, AVisibleLocalPlayerIsHighlightedAndTheExtraRowHidden) {
    Runners(5, {1});
    EXPECT_FALSE(Row("Extra").ActiveSelf());
    // The highlight is checked by comparing rows, so the test does not depend on a particular
    // colour: the local row differs from the first, while the two others match.
    EXPECT_NE(Background("Row2"), Background("Row1"));
    EXPECT_EQ(Background("Row1"), Background("Row3"));
}

TEST_F(LiveRankingTest, ALocalPlayerBelowTheRowsGetsTheExtraRowWithItsPlace) {
    // Index 7 is place 8, below the three rows, with 100 - 7 = 93 points.
    Runners(8, {7});
    ASSERT_TRUE(Row("Extra").ActiveSelf());
    EXPECT_EQ(TextOf("Extra/Name"), "Runner7");
    EXPECT_EQ(TextOf("Extra/Points"), "93m");
    EXPECT_EQ(TextOf("Extra/Place"), "8");
}

TEST_F(LiveRankingTest, SeveralLocalElementsBelowTheRows_TheLastIsShown) {
    // Indices 4 and 6 are places 5 and 7. Both are below the rows, and the extra row goes to the
    // lower placed of them.
    Runners(8, {4, 6});
    EXPECT_EQ(TextOf("Extra/Place"), "7");
    EXPECT_EQ(TextOf("Extra/Name"), "Runner6");
}

TEST_F(LiveRankingTest, RowsFollowANewOrderInTheFrameItHappens) {
    Runners(4, {3});
    EXPECT_EQ(TextOf("Extra/Place"), "4");
    RankedPlayer* local = nullptr;
    for (RankedPlayer* p : Ranking::RankedPlayers())
        if (p->IsLocalPlayer()) local = p;
    // Index 3 starts with 97 points in fourth place; 1000 puts it ahead of the leader's 100. The
    // points change after the loop, not while the list is being walked.
    local->SetPoints(1000);
    // This one frame has to cover both the sort and the refill of the rows; a panel that lagged a
    // frame behind would fail below.
    Frames(1);
    EXPECT_EQ(TextOf("Row1/Name"), "Runner3");
    EXPECT_FALSE(Row("Extra").ActiveSelf());
}

}  // namespace

namespace {

class RankingCellTest : public testsupport::EconomyFixture {};

TEST_F(RankingCellTest, ACellShowsPlacePointsAndMedalColours) {
    // The cell's fields refer to the Image on the same object and to the Text components of its
    // three named children. With m_colorLocalPlayerDifferent set, the local player's background is
    // expected to differ from the others.
    engine::GameObject& row = Build(R"({"name": "Cell", "components": [
        {"type": "Image"},
        {"type": "RankingCell", "m_renderer": "#:Image", "m_name": "#Name:Text", "m_points": "#Points:Text",
         "m_position": "#Place:Text", "m_colorLocalPlayerDifferent": true}],
      "children": [{"name": "Name", "components": [{"type": "Text"}]},
                   {"name": "Points", "components": [{"type": "Text"}]},
                   {"name": "Place", "components": [{"type": "Text"}]}]})");
    auto* cell = row.GetComponent<VNGameplay::RankingCell>();
    auto text = [&](const char* child) {
        return row.GetTransform().Find(child)->GetGameObject().GetComponent<engine::Text>();
    };
    struct Case {
        // Counted from 0, while the cell shows it from 1: position 0 reads "1".
        int position;
        bool player;
        const char* place;
        engine::Color placeColour;
        engine::Color background;
    };
    // The first three places each have a colour of their own, and the fourth falls back to black.
    // Only the second case is a local player, so only there is the background grey.
    const Case cases[] = {
        {0, false, "1", VNGameplay::RankingColours::YELLOW, VNGameplay::RankingColours::BLACK},
        {1, true, "2", VNGameplay::RankingColours::GREY, VNGameplay::RankingColours::GREY},
        {2, false, "3", VNGameplay::RankingColours::MAGENTA, VNGameplay::RankingColours::BLACK},
        {3, false, "4", VNGameplay::RankingColours::BLACK, VNGameplay::RankingColours::BLACK},
    };
    for (const Case& c : cases) {
        // The same cell is filled again for each case, so colours left from the case before would
        // show: the third must return from a grey background to black.
        cell->Init("Mia", 12, c.position, c.player);
        EXPECT_EQ(text("Name")->text, "Mia");
        EXPECT_EQ(text("Points")->text, "$12pts");
        EXPECT_EQ(text("Place")->text, c.place);
        EXPECT_EQ(text("Place")->color, c.placeColour) << c.position;
        EXPECT_EQ(row.GetComponent<engine::Image>()->color, c.background) << c.position;
    }
}

}  // namespace
