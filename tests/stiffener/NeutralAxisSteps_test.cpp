#include <cmath>
#include <cstdio>

#include "stiffener/StiffenerFixture.h"

namespace varnel::testing {
namespace {

// Every search over a spread of sections, steel ratios, axial forces and orientations either
// converges far inside the step limit or is a genuine stall; the counts are written out so that
// the limit can be judged against real searches.
TEST_F(FlexureFixture, ConvergingSearchesStayFarInsideTheStepLimit) {
    const SectionInput sections[] = {
        {.W = 12, .H = 24, .rft = 0},
        {.W = 12, .H = 24, .rft = 1},
        {.W = 12, .H = 24, .rft = 2},
        {.W = 20, .H = 20, .type = 1, .rft = 3, .coverY = 2.5, .coverZ = 2.5},
        {.W = 16, .H = 36, .rft = 2, .fc = 6000, .fy = 75000},
        {.W = 12, .H = 24, .rft = 0, .w1 = 30, .t1 = 8},
        {.W = 10, .H = 30, .rft = 2, .w1 = 24, .t1 = 6, .w2 = 24, .t2 = 6, .projection = 1},
    };
    long long stalls = 0, searches = 0;
    for (const auto& input : sections) {
        FillSection(s, input);
        s.NeutralAxisSearchCounters = {};
        for (double ratio : {0.01, 0.02, 0.04, 0.08}) {
            SetSteel(ratio * s.WebArea);
            const FlexureEvaluationLimits lim = EvaluationLimits(s);
            for (int i = 0; i <= 200; ++i) {
                const double Pu = lim.PnMin * 0.98 + (0.94 * lim.PtMax - lim.PnMin * 0.98) * i / 200.0;
                for (int k = 1; k <= 8; ++k) {
                    LoadOrientationK(s, k);
                    ++searches;
                    try {
                        (void)FindNeutralAxisDepth(s, model, lim, Pu, s.TopFiber - s.BottomBar, s.OrientDepth[k]);
                    } catch (const RunFault& f) {
                        ASSERT_EQ(f.GetKind(), RunFault::Kind::NoConvergence);
                        ++stalls;
                    }
                }
            }
        }
        const auto& n = s.NeutralAxisSearchCounters;
        std::printf("section W %g H %g type %d rft %d flanges %g/%g: %llu converged, average %.2f steps, max %llu\n",
                    input.W, input.H, input.type, input.rft, input.w1, input.w2,
                    static_cast<unsigned long long>(n.Searches),
                    static_cast<double>(n.Steps) / static_cast<double>(n.Searches),
                    static_cast<unsigned long long>(n.MaxSteps));
        EXPECT_LT(n.MaxSteps, static_cast<uint64_t>(kMaxNeutralAxisSteps / 10));
    }
    std::printf("%lld of %lld searches stalled\n", stalls, searches);
}

}  // namespace
}  // namespace varnel::testing
