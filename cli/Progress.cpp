#include "cli/Progress.h"

#include <cstdlib>

#include "cli/Model.h"

namespace varnel::cli {

ProgressOptions ProgressOptionsFrom(const std::string& command, const std::optional<std::string>& mode,
                                    const std::optional<std::string>& press, bool wait) {
    ProgressOptions o;
    o.wait = wait;
    if (mode) {
        if (*mode == "auto") {
            o.mode = ProgressOptions::Mode::Auto;
        } else if (*mode == "tty") {
            o.mode = ProgressOptions::Mode::Tty;
        } else if (*mode == "none") {
            o.mode = ProgressOptions::Mode::None;
        } else {
            throw InputError(command + ": --progress expects auto, tty or none, got '" + *mode + "'");
        }
    }
    if (press) {
        std::size_t start = 0;
        while (start <= press->size()) {
            const std::size_t comma = std::min(press->find(',', start), press->size());
            const std::string item = press->substr(start, comma - start);
            const std::size_t at = item.find('@');
            const std::string bad = command + ": --press expects ACTION@PUMP[,ACTION@PUMP...] with ACTION one of "
                                              "suspend, continue, close, cancel and PUMP a positive integer, got '" +
                                    item + "'";
            if (at == std::string::npos) { throw InputError(bad); }
            const std::string name = item.substr(0, at), pumpText = item.substr(at + 1);
            Press p{Press::Action::Suspend, 0};
            if (name == "suspend") {
                p.action = Press::Action::Suspend;
            } else if (name == "continue") {
                p.action = Press::Action::Continue;
            } else if (name == "close") {
                p.action = Press::Action::Close;
            } else if (name == "cancel") {
                p.action = Press::Action::Cancel;
            } else {
                throw InputError(bad);
            }
            char* end = nullptr;
            const long pump = std::strtol(pumpText.c_str(), &end, 10);
            if (pumpText.empty() || *end != '\0' || pump < 1 || pump > 1000000000L) { throw InputError(bad); }
            p.pump = static_cast<int>(pump);
            o.presses.push_back(p);
            start = comma + 1;
        }
    }
    return o;
}

uint8_t RunWithProgress(clsDesignACI02& design, const ProgressOptions&) { return design.RunDesign(); }

}  // namespace varnel::cli
