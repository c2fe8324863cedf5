#pragma once
// Independent parts of the host layers' large jobs (reading a model's tables, writing the results,
// drawing the piers' curves) on threads of their own. The design's elements have theirs
// (run/DesignThreads.h).
#include <cstddef>
#include <algorithm>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace varnel {

// work(k) for every k in [0, n): k = 0 on the calling thread, every other on a thread of its own
// (on the calling thread too where none can be started), all done before it returns; the first
// exception (by k) that a part threw is thrown again here.
template <class Work>
void OnThreads(std::size_t n, Work&& work) {
    std::vector<std::exception_ptr> faults(n);
    const auto part = [&](std::size_t k) {
        try {
            work(k);
        } catch (...) { faults[k] = std::current_exception(); }
    };
    std::vector<std::thread> threads;
    threads.reserve(n > 1 ? n - 1 : 0);
    std::size_t started = 1;
    try {
        for (; started < n; ++started) { threads.emplace_back(part, started); }
    } catch (const std::system_error&) {}
    for (std::size_t k = started; k < n; ++k) { part(k); }
    if (n > 0) { part(0); }
    for (auto& t : threads) { t.join(); }
    for (const auto& f : faults) {
        if (f) { std::rethrow_exception(f); }
    }
}

// The text of items [0, count), where `write(text, begin, end)` appends that of [begin, end): in
// `parts` parts (at most 8, at most one per core), each on a thread of its own into a text of its
// own, appended to `text` in order, so that it is the text a single part gives.
template <class Write>
void AppendInParts(std::string& text, std::size_t count, std::size_t parts, Write&& write) {
    parts = std::min<std::size_t>({parts, count, 8, std::max(1U, std::thread::hardware_concurrency())});
    if (parts <= 1) {
        write(text, 0, count);
        return;
    }
    std::vector<std::string> texts(parts);
    OnThreads(parts, [&](std::size_t k) { write(texts[k], count * k / parts, count * (k + 1) / parts); });
    for (auto& done : texts) {
        text += done;
        std::string().swap(done);
    }
}

}  // namespace varnel
