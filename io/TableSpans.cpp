#include "io/TableSpans.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/Parallel.h"

namespace varnel::cli {

namespace {

struct Classes {
    std::array<bool, 256> table{};
    std::array<int8_t, 256> depth{};  // +1 for '[', -1 for ']'
};

constexpr Classes MakeClasses() {
    Classes c;
    for (const char ch : std::string_view("0123456789-+.eE,[] \t\r\n")) {
        c.table[static_cast<unsigned char>(ch)] = true;
    }
    c.depth['['] = 1;
    c.depth[']'] = -1;
    return c;
}
constexpr Classes kClasses = MakeClasses();

// The text is classified block by block; a run long enough to matter covers whole blocks, so a
// block needs only where its first and last other characters are, and, when it has none, how its
// brackets go.
struct Block {
    std::size_t firstOther = 0;  // from the block's start; its size when there is none
    std::size_t afterOther = 0;  // just after its last other character; 0 when there is none
    int64_t net = 0;             // the brackets' depth at its end, from 0 at its start
    int64_t least = 0;           // the least depth at any place in it (0 at its start)
};

#if defined(__SSE2__)
// 16 bytes as bits: the characters other than table characters, and the brackets.
struct Group {
    unsigned others, open, close;
};
[[gnu::always_inline]] inline Group Classify16(const unsigned char* p) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto is = [&](char c) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(c)); };
    // '+', ',', '-', '.', '/' and the digits are 0x2B to 0x39.
    const __m128i fromPlus = _mm_sub_epi8(x, _mm_set1_epi8(0x2B));
    const __m128i numeric =
        _mm_andnot_si128(is('/'), _mm_cmpeq_epi8(_mm_min_epu8(fromPlus, _mm_set1_epi8(14)), fromPlus));
    const __m128i open = is('['), close = is(']');
    const __m128i exponent = _mm_cmpeq_epi8(_mm_or_si128(x, _mm_set1_epi8(0x20)), _mm_set1_epi8('e'));
    const __m128i space = _mm_or_si128(_mm_or_si128(is(' '), is('\n')), _mm_or_si128(is('\r'), is('\t')));
    const __m128i table = _mm_or_si128(_mm_or_si128(numeric, exponent), _mm_or_si128(space, _mm_or_si128(open, close)));
    return {~static_cast<unsigned>(_mm_movemask_epi8(table)) & 0xFFFFu, static_cast<unsigned>(_mm_movemask_epi8(open)),
            static_cast<unsigned>(_mm_movemask_epi8(close))};
}
#endif

Block Classify(const unsigned char* p, std::size_t n) {
    Block b;
    b.firstOther = n;
    int64_t depth = 0, least = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const Group g = Classify16(p + i);
        if (g.others != 0) {
            b.firstOther = i + static_cast<std::size_t>(__builtin_ctz(g.others));
            break;
        }
        for (unsigned brackets = g.open | g.close; brackets != 0; brackets &= brackets - 1) {
            depth += static_cast<int64_t>((g.open >> __builtin_ctz(brackets)) & 1u) * 2 - 1;
            least = std::min(least, depth);
        }
    }
#endif
    for (; i < n && b.firstOther == n; ++i) {
        if (!kClasses.table[p[i]]) {
            b.firstOther = i;
            break;
        }
        depth += kClasses.depth[p[i]];
        least = std::min(least, depth);
    }
    if (b.firstOther < n) {
        b.afterOther = n;
        while (kClasses.table[p[b.afterOther - 1]]) { --b.afterOther; }
        return b;
    }
    b.net = depth;
    b.least = least;
    return b;
}

}  // namespace

