// Run control: RunDesign, ResetDesign, DesignDone.
#include "platform/Platform.h"
#include "service/MethodFrame.h"
#include "service/clsDesignACI02.h"
#include "service/modGlobal.h"

namespace varnel {

uint8_t clsDesignACI02::RunDesign() {
    MethodFrame frame(*platform_.Messages, "clsWallDesign::RunDesign: Unexpected error");
    return frame.Run([&] { return false; });
}

uint8_t clsDesignACI02::ResetDesign() {
    MethodFrame frame(*platform_.Messages, "clsWallDesign::ResetDesign: Unexpected error");
    return frame.Run([&] {
        model_.ResetDesignModel();
        return true;
    });
}

uint8_t clsDesignACI02::DesignDone(uint8_t& bt_DesignDoneFlag) {
    MethodFrame frame(*platform_.Messages, "clsWallDesign::DesignDone: Unexpected error");
    return frame.Run([&] {
        bt_DesignDoneFlag = model_.DesignDoneFlag;
        return true;
    });
}

}  // namespace varnel
