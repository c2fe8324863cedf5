// Whole design runs (RunDesign on the headless window) of generated models at three sizes, on one
// thread and on more: the time of the design phase and elements designed per second. The model is
// sent again before every run, outside the timing, since a completed run releases its inputs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <thread>

#include "io/FileProvider.h"
#include "cli/Generate.h"
#include "io/Results.h"
#include "model/modGlobal.h"
#include "platform/HeadlessToolkit.h"
#include "platform/MessageSink.h"
#include "platform/Platform.h"
#include "service/clsDesignACI02.h"

namespace varnel {
namespace {

struct ModelSize {
    int32_t plates, stiffeners, nodes, combos;
};
// clang-format off
constexpr ModelSize kSizes[] = {
    {200, 20, 220, 6},           // small
    {2000, 200, 2200, 10},       // medium
    {20000, 2000, 22000, 20},    // large: the model of the command line's measurements
};
// clang-format on

const cli::ModelInput& ModelOfSize(int size) {
    static std::unique_ptr<cli::ModelInput> models[std::size(kSizes)];
    auto& m = models[size];
    if (!m) {
        cli::GenerateOptions o;
        o.Plates = kSizes[size].plates;
        o.Stiffeners = kSizes[size].stiffeners;
        o.Nodes = kSizes[size].nodes;
        o.Combos = kSizes[size].combos;
        o.Seed = 1;
        m = std::make_unique<cli::ModelInput>(cli::GenerateModel(o));
    }
    return *m;
}

class DiscardingSink : public MessageSink {
public:
    void Show(const std::string&) override {}
};

// Arguments: model size (0 small, 1 medium, 2 large), design threads.
void BM_WholeRun(benchmark::State& state) {
    const cli::ModelInput& model = ModelOfSize(static_cast<int>(state.range(0)));
    const auto threads = static_cast<int32_t>(state.range(1));
    ThisThreadModel() = DesignModel{};
    Platform& platform = ThisThreadPlatform();
    platform.Messages = std::make_shared<DiscardingSink>();
    cli::RegisterFileProvider(model.Analysis);
    auto design = CreateObject("VarnelDesignACI02.clsDesignACI02");
    if (design->SetDesignThreads(threads) != 0) { state.SkipWithError("SetDesignThreads refused"); }
    HeadlessOptions h;
    h.MaxRecords = 1;
    h.KeepLog = false;  // as the command line runs
    platform.Windows = std::make_shared<HeadlessToolkit>(h);

    for (auto _ : state) {
        state.PauseTiming();
        if (cli::SendModel(*design, model) != 0) { state.SkipWithError("the engine refused the model"); }
        state.ResumeTiming();
        design->RunDesign();
    }
    uint8_t done = 0;
    if (design->DesignDone(done) != 0 || done != 1) { state.SkipWithError("the design was not done"); }
    const auto elements = static_cast<double>(model.PlateElements.size() + model.StiffenerElements.size());
    state.counters["elements/s"] = benchmark::Counter(elements, benchmark::Counter::kIsIterationInvariantRate);
    platform.Windows = nullptr;
    platform.Providers = {};
    ThisThreadModel() = DesignModel{};
}

void ThreadCounts(benchmark::internal::Benchmark* b) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int size = 0; size < static_cast<int>(std::size(kSizes)); ++size) {
        for (int t : {1, 2, 4, 8, 12}) {
            if (t <= cores) { b->Args({size, t}); }
        }
        if (cores != 1 && cores != 2 && cores != 4 && cores != 8 && cores != 12) { b->Args({size, cores}); }
    }
}
BENCHMARK(BM_WholeRun)
    ->Apply(ThreadCounts)
    ->ArgNames({"size", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace varnel
