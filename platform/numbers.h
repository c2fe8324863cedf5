#pragma once
// The one place where a double meets a single-precision limit, and where 16-bit counts are kept
// honest. Interface reals and design constants are float; the design computes in double.
#include <cstdint>
#include <string_view>

#include "platform/RunFault.h"

namespace varnel {

[[nodiscard]] constexpr float RoundToSingle(double v) noexcept { return static_cast<float>(v); }

// Comparisons made "rounded to single": the double is rounded first, then compared with the single.
[[nodiscard]] constexpr bool ExceedsAsSingle(double v, float limit) noexcept { return RoundToSingle(v) > limit; }
[[nodiscard]] constexpr bool BelowAsSingle(double v, float limit) noexcept { return RoundToSingle(v) < limit; }
[[nodiscard]] constexpr bool AtLeastAsSingle(double v, float limit) noexcept { return RoundToSingle(v) >= limit; }
[[nodiscard]] constexpr bool AtMostAsSingle(double v, float limit) noexcept { return RoundToSingle(v) <= limit; }

// Signed 16-bit counts and counters: going past 32767 (or below -32768) is an overflow fault.
[[nodiscard]] inline int16_t ToInt16(long long v, std::string_view what) {
    if (v > INT16_MAX || v < INT16_MIN) { throw RunFault::Overflow(what); }
    return static_cast<int16_t>(v);
}

inline void Increment16(int16_t& counter, std::string_view what) {
    if (counter == INT16_MAX) { throw RunFault::Overflow(what); }
    ++counter;
}

// int16 status and curtain values are reported as bytes.
[[nodiscard]] inline uint8_t ToByte(int16_t v, std::string_view what) {
    if (v < 0 || v > 255) { throw RunFault::Overflow(what); }
    return static_cast<uint8_t>(v);
}

}  // namespace varnel
