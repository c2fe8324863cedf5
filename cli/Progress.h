#pragma once
// How the run's progress window appears: drawn on the terminal, or headless with scripted presses.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "service/clsDesignACI02.h"

namespace varnel::cli {

struct Press {
    enum class Action { Suspend, Continue, Close, Cancel };
    Action action;
    int pump;  // the message pump (1-based) at which the button is pressed
};

struct ProgressOptions {
    enum class Mode { Auto, Tty, None } mode = Mode::Auto;
    std::vector<Press> presses;
    bool wait = false;
};

// Throws InputError, naming the command and the option, on text it cannot take.
[[nodiscard]] ProgressOptions ProgressOptionsFrom(const std::string& command, const std::optional<std::string>& mode,
                                                  const std::optional<std::string>& press, bool wait);

// RunDesign inside the chosen window; returns its result flag.
uint8_t RunWithProgress(clsDesignACI02& design, const ProgressOptions& options);

}  // namespace varnel::cli
