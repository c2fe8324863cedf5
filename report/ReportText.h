#pragma once
// Numbers and cells as the design report shows them to people: engineering rounding (four
// significant figures, no trailing noise), words where the engine writes a marker value. Full
// precision stays in the results JSON and CSV.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/Parallel.h"

namespace varnel::cli::report {

inline constexpr int kSignificantFigures = 4;

// `value` to `significant` figures, trailing zeros dropped, no exponent between 1e-4 and 1e9:
// 0.55054307 -> "0.5505", 450.00003 -> "450", 3599.9998 -> "3600", 10864.2 -> "10860"; "—" when
// not finite; never "-0".
[[nodiscard]] std::string EngineeringText(double value, int significant = kSignificantFigures);
// A result value of the results file, rounded for reading.
[[nodiscard]] std::string ResultText(float value);
// A stirrup spacing: the engine's negative marker reads "not required".
[[nodiscard]] std::string SpacingText(float spacing);
// A table cell, its text already HTML; an optional class.
[[nodiscard]] std::string Cell(const std::string& html, const std::string& cssClass = {});
// A status cell in words, coloured by whether the status passes.
[[nodiscard]] std::string StatusCell(int code);
// The parts joined by `separator`, empty parts left out.
[[nodiscard]] std::string Joined(const std::vector<std::string>& parts, const std::string& separator = "; ");

// The rows [0, count) of a large table appended to `o` by `rows(text, begin, end)`, in parts of at
// least 256 rows on threads (AppendInParts).
template <class Rows>
void RowsInParts(std::string& o, std::size_t count, Rows rows) {
    constexpr std::size_t kRowsPerPart = 256;
    AppendInParts(o, count, count / kRowsPerPart, rows);
}

}  // namespace varnel::cli::report
