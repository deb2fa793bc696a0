// The facade's stored values: the bucket rule, conversions, the fall-back to values stored
// before buckets, save points, unreadable buckets, and what a kill leaves on disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "app/CliSupport.h"
#include "core/SaveDataManager.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/SaveBuckets.h"
#include "race/GameManager.h"
#include "support/CoreFixture.h"

namespace {

using VNCore::Tessary;
using VNCore::Varnel;

class CoreFacadeTest : public testsupport::CoreFixture {
protected:
    // What a fresh process would find on disk now (another connection to the same file).
    std::string RowOnDisk(const std::string& key) {
        // A second connection sees only what has been committed, so a value the facade still holds
        // in memory does not show up here.
        engine::KeyValueStore reader(m_dataDir / "store.sqlite");
        return reader.GetString(key, "<none>");
    }
};

TEST_F(CoreFacadeTest, BeforeStartUpReadsGiveDefaultsAndWritesAreDropped) {
    EXPECT_EQ(Tessary::Instance().Core(), nullptr);
    EXPECT_EQ(Varnel::GetInt("Lives", 7), 7);
    Varnel::SetInt("Lives", 3);
    // With no core running Save reports false, and the 7 read after start-up shows that the 3 set
    // above was dropped, not queued.
    EXPECT_FALSE(Varnel::Save());
    BootCore();
    EXPECT_EQ(Varnel::GetInt("Lives", 7), 7);
}

TEST_F(CoreFacadeTest, ItemKeysJoinSubKeysAndBucketsFollowTheBucketKey) {
    BootCore();
    // The sub key is appended with nothing in between, so "X" with "Y" and plain "XY" name one
    // item, while "X" alone stays unset.
    Varnel::SetInt("X", 11, "Y");
    EXPECT_EQ(Varnel::GetInt("X", 5, "Y"), 11);
    EXPECT_EQ(Varnel::GetInt("XY", 5), 11);  // the same item
    EXPECT_EQ(Varnel::GetInt("X", 5), 5);
    EXPECT_EQ(VNCore::SaveDataManager::BucketFor("MUSIC_ENABLED"), "Settings");
    EXPECT_EQ(VNCore::SaveDataManager::BucketFor("SFX_ENABLED"), "Settings");
    EXPECT_EQ(VNCore::SaveDataManager::BucketFor("SETTING_Language"), "Settings");
    EXPECT_EQ(VNCore::SaveDataManager::BucketFor("USESTATS_Launches"), "UseStats");
    // A name that fits neither of the other two buckets falls to Player.
    EXPECT_EQ(VNCore::SaveDataManager::BucketFor("Bank"), "Player");
    ASSERT_TRUE(Varnel::Save());
    EXPECT_NE(RowOnDisk("save-bucket/Player").find("\"XY\""), std::string::npos);
}

TEST_F(CoreFacadeTest, ValuesConvertWhereTheTypeAllows) {
    BootCore();
    Core()->SetInt("Two", 2);
    // The default here is true, so the false can only come from the stored 2.
    EXPECT_FALSE(Varnel::GetBool("Two", true));  // only exactly 1 is true
    Core()->SetInt("One", 1);
    EXPECT_TRUE(Varnel::GetBool("One", false));
    EXPECT_TRUE(Varnel::GetBool("Missing", true));

    // This is 2^53 + 1, which no double holds exactly: a conversion passing through one would come
    // back as 9007199254740992.
    Varnel::SetLong("Big", 9007199254740993LL);
    EXPECT_EQ(Varnel::GetLong("Big"), 9007199254740993LL);
    EXPECT_EQ(Varnel::GetString("Big"), "9007199254740993");
    // A parser that stops at the first odd character would give 12; text that is not wholly a
    // number must give the default instead.
    Varnel::SetString("Junk", "12 apples");
    EXPECT_EQ(Varnel::GetLong("Junk", 4), 4);
    EXPECT_EQ(Varnel::GetInt("Junk", 4), 4);
    Varnel::SetFloat("Half", 2.5f);
    // The fraction is dropped; rounding a half up would give 3.
    EXPECT_EQ(Varnel::GetInt("Half"), 2);
    EXPECT_FLOAT_EQ(Varnel::GetFloat("Two"), 2.0f);
    Varnel::SetList("Names", {"a", "b"});
    EXPECT_EQ(Varnel::GetList("Names"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(Varnel::GetList("Two").empty());
    Varnel::SetDictionary("Map", {{"k", "v"}});
    EXPECT_EQ(Varnel::GetDictionary("Map").at("k"), "v");
    Core()->DeleteKey("Two");
    EXPECT_EQ(Varnel::GetInt("Two", -1), -1);
}

TEST_F(CoreFacadeTest, ValuesStoredBeforeBucketsAreReadFromTheStore) {
    // Both values go straight into the store before the core starts, as an earlier run would have
    // left them. The balance is text and too large for 32 bits, so GetLong has to parse it at full
    // width.
    Game().GetStore().SetInt("CurrentLevel", 6);
    Game().GetStore().SetString("Bank", "123456789012");
    BootCore();
    EXPECT_EQ(Varnel::GetInt("CurrentLevel", 0), 6);
    EXPECT_EQ(Varnel::GetLong("Bank", 0), 123456789012LL);
    EXPECT_EQ(Varnel::GetLong("CurrentLevel", 0), 6);
    // Once set through the facade, the bucket's value wins.
    Varnel::SetInt("CurrentLevel", 9);
    EXPECT_EQ(Varnel::GetInt("CurrentLevel", 0), 9);
}

TEST_F(CoreFacadeTest, SetsReachTheDiskOnlyAtSavePoints) {
    struct Case {
        const char* name;
        std::function<void(engine::World&)> savePoint;
    } cases[] = {
        {"pause", [](engine::World& w) { w.SendApplicationPause(true); }},
        {"focus loss", [](engine::World& w) { w.SendApplicationFocus(false); }},
        {"quit", [](engine::World& w) { w.SendApplicationQuit(); }},
        {"SaveBucketData", [](engine::World&) { ASSERT_TRUE(Varnel::Save()); }},
    };
    // The number keeps rising because the store outlives each Restart: a repeated number would
    // already be on disk from the case before, and the check ahead of the save point would fail.
    int value = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case keeps the pause, focus or quit state of the last one from
        // leaking in.
        Restart();
        BootCore();
        Varnel::SetInt("SETTING_Probe", ++value);
        EXPECT_EQ(RowOnDisk("save-bucket/Settings").find("\"int\":" + std::to_string(value)), std::string::npos);
        c.savePoint(Game().GetWorld());
        EXPECT_NE(RowOnDisk("save-bucket/Settings").find("\"int\":" + std::to_string(value)), std::string::npos);
    }
    Restart();
    BootCore();
    EXPECT_EQ(Varnel::GetInt("SETTING_Probe"), value);
}

TEST_F(CoreFacadeTest, AnUnreadableBucketIsMovedAsideAndStartsFromDefaults) {
    // One bucket is broken and one is sound, both written before the core starts and reads them.
    Game().GetStore().SetString("save-bucket/Settings", "{not json");
    Game().GetStore().SetString("save-bucket/Player", R"({"version":1,"items":{"Lives":{"int":4}}})");
    BootCore();
    EXPECT_TRUE(Varnel::GetBool("MUSIC_ENABLED", true));
    EXPECT_EQ(Varnel::GetInt("Lives"), 4);  // the other bucket is untouched
    // The unreadable text is kept word for word under a new name, and the old row is removed, so
    // the next save starts a new bucket without overwriting the evidence.
    EXPECT_EQ(Game().GetStore().GetString("save-bucket/Settings.corrupt-1"), "{not json");
    EXPECT_FALSE(Game().GetStore().HasKey("save-bucket/Settings"));
    // False differs from the default passed below, so reading it after the restart proves that the
    // new bucket was written and loaded.
    Varnel::SetBool("MUSIC_ENABLED", false);
    ASSERT_TRUE(Varnel::Save());
    Restart();
    BootCore();
    EXPECT_FALSE(Varnel::GetBool("MUSIC_ENABLED", true));
    EXPECT_TRUE(Game().GetStore().HasKey("save-bucket/Settings.corrupt-1"));
}

// A game that saves a counter into two buckets through the facade, acknowledging each save;
// the parent kills it.
[[noreturn]] void SavingChild(const std::filesystem::path& dataDir, int ackFd) {
    engine::Engine game(engine::EngineOptions{LANERUSH_TEST_CONTENT_DIR, dataDir, true});
    auto coreOnly = [](const std::vector<engine::GameObject*>& roots) {
        for (engine::GameObject* root : roots)
            if (auto* bootstrap = root->GetComponent<VNCore::CoreBootstrap>()) bootstrap->ClearSceneExecutionOrder();
    };
    game.GetScenes().LoadScene("Game", engine::LoadSceneMode::Single, coreOnly);
    // The core must be up before the loop, since Save gives false without it and the child would
    // leave with code 3.
    game.Tick();
    // Counting from 1 leaves 0 to mean that nothing has been acknowledged.
    for (int i = 1; i < 1000000; ++i) {
        // The two keys fall in different buckets, Settings and Player, and carry the same number,
        // so a save that landed only in part would show as a mismatch.
        Varnel::SetInt("SETTING_Lap", i);
        Varnel::SetInt("Lap", i);
        if (!Varnel::Save()) ::_exit(3);
        // The number is sent only after Save succeeded, so whatever the parent reads was already
        // saved. _exit skips the exit handlers and static destructors copied from the parent.
        if (::write(ackFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(4);
    }
    ::_exit(2);
}

TEST_F(CoreFacadeTest, AKillLosesNothingThatWasSavedAndNeverSplitsASave) {
    // The engine holds the store, and an open SQLite connection must not be carried across a fork.
    m_engine.reset();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        // This never returns, so the child cannot run on into the parent's checks.
        SavingChild(m_dataDir, fds[1]);
    }
    ::close(fds[1]);
    // With the parent's write end closed, read returns 0 once the child is gone, so a child that
    // dies early ends the loop instead of hanging it.
    int acked = 0, n = 0;
    while (acked < 40 && ::read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) acked = n;
    ::kill(child, SIGKILL);
    // The child may have saved past 40 before the signal reached it, so after it has been reaped
    // the numbers left in the pipe are drained to find the last one acknowledged.
    int status = 0;
    ::waitpid(child, &status, 0);
    while (::read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) acked = n;
    ::close(fds[0]);
    // A child that left through one of its own exit codes fails here.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(acked, 40);

    Restart();
    BootCore();
    int lap = Varnel::GetInt("Lap");
    // If 57 was the last number acknowledged, the store holds 57, or 58 when the kill fell between
    // that save and its write to the pipe. It cannot hold 59, as 58 is acknowledged before 59 is
    // begun.
    EXPECT_GE(lap, acked);
    EXPECT_LE(lap, acked + 1);  // the save in flight at the kill may have landed
    EXPECT_EQ(Varnel::GetInt("SETTING_Lap"), lap);
}

// A store written by the build before save buckets: three races played, tutorial seen.
TEST_F(CoreFacadeTest, AStoreFromBeforeBucketsOpensAndPlaysOn) {
    m_engine.reset();
    // Without an overwrite option copy_file throws when the target exists, so no store.sqlite may
    // have been created by this point.
    std::filesystem::copy_file(std::filesystem::path(__FILE__).parent_path() / "data/store-before-buckets.sqlite",
                               m_dataDir / "store.sqlite");
    Restart();
    BootWholeGame();
    GameManager* game = GameManager::InstanceIfAny();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->DisplayLevel(), 3);
    EXPECT_EQ(game->CurrentScenarioGenerated(), 2);
    EXPECT_TRUE(Varnel::GetBool("ChangedLanes"));
    EXPECT_TRUE(Audio()->MusicEnabled());
    // The engine is let go before another process opens the same store.
    m_engine.reset();

    auto result = testsupport::RunLanerush("sim --races 1 --json", m_dataDir);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // These are the same two levels read above, so the command-line run carries on from the stored
    // progress.
    EXPECT_NE(result.out.find("\"level\":2,\"display_level\":3"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\"result\":\"complete\""), std::string::npos) << result.out;
}

}  // namespace

namespace {

TEST_F(CoreFacadeTest, AReloadedSceneComesAliveUnderTheFirstBootstrap) {
    BootWholeGame();
    VNCore::Tessary::CoreAccess* core = Core();
    // Nothing here calls Save, yet the value must still be there after the reload.
    Varnel::SetInt("Lives", 2);
    Game().GetScenes().ReloadActiveScene();
    Frames(2);
    EXPECT_EQ(Game().GetWorld().FindComponents<VNCore::CoreBootstrap>().size(), 1u);
    EXPECT_EQ(Core(), core);
    EXPECT_EQ(Varnel::GetInt("Lives"), 2);
    // Only active canvases count: 0 would mean the reloaded scene never woke, 2 that the old one
    // stayed behind.
    int canvases = 0;
    for (engine::GameObject* root : Game().GetWorld().Roots())
        if (root->Name() == "Canvas") canvases += root->ActiveInHierarchy();
    EXPECT_EQ(canvases, 1);
}

}  // namespace
