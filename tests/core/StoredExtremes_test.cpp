// Stored values at the edges of what they can hold, as a damaged or edited store leaves them:
// the game starts, counts on without overflowing, and keeps what it cannot use.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/CliSupport.h"
#include "core/CoreServices.h"
#include "core/SaveDataManager.h"
#include "core/StoredKeys.h"
#include "platform/loop/Engine.h"
#include "platform/store/KeyValueStore.h"
#include "support/CoreFixture.h"

namespace {

class StoredExtremesTest : public testsupport::CoreFixture {};

TEST_F(StoredExtremesTest, ACountAtItsLargestStaysThere) {
    BootCore();
    for (const char* key : {StoredKeys::USE_STATS_LAUNCHES, StoredKeys::USE_STATS_PAUSES}) {
        Core()->GetSaveDataManager()->SetValue(key, "", INT64_MAX);
    }
    Core()->GetUseStats()->NoteLaunch();
    Core()->GetUseStats()->NotePause();
    EXPECT_EQ(Core()->GetUseStats()->Launches(), INT64_MAX);
    EXPECT_EQ(Core()->GetUseStats()->Pauses(), INT64_MAX);
}

TEST_F(StoredExtremesTest, ABalanceBelowZeroIsKeptAndSaidOnce) {
    m_engine.reset();
    {
        engine::KeyValueStore store(m_dataDir / "store.sqlite");
        store.SetString(StoredKeys::BANK, "-5000");
    }
    auto r = testsupport::RunLanerush("sim --json --races 1 --no-input", m_dataDir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const size_t said = r.err.find("coin balance is below zero (-5000)");
    EXPECT_NE(said, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("coin balance is below zero", said + 1), std::string::npos) << r.err;
}

}  // namespace
