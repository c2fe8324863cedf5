#include "io/TableText.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/HugePages.h"

namespace varnel::cli {

namespace {

bool Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

void SkipSpace(const char*& p, const char* end) {
    while (p < end && Space(*p)) { ++p; }
}

// One JSON number as the reader takes it: the double nearest the text (as simdjson parses it),
// an integer -0 as 0, rounded to single; false for what the reader would refuse or look at twice.
bool Number(const char*& p, const char* end, float& value) {
    const char* const start = p;
    bool integer = true;
    if (p < end && *p == '-') { ++p; }
    if (p == end) { return false; }
    if (*p == '0') {
        ++p;
    } else if (*p >= '1' && *p <= '9') {
        while (p < end && Digit(*p)) { ++p; }
    } else {
        return false;
    }
    if (p < end && *p == '.') {
        ++p;
        if (p == end || !Digit(*p)) { return false; }
        while (p < end && Digit(*p)) { ++p; }
        integer = false;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-')) { ++p; }
        if (p == end || !Digit(*p)) { return false; }
        while (p < end && Digit(*p)) { ++p; }
        integer = false;
    }
    double d = 0;
    const auto [stop, error] = std::from_chars(start, p, d);
    if (error != std::errc{} || stop != p) { return false; }
    if (d == 0 && integer) { d = 0; }
    if (!(std::fabs(d) <= static_cast<double>(FLT_MAX))) { return false; }
    value = static_cast<float>(d);
    return true;
}

struct Chunk {
    const char* Begin = nullptr;
    const char* End = nullptr;
    bool First = false;
    // Where its values go: straight into the table when the shape is known (Room values from
    // Dest), else into a vector of its own.
    float* Dest = nullptr;
    std::size_t Room = 0, Used = 0;
    std::vector<float> Values;
    int64_t Rows = 0;
    int32_t Combos = -1;
    bool Ok = false;

