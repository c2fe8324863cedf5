#pragma once
// A design run on the headless window: the engine fixture plus a toolkit whose user follows a
// script, and a small model of nodes and combinations sent through the public methods.
#include <memory>
#include <string>
#include <vector>

#include "platform/HeadlessToolkit.h"
#include "support/TestSupport.h"

namespace varnel::testing {

class RunSession : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        UseToolkit({});
    }

    void UseToolkit(HeadlessOptions options) {
        toolkit = std::make_shared<HeadlessToolkit>(std::move(options));
        ThisThreadPlatform().Windows = toolkit;
    }

    // comboTypes: 0 service, 1 ultimate, per combination from 1. A node count of 0 is not sent.
    void SendModel(int nodes, const std::vector<uint8_t>& comboTypes) {
        ASSERT_EQ(design->SetUnits(0), 0);
        if (nodes > 0) { ASSERT_EQ(design->SetNumberOfNodes(nodes), 0); }
        if (!comboTypes.empty()) {
            ASSERT_EQ(design->SetNumberOfLoadCombinations(static_cast<int32_t>(comboTypes.size())), 0);
        }
        for (std::size_t i = 0; i < comboTypes.size(); ++i) {
            ASSERT_EQ(design->SetComboType(static_cast<int16_t>(i + 1), comboTypes[i]), 0);
        }
    }

    void SetDisplacement(int node, int combo, float dx, float dy, float dz) {
        provider->NodeDisplacements[{node, static_cast<int16_t>(combo)}] = {dx, dy, dz, 9.f, 9.f, 9.f};
    }

    [[nodiscard]] uint8_t Done() {
        uint8_t flag = 255;
        EXPECT_EQ(design->DesignDone(flag), 0);
        return flag;
    }

    [[nodiscard]] const HeadlessWindowRecord& Window() const { return toolkit->Last(); }

    // The run must never leave its window behind.
    void ExpectWindowGone(const std::string& what) {
        EXPECT_EQ(Model().ProgressWindowLoaded, 0) << what;
        EXPECT_EQ(Model().ProgressWindow, nullptr) << what;
        if (!toolkit->Records().empty()) { EXPECT_FALSE(Window().Loaded) << what; }
    }

    std::shared_ptr<HeadlessToolkit> toolkit;
};

}  // namespace varnel::testing
