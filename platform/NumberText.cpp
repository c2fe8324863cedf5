#include "platform/NumberText.h"

#include <charconv>

namespace varnel {

std::size_t WriteNumberText(double v, char* buf) {
    // -0 prints as "0", as the host runtime shows it.
    if (v == 0) { v = 0; }
    // to_chars is printf's %.15g without the locale and without printf's cost (the trace of the
    // orientation search writes three numbers per step); then the capitals of %G.
    const auto r = std::to_chars(buf, buf + kNumberTextSize, v, std::chars_format::general, 15);
    const std::size_t n = static_cast<std::size_t>(r.ptr - buf);
    for (std::size_t i = 0; i < n; ++i) {
        if (buf[i] >= 'a' && buf[i] <= 'z') { buf[i] = static_cast<char>(buf[i] - 'a' + 'A'); }
    }
    return n;
}

std::string NumberText(double v) {
    char buf[kNumberTextSize];
    const std::size_t n = WriteNumberText(v, buf);
    return std::string(buf, n);
}

}  // namespace varnel
