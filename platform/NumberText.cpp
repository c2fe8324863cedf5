#include "platform/NumberText.h"

#include <cstdio>

namespace varnel {

std::size_t WriteNumberText(double v, char* buf) {
    // -0 prints as "0", as the host runtime shows it.
    if (v == 0) { v = 0; }
    const int n = std::snprintf(buf, kNumberTextSize, "%.15G", v);
    return n > 0 ? static_cast<std::size_t>(n) : 0u;
}

std::string NumberText(double v) {
    char buf[kNumberTextSize];
    const std::size_t n = WriteNumberText(v, buf);
    return std::string(buf, n);
}

}  // namespace varnel