    bool Put(float v) {
        if (Dest == nullptr) {
            Values.push_back(v);
            return true;
        }
        if (Used == Room) { return false; }
        Dest[Used++] = v;
        return true;
    }
};

// Rows separated by commas; a chunk after the first starts with the comma after a row.
bool ParseChunk(Chunk& k, std::size_t width, int32_t combos, int32_t mostCombos) {
    const char* p = k.Begin;
    const char* const end = k.End;
    SkipSpace(p, end);
    if (p == end) { return true; }
    if (!k.First) {
        if (*p != ',') { return false; }
        ++p;
        SkipSpace(p, end);
    }
    for (;;) {
        if (p == end || *p != '[') { return false; }
        ++p;
        int32_t c = 0;
        for (;;) {
            SkipSpace(p, end);
            if (p == end || *p != '[') { return false; }
            ++p;
            for (std::size_t n = 0; n < width; ++n) {
                SkipSpace(p, end);
                float v = 0;
                if (!Number(p, end, v) || !k.Put(v)) { return false; }
                SkipSpace(p, end);
                if (n + 1 < width) {
                    if (p == end || *p != ',') { return false; }
                    ++p;
                }
            }
            if (p == end || *p != ']') { return false; }
            ++p;
            if (++c > mostCombos) { return false; }
            SkipSpace(p, end);
            if (p < end && *p == ',') {
                ++p;
                continue;
            }
            if (p == end || *p != ']') { return false; }
            ++p;
            break;
        }
        if (combos < 0) { combos = c; }
        if (c != combos) { return false; }
        k.Combos = combos;
        ++k.Rows;
        SkipSpace(p, end);
        if (p == end) { return true; }
        if (*p != ',') { return false; }
        ++p;
        SkipSpace(p, end);
    }
}

// A row ends at a ']' whose previous character other than whitespace is a ']' (its last
// combination's): nowhere else in a plain table do two closing brackets follow one another.
bool IsRowEnd(const char* begin, const char* p) {
    if (*p != ']') { return false; }
    while (p > begin && Space(p[-1])) { --p; }
    return p > begin && p[-1] == ']';
}

// Just after the first row end at or after `from`; `end` when there is none.
const char* AfterRowEnd(const char* begin, const char* from, const char* end) {
    for (const char* p = from; p < end; ++p) {
        p = static_cast<const char*>(std::memchr(p, ']', static_cast<std::size_t>(end - p)));
        if (p == nullptr) { return end; }
        if (IsRowEnd(begin, p)) { return p + 1; }
    }
    return end;
}

int64_t RowEnds(const char* begin, const char* from, const char* end) {
    int64_t n = 0;
    for (const char* p = from; p < end;) {
        p = AfterRowEnd(begin, p, end);
        n += p < end || IsRowEnd(begin, end - 1) ? 1 : 0;
    }
    return n;
}

// Work in steps on `threads` threads started once (starting threads for every step of a large
// table cost a tenth of its reading): the parts of a step (`parts()` of them, `work(k)` each) are
// shared out among the threads, then `between()` runs on one of them while the others wait, and
// says whether another step follows. The first exception of a part or of `between` ends the steps
// and is thrown again here.
template <class Parts, class Work, class Between>
void InSteps(std::size_t threads, Parts parts, Work work, Between between) {
    threads = std::max<std::size_t>(threads, 1);
    std::atomic<std::size_t> next{0};
    bool more = true;
    std::exception_ptr fault;
    std::mutex faultLock;
    const auto record = [&] {
        const std::lock_guard<std::mutex> hold(faultLock);
        if (!fault) { fault = std::current_exception(); }
    };
    const auto completion = [&]() noexcept {
        try {
            more = !fault && between();
        } catch (...) {
            record();
            more = false;
        }
        next.store(0, std::memory_order_relaxed);
    };
    std::barrier<decltype(completion)> sync(static_cast<std::ptrdiff_t>(threads), completion);
    const auto participate = [&] {
        for (;;) {
            const std::size_t n = parts();
            for (std::size_t k = next.fetch_add(1); k < n; k = next.fetch_add(1)) {
                try {
                    work(k);
                } catch (...) { record(); }
            }
            sync.arrive_and_wait();
            if (!more) { return; }
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    try {
        while (pool.size() + 1 < threads) { pool.emplace_back(participate); }
    } catch (const std::system_error&) {}
    // Threads that could not be started take no part: the others share out their parts.
    for (std::size_t k = pool.size() + 1; k < threads; ++k) { sync.arrive_and_drop(); }
    participate();
    for (auto& t : pool) { t.join(); }
    if (fault) { std::rethrow_exception(fault); }
}

}  // namespace

bool ParsePlainTable(std::string_view text, TableShape& shape, int threads, std::vector<float>& out, int32_t& rows,
                     const std::function<void(const char*)>& passed) {
    while (!text.empty() && Space(text.front())) { text.remove_prefix(1); }
    while (!text.empty() && Space(text.back())) { text.remove_suffix(1); }
    if (text.size() < 2 || text.front() != '[' || text.back() != ']' || shape.width == 0) { return false; }
    const char* const begin = text.data() + 1;
    const char* const end = text.data() + text.size() - 1;
    const std::size_t before = out.size();
    const auto fail = [&] {
        out.resize(before);
        return false;
    };
    // The shape known: each part's rows are counted first, so that its values go straight to their place.
    const bool direct = shape.count >= 0 && shape.combos >= 0;
    const auto perRow = direct ? static_cast<std::size_t>(shape.combos) * shape.width : 0;
    // Reserved, not filled: each batch's part is touched only when its text has been read.
    const std::size_t whole = direct ? before + static_cast<std::size_t>(shape.count) * perRow : 0;
    if (direct) {
        out.reserve(whole);
        AdviseHugePages(out.data(), out.capacity() * sizeof(float));
    }
    std::size_t at = before;  // where the next direct value goes
    int64_t total = 0;
    int32_t combos = shape.combos;
    // Batch by batch, so that the text read so far can go back while the table fills: in each, the
    // rows of its parts counted (when the shape is known), then the parts parsed.
    const char* batchEnd = begin;
    std::vector<Chunk> chunks;
    std::vector<int64_t> counted;
    bool counting = false, failed = false;
    const auto plan = [&](const char* batch) {
        batchEnd = end - batch <= static_cast<std::ptrdiff_t>(shape.batchBytes)
                       ? end
                       : AfterRowEnd(begin, batch + static_cast<std::ptrdiff_t>(shape.batchBytes), end);
        const auto size = static_cast<std::size_t>(batchEnd - batch);
        const std::size_t n =
            std::max<std::size_t>(1, std::min<std::size_t>(threads < 1 ? 1 : static_cast<std::size_t>(threads),
                                                           size / std::max<std::size_t>(shape.bytesPerThread, 1)));
        chunks.assign(n, Chunk{});
        counted.assign(n, 0);
        const char* from = batch;
        for (std::size_t k = 0; k < n; ++k) {
            chunks[k].Begin = from;
            chunks[k].First = k == 0 && batch == begin;
            from = k + 1 == n ? batchEnd : std::max(from, AfterRowEnd(begin, batch + size * (k + 1) / n, batchEnd));
            chunks[k].End = from;
        }
        counting = direct;
    };
    const auto work = [&](std::size_t i) {
        Chunk& k = chunks[i];
        if (counting) {
            counted[i] = RowEnds(begin, k.Begin, k.End);
            return;
        }
        try {
            if (!direct) { k.Values.reserve(static_cast<std::size_t>(k.End - k.Begin) / 8 + 16); }
            k.Ok = ParseChunk(k, shape.width, combos, shape.mostCombos) && (!direct || k.Used == k.Room);
        } catch (const std::exception&) { k.Ok = false; }
    };
    const auto between = [&] {
        if (counting) {
            std::size_t batchValues = 0;
            for (const int64_t c : counted) { batchValues += static_cast<std::size_t>(c) * perRow; }
            if (batchValues > whole - at) {
                failed = true;
                return false;
            }
            out.resize(at + batchValues);
            for (std::size_t k = 0; k < chunks.size(); ++k) {
                chunks[k].Room = static_cast<std::size_t>(counted[k]) * perRow;
                chunks[k].Dest = out.data() + at;
                at += chunks[k].Room;
            }
            counting = false;
            return true;
        }
        for (Chunk& k : chunks) {
            if (!k.Ok) {
                failed = true;
                return false;
            }
            if (k.Rows == 0) { continue; }
            if (combos < 0) { combos = k.Combos; }
            if (k.Combos != combos) {
                failed = true;
                return false;
            }
            total += k.Rows;
            if (!direct) {
                out.insert(out.end(), k.Values.begin(), k.Values.end());
                std::vector<float>().swap(k.Values);
            }
        }
        if (batchEnd == end) { return false; }
        if (passed) { passed(batchEnd); }
        plan(batchEnd);
        return true;
    };
    plan(begin);
    const std::size_t most =
        std::max<std::size_t>(1, std::min<std::size_t>(threads < 1 ? 1 : static_cast<std::size_t>(threads),
                                                       static_cast<std::size_t>(end - begin) /
                                                           std::max<std::size_t>(shape.bytesPerThread, 1)));
    InSteps(
        most, [&] { return chunks.size(); }, work, between);
    if (failed) { return fail(); }
    if ((shape.count >= 0 && total != shape.count) || total > INT32_MAX || (direct && at != whole)) { return fail(); }
    shape.combos = combos;
    rows = static_cast<int32_t>(total);
    return true;
}

}  // namespace varnel::cli
