#include "io/FileProvider.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/Platform.h"

namespace varnel::cli {
namespace {

AnalysisInput OnePlate(float nx) {
    AnalysisInput a;
    a.Available = 1;
    a.Combos = 1;
    a.Plates = 1;
    a.PlateForces = {nx, 2, 3, 4, 5, 6};
    return a;
}

float NxOf(AnalysisResultsProvider& p) {
    float nx = 0, ny = 0, nxy = 0, mx = 0, my = 0, mxy = 0;
    EXPECT_EQ(p.GetPlateForces(1, 1, nx, ny, nxy, mx, my, mxy), 0);
    return nx;
}

// A run's provider reads the model's own tables (a copy would hold a large model's forces twice)
// and is registered only while the run lasts; one given the tables keeps them.
TEST(FileProvider, ReadsTheTablesItIsGivenOrOverWhileRegistered) {
    {
        std::optional<AnalysisInput> given = OnePlate(1.5f);
        FileProvider owning(*given);
        given.reset();
        EXPECT_EQ(NxOf(owning), 1.5f);
    }
    AnalysisInput model = OnePlate(2.5f);
    ProviderRegistry& providers = ThisThreadPlatform().Providers;
    {
        const FileProviderRegistration registered(model);
        const std::shared_ptr<AnalysisResultsProvider> p = providers.Create(kAnalysisResultsProviderClsid);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(NxOf(*p), 2.5f);
        model.PlateForces[0] = 3.5f;  // the same tables, not a copy of them
        EXPECT_EQ(NxOf(*p), 3.5f);
    }
    EXPECT_EQ(providers.Create(kAnalysisResultsProviderClsid), nullptr);
}

}  // namespace
}  // namespace varnel::cli
