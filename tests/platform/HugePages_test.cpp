#include "platform/HugePages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace varnel {
namespace {

// The advice is only a hint: what a buffer holds before and after it stays, whatever the range
// (a wrong flag, such as one that gives the pages back, would lose it).
TEST(HugePages, AdviceKeepsWhatTheBufferHolds) {
    const std::size_t big = kHugePagesFrom + 12345;
    struct Case {
        std::size_t offset, bytes;
    } cases[] = {{0, 0}, {0, 4096}, {1, big - 1}, {3, big - 3}, {0, big}};
    for (const Case& c : cases) {
        std::vector<unsigned char> buffer;
        buffer.reserve(big);
        buffer.resize(big / 2);
        for (std::size_t i = 0; i < buffer.size(); ++i) { buffer[i] = static_cast<unsigned char>(i * 7); }
        AdviseHugePages(buffer.data() + c.offset, c.bytes);
        buffer.resize(big);
        for (std::size_t i = big / 2; i < big; ++i) { buffer[i] = static_cast<unsigned char>(i * 7); }
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < big; ++i) { wrong += buffer[i] != static_cast<unsigned char>(i * 7) ? 1 : 0; }
        EXPECT_EQ(wrong, 0u) << "offset " << c.offset << ", " << c.bytes << " bytes";
    }
    AdviseHugePages(nullptr, big);  // nothing to advise
}

}  // namespace
}  // namespace varnel
