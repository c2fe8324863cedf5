// `run` and `read` end to end: the window's buttons scripted at message pumps, the exit status
// following DesignDone, results written whole, saved blocks read back.
#include <nlohmann/json.hpp>

#include "cli/CliHarness.h"

namespace varnel::testing {
namespace {

using nlohmann::json;

class RunCommand : public CliTest {
protected:
    // Nodes only: the displacement envelope pumps once per node and service combination.
    void SetUp() override {
        CliTest::SetUp();
        if (IsSkipped()) { return; }
        ASSERT_EQ(Run("generate --plates 0 --stiffeners 0 --nodes 20 --combos 3 --ultimate 1 -o model.json").status,
                  0);
    }
};

struct PressCase {
    const char* name;
    const char* press;
    int status;
    int designDone;
};

const PressCase kPresses[] = {
    {"Unattended", nullptr, 0, 1},
    {"CancelDuringTheRun", "cancel@2", 1, 0},
    {"SuspendThenContinue", "suspend@2,continue@4", 0, 1},
    {"SuspendContinueTwice", "suspend@2,continue@3,suspend@5,continue@8", 0, 1},
    {"SuspendThenCancel", "suspend@3,cancel@5", 1, 0},
    // Suspended with nothing left in the script: the run is continued rather than left waiting.
    {"SuspendOnly", "suspend@2", 0, 1},
    // After the run the window offers "&Close"; Cancel there discards the completed design.
    {"CancelAfterTheRun", "cancel@100000", 1, 0},
};

class PressScript : public RunCommand, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressScript, ExitStatusFollowsDesignDone) {
    const std::string press = GetParam().press ? std::string(" --press ") + GetParam().press : "";
    const CliRun r = Run("run model.json -o r.json --progress none" + press);
    EXPECT_EQ(r.status, GetParam().status) << r.err;
    EXPECT_EQ(r.err, "");
    const json results = json::parse(ReadText(dir / "r.json"));
    EXPECT_EQ(results["DesignDone"], GetParam().designDone);
    EXPECT_EQ(results["Nodes"].size(), GetParam().designDone == 1 ? 20u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PressScript, ::testing::ValuesIn(kPresses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunCommand, ResultsGoToStandardOutputWithoutOutputFile) {
    const CliRun r = Run("run model.json --progress none");
    EXPECT_EQ(r.status, 0);
    const json results = json::parse(r.out);
    EXPECT_EQ(results["DesignDone"], 1);
    EXPECT_EQ(results["Messages"], json::array());
    EXPECT_EQ(results["Nodes"][19]["Node"], 20);
}

// The displacement envelope against the model's own table: the most negative and most positive
// Dx over the service combinations, and the combination that governs.
TEST_F(RunCommand, NodeEnvelopesAreTheServiceExtremes) {
    ASSERT_EQ(Run("run model.json -o r.json --csv csv --progress none").status, 0);
    const json model = json::parse(ReadText(dir / "model.json"));
    const json results = json::parse(ReadText(dir / "r.json"));
    for (std::size_t n = 0; n < 20; ++n) {
        const json& rows = model["Analysis"]["NodeDisplacements"][n];
        float lo = 0, hi = 0;
        int loCombo = 1, hiCombo = 1;
        for (int c = 0; c < 2; ++c) {  // combinations 1 and 2 are service
            const float dx = rows[static_cast<std::size_t>(c)][0].get<float>();
            if (dx < lo) { lo = dx, loCombo = c + 1; }
            if (dx > hi) { hi = dx, hiCombo = c + 1; }
        }
        const json& node = results["Nodes"][n];
        EXPECT_EQ(node["Dx_Negative"].get<float>(), lo) << n;
        EXPECT_EQ(node["Dx_Positive"].get<float>(), hi) << n;
        EXPECT_EQ(node["Dx_Neg_combo"], loCombo) << n;
        EXPECT_EQ(node["Dx_Pos_combo"], hiCombo) << n;
    }
    const std::string csv = ReadText(dir / "csv" / "nodes.csv");
    EXPECT_EQ(csv.substr(0, csv.find('\n')),
              "Node,Dx_Negative,Dx_Neg_combo,Dx_Positive,Dx_Pos_combo,Dy_Negative,Dy_Neg_combo,Dy_Positive,"
              "Dy_Pos_combo,Dz_Negative,Dz_Neg_combo,Dz_Positive,Dz_Pos_combo");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 21);
}

TEST_F(RunCommand, ProviderWithoutResultsIsReportedByTheEngine) {
    json model = json::parse(ReadText(dir / "model.json"));
    model["Analysis"] = {{"Available", 0}};
    WriteText(dir / "model.json", model.dump());
    const CliRun r = Run("run model.json -o r.json --progress none");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Analysis results are not available\n");
    const json results = json::parse(ReadText(dir / "r.json"));
    EXPECT_EQ(results["DesignDone"], 0);
    EXPECT_EQ(results["Messages"], json({"Analysis results are not available"}));
}

}  // namespace
}  // namespace varnel::testing