std::vector<TableSpan> FindTableSpans(std::string_view text, std::size_t leastBytes, int threads) {
    std::vector<TableSpan> spans;
    leastBytes = std::max<std::size_t>(leastBytes, 2);
    if (text.size() < leastBytes) { return spans; }
    // No block longer than a run that counts: a run inside one block is then too short.
    const std::size_t blockBytes = std::min<std::size_t>(std::size_t{64} << 10, leastBytes);
    const std::size_t blocks = (text.size() + blockBytes - 1) / blockBytes;
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::vector<Block> stats(blocks);
    constexpr std::size_t kBlocksPerThread = 16;
    const std::size_t parts =
        std::clamp<std::size_t>(blocks / kBlocksPerThread, 1, static_cast<std::size_t>(std::max(threads, 1)));
    OnThreads(parts, [&](std::size_t k) {
        for (std::size_t b = blocks * k / parts; b < blocks * (k + 1) / parts; ++b) {
            const std::size_t at = b * blockBytes;
            stats[b] = Classify(bytes + at, std::min(blockBytes, text.size() - at));
        }
    });
    // Within a run [from, to): each structure from a '[' to its ']', the whole blocks inside the run
    // passed by their depths where the structure does not close in them.
    const auto spansIn = [&](std::size_t from, std::size_t to) {
        for (std::size_t pos = from; pos < to;) {
            const void* open = std::memchr(bytes + pos, '[', to - pos);
            if (open == nullptr) { return; }
            const auto start = static_cast<std::size_t>(static_cast<const unsigned char*>(open) - bytes);
            int64_t depth = 0;
            std::size_t i = start, close = to;
            while (i < to && close == to) {
                const std::size_t b = i / blockBytes;
                const std::size_t blockEnd = std::min((b + 1) * blockBytes, to);
                if (i == b * blockBytes && blockEnd == (b + 1) * blockBytes && depth + stats[b].least > 0) {
                    depth += stats[b].net;
                    i = blockEnd;
                    continue;
                }
                for (; i < blockEnd; ++i) {
                    depth += kClasses.depth[bytes[i]];
                    if (depth == 0) {
                        close = i;
                        break;
                    }
                }
            }
            if (close == to) { return; }
            if (close + 1 - start >= leastBytes) { spans.push_back({start, close + 1}); }
            pos = close + 1;
        }
    };
    std::size_t runStart = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t at = b * blockBytes;
        const Block& s = stats[b];
        if (s.afterOther == 0) { continue; }
        if (at + s.firstOther - runStart >= leastBytes) { spansIn(runStart, at + s.firstOther); }
        runStart = at + s.afterOther;
    }
    if (text.size() - runStart >= leastBytes) { spansIn(runStart, text.size()); }
    return spans;
}

CompactText::CompactText(std::string_view original, std::vector<TableSpan> spans) : original_(original) {
    std::size_t removed = 0;
    for (const TableSpan& s : spans) { removed += s.end - s.begin - 2; }
    size_ = original.size() - removed;
    text_.reset(new char[size_ + kPadding]);
    std::memset(text_.get() + size_, 0, kPadding);
    placeholders_.reserve(spans.size());
    char* out = text_.get();
    std::size_t from = 0;
    for (const TableSpan& s : spans) {
        out = std::copy(original.data() + from, original.data() + s.begin, out);
        placeholders_.push_back({static_cast<std::size_t>(out - text_.get()), s, false});
        *out++ = '[';
        *out++ = ']';
        from = s.end;
    }
    std::copy(original.data() + from, original.data() + original.size(), out);
}

std::string_view CompactText::Take(const char* p) {
    const auto at = static_cast<std::size_t>(p - text_.get());
    const auto it = std::lower_bound(placeholders_.begin(), placeholders_.end(), at,
                                     [](const Placeholder& h, std::size_t a) { return h.at < a; });
    if (it == placeholders_.end() || it->at != at) { return {}; }
    it->taken = true;
    return original_.substr(it->span.begin, it->span.end - it->span.begin);
}

bool CompactText::AllTaken() const {
    return std::all_of(placeholders_.begin(), placeholders_.end(), [](const Placeholder& h) { return h.taken; });
}

const char* CompactText::InOriginal(const char* p) const {
    const auto at = static_cast<std::size_t>(p - text_.get());
    // The last placeholder that starts at or before the place.
    const auto it = std::upper_bound(placeholders_.begin(), placeholders_.end(), at,
                                     [](std::size_t a, const Placeholder& h) { return a < h.at; });
    if (it == placeholders_.begin()) { return original_.data() + at; }
    const Placeholder& h = *std::prev(it);
    if (at < h.at + 2) { return original_.data() + h.span.begin; }
    return original_.data() + h.span.end + (at - h.at - 2);
}

}  // namespace varnel::cli
