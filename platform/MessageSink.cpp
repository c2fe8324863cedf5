#include "platform/MessageSink.h"

#include <cstdio>

namespace varnel {

void WriteMessageToStderr(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') { continue; }
        out.push_back(text[i]);
    }
    out.push_back('\n');
    std::fputs(out.c_str(), stderr);
    std::fflush(stderr);
}

void StderrSink::Show(const std::string& text) { WriteMessageToStderr(text); }

}  // namespace varnel
