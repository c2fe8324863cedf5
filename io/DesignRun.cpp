#include "io/DesignRun.h"

#include <memory>

#include "io/Results.h"
#include "platform/HeadlessToolkit.h"
#include "platform/Platform.h"

namespace varnel::cli {

const char* ButtonOf(Press::Action a) { return a == Press::Action::Cancel ? "Command2" : "Command1"; }

const char* RunEndWords(RunEnd end) {
    switch (end) {
    case RunEnd::Done: return "design done";
    case RunEnd::Cancelled: return "design cancelled";
    case RunEnd::Failed: break;
    }
    return "design failed (see the messages above)";
}

std::size_t HostMessageCount() {
    auto* sink = dynamic_cast<HostSink*>(ThisThreadPlatform().Messages.get());
    return sink != nullptr ? sink->Messages.size() : 0;
}

RunEnd RunEndOf(clsDesignACI02& design, std::size_t messagesBefore) {
    uint8_t done = 0;
    (void)design.DesignDone(done);
    const bool messages = HostMessageCount() > messagesBefore;
    return done == 1 ? RunEnd::Done : messages ? RunEnd::Failed : RunEnd::Cancelled;
}

uint8_t RunHeadless(clsDesignACI02& design, const std::vector<Press>& presses, RunEnd* end) {
    Platform& platform = ThisThreadPlatform();
    const std::size_t messagesBefore = HostMessageCount();
    auto toolkit = std::make_shared<HeadlessToolkit>([] {
        HeadlessOptions h;
        h.MaxRecords = 1;
        h.KeepLog = false;  // read by no one
        return h;
    }());
    std::vector<UserAction> script;
    for (const auto& p : presses) { script.push_back(UserAction::PressAt(p.pump, ButtonOf(p.action))); }
    toolkit->Script(std::move(script));
    platform.Windows = toolkit;
    const uint8_t result = design.RunDesign();
    platform.Windows = nullptr;
    if (end != nullptr) { *end = RunEndOf(design, messagesBefore); }
    return result;
}

}  // namespace varnel::cli
