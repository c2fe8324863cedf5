#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace varnel {
namespace {

TEST(NumberText, GeneralFormWithFifteenSignificantDigits) {
    struct Case {
        double v;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-2.5, "-2.5"},
        {0.5, "0.5"},
        {1.0 / 3, "0.333333333333333"},
        {std::atan(1.0), "0.785398163397448"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {0.000123456, "0.000123456"},
        {0.0000123456, "1.23456E-05"},
        {123456789012345, "123456789012345"},
        {1e15, "1E+15"},
        {1234567890123456, "1.23456789012346E+15"},
        {1e-100, "1E-100"},
        {-50000, "-50000"},
    };
    for (const auto& c : cases) { EXPECT_EQ(NumberText(c.v), c.text) << c.text; }
}

}  // namespace
}  // namespace varnel

namespace varnel {
namespace {

// The same text as printf's %.15G over a spread of magnitudes and digit counts.
TEST(NumberText, AgreesWithPrintfGeneralForm) {
    double v = 1.2345678901234567e-9;
    for (int i = 0; i < 400; ++i) {
        for (double x : {v, -v, v / 7, std::nextafter(v, 1e300)}) {
            char expected[64];
            std::snprintf(expected, sizeof expected, "%.15G", x);
            EXPECT_EQ(NumberText(x), expected);
        }
        v *= 1.2345;
    }
    EXPECT_EQ(NumberText(std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(NumberText(std::numeric_limits<double>::quiet_NaN()), "NAN");
}

}  // namespace
}  // namespace varnel
