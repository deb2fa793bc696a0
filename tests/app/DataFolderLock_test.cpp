// Two game processes on one data folder: the second one is told, plays on without saving, and
// the first one's progress is never written over.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/CliSupport.h"
#include "platform/store/KeyValueStore.h"
#include "support/SqliteClient.h"

namespace {

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(DataFolderLockTest, ASecondGameOnTheFolderPlaysWithoutSavingAndTheFirstLosesNothing) {
    const auto data = testsupport::MakeTempDir("lanerush-lock");
    const auto file = data / "store.sqlite";
    ASSERT_EQ(testsupport::RunLanerush("sim --races 1", data).exitCode, 0);
    {
        // The first game, still running, has earned more than the file held at its start.
        engine::KeyValueStore first(file);
        first.SetString("Bank", "123456");
        first.SetInt("current_xp", 40);

        auto second = testsupport::RunLanerush("sim --json --races 3", data);
        ASSERT_EQ(second.exitCode, 0) << second.err;
        EXPECT_EQ(Count(second.err, "another Lane Rush"), 1u) << second.err;
        const auto races = testsupport::JsonLines(second);
        ASSERT_FALSE(races.empty()) << second.out;
        EXPECT_GT(races.back()["coins"].get<int64_t>(), 123456) << "it plays on from the saved values";
        EXPECT_EQ(testsupport::StoredWithSqlite3(file, "Bank"), "123456");
        EXPECT_EQ(testsupport::StoredWithSqlite3(file, "current_xp"), "40");
        first.SetString("Bank", "123500");
        EXPECT_EQ(first.GetString("Bank"), "123500") << "the first still saves";
    }
    // With the first game gone, the folder is free again.
    auto third = testsupport::RunLanerush("sim --json --races 1", data);
    ASSERT_EQ(third.exitCode, 0) << third.err;
    EXPECT_EQ(Count(third.err, "another Lane Rush"), 0u) << third.err;
    const auto races = testsupport::JsonLines(third);
    ASSERT_FALSE(races.empty()) << third.out;
    EXPECT_EQ(testsupport::StoredWithSqlite3(file, "Bank"), std::to_string(races.back()["coins"].get<int64_t>()));
    std::filesystem::remove_all(data);
}

}  // namespace
