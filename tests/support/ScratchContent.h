#pragma once
// A headless engine over a content folder of the test's own, with every game type
// registered: for the game's components tested on small hand-written templates.
#include "app/GameTypes.h"
#include "support/ScratchEngine.h"

namespace testsupport {

class ScratchContentFixture : public ScratchEngineFixture {
protected:
    // Every game type unless a fixture of one folder needs only its own.
    void RegisterTypes() override { RegisterGameTypes(); }
};

}  // namespace testsupport
