// Design results file (not yet written).
#include "platform/Platform.h"
#include "service/MethodFrame.h"
#include "service/clsDesignACI02.h"
#include "service/modGlobal.h"

namespace varnel {

uint8_t clsDesignACI02::ReadResults(std::string&, int32_t) {
    MethodFrame frame(*platform_.Messages, "clsWallAnalysis::ReadResultFile: Unexpected error");
    return frame.Run([&] { return false; });
}

uint8_t clsDesignACI02::SaveResults(std::string&, int32_t&) {
    MethodFrame frame(*platform_.Messages, "clsWallAnalysis::SaveResultFile: Unexpected error");
    return frame.Run([&] { return false; });
}

}  // namespace varnel
