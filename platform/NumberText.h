#pragma once
// Numbers written into the engine's own texts the way the classic host runtime turns a double into
// text by default: up to 15 significant digits, trailing zeros dropped, plain decimals from 0.0001
// up to below 1E+15 and scientific form outside ("1E-05", "1.5E+15"), "0" for zero, "." as the
// decimal separator whatever the locale: the shape of C's %.15G in the C locale (a leading "0."
// and an exponent of two digits at least, "INF" and "NAN" in capitals).
#include <cstddef>
#include <string>

namespace varnel {

// Writes the text into buf (at least kNumberTextSize chars) and returns its length; allocates nothing.
inline constexpr std::size_t kNumberTextSize = 32;
std::size_t WriteNumberText(double v, char* buf);

[[nodiscard]] std::string NumberText(double v);

}  // namespace varnel
