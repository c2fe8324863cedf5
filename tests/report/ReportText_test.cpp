// Numbers as the report shows them to people: four significant figures, no single-precision noise,
// no exponent for the sizes a wall design has.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "report/ReportText.h"

namespace varnel::cli::report {
namespace {

struct RoundingCase {
    const char* what;
    double value;
    const char* shown;
};

TEST(EngineeringText, RoundsToFourSignificantFiguresAndDropsTheNoise) {
    const RoundingCase cases[] = {
        {"a ratio with single-precision noise", 0.55054307, "0.5505"},
        {"steel per unit width a hair above a round value", 450.00003, "450"},
        {"an area a hair below one", 3599.9998, "3600"},
        {"five figures: the fifth rounds", 10864.2, "10860"},
        {"rounding carries into a new figure", 9999.7, "10000"},
        {"a float halfway in its text, above half in binary", 0.16875000298023224, "0.1688"},
        {"a negative force", -130.0913, "-130.1"},
        {"a small moment", 0.00123456, "0.001235"},
        {"the smallest without an exponent", 0.0001, "0.0001"},
        {"below it: an exponent", 0.00001234, "1.234e-05"},
        {"a large count-like value", 123456789, "123500000"},
        {"beyond a billion: an exponent", 1.5e9, "1.5e+09"},
        {"a whole number stays whole", 29000, "29000"},
        {"zero", 0.0, "0"},
        {"negative zero", -0.0, "0"},
        {"rounds to zero from below", -0.00004, "-4e-05"},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), "—"},
        {"infinite", std::numeric_limits<double>::infinity(), "—"},
    };
    for (const auto& c : cases) { EXPECT_EQ(EngineeringText(c.value), c.shown) << c.what; }
    EXPECT_EQ(EngineeringText(1.1111, 3), "1.11");  // utilizations to three
}

TEST(SpacingText, TheEnginesMarkerReadsAsWords) {
    EXPECT_EQ(SpacingText(-1.0f), "not required");
    EXPECT_EQ(SpacingText(-25.4f), "not required");
    EXPECT_EQ(SpacingText(6.6758842f), "6.676");
    EXPECT_EQ(SpacingText(0.0f), "0");
    EXPECT_EQ(SpacingText(std::nanf("")), "—");
}

}  // namespace
}  // namespace varnel::cli::report

namespace varnel::cli::report {
namespace {

// A large table's rows are written in parts on threads: the text is the one a single loop writes,
// at every size around the parts' borders.
TEST(RowsInParts, TheRowsComeInOrderWhateverTheParts) {
    for (const std::size_t count : {0u, 1u, 255u, 256u, 257u, 2049u, 20000u}) {
        const auto rows = [](std::string& text, std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) { text += "<tr>" + std::to_string(i) + "</tr>"; }
        };
        std::string one = "head", parts = "head";
        rows(one, 0, count);
        RowsInParts(parts, count, rows);
        EXPECT_EQ(parts, one) << count << " rows";
    }
}

}  // namespace
}  // namespace varnel::cli::report
