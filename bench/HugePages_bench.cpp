// The first write of a large buffer, page by page as the kernel maps it, with and without the
// request for huge pages that the model's text, its tables and the results' text make
// (platform/HugePages.h). Each iteration takes fresh memory, as a run does.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "platform/HugePages.h"

namespace {

void FirstWrite(benchmark::State& state, bool advised) {
    const auto bytes = static_cast<std::size_t>(state.range(0)) << 20;
    for (auto _ : state) {
        std::unique_ptr<char[]> buffer(new char[bytes]);
        if (advised) { varnel::AdviseHugePages(buffer.get(), bytes); }
        std::memset(buffer.get(), 1, bytes);
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void BM_FirstWriteSmallPages(benchmark::State& state) { FirstWrite(state, false); }
void BM_FirstWriteHugePages(benchmark::State& state) { FirstWrite(state, true); }
// The floor: the same writes over memory already mapped.
void BM_FirstWriteFloor(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0)) << 20;
    std::unique_ptr<char[]> buffer(new char[bytes]);
    std::memset(buffer.get(), 0, bytes);
    for (auto _ : state) {
        std::memset(buffer.get(), 1, bytes);
        benchmark::DoNotOptimize(buffer.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

BENCHMARK(BM_FirstWriteSmallPages)->Arg(58)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstWriteHugePages)->Arg(58)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstWriteFloor)->Arg(58)->Unit(benchmark::kMillisecond);

}  // namespace
