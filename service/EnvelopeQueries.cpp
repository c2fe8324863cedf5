// Envelope queries (not yet answered).
#include "platform/Platform.h"
#include "service/MethodFrame.h"
#include "service/clsDesignACI02.h"
#include "service/modGlobal.h"

namespace varnel {

uint8_t clsDesignACI02::Get_Envelope_Displacement(int32_t, float&, int16_t&, float&, int16_t&, float&, int16_t&,
                                                  float&, int16_t&, float&, int16_t&, float&, int16_t&) {
    MethodFrame frame(*platform_.Messages, "clsWallDesign::Get_Envelope_Displacement: Unexpected error");
    return frame.Run([&] { return false; });
}

uint8_t clsDesignACI02::Get_Envelope_PlateFlexureRFT(int32_t, uint8_t&, float&, float&, int16_t&, float&, float&,
                                                     uint8_t&, float&, float&, int16_t&, float&, float&, uint8_t&) {
    MethodFrame frame(*platform_.Messages, "clsWallDesign::Get_Envelope_PlateFlexureRFT: Unexpected error");
    return frame.Run([&] { return false; });
}

uint8_t clsDesignACI02::Get_Envelope_StiffernerFlexureRFT(int32_t, float&, float&, int16_t&, float&, float&, float&,
                                                          uint8_t&) {
    MethodFrame frame(*platform_.Messages, "clsWallDesign::Get_Envelope_StiffernerFlexureRFT: Unexpected error");
    return frame.Run([&] { return false; });
}

uint8_t clsDesignACI02::Get_Envelope_StiffernerShearRFT(int32_t, float&, int16_t&, float&, float&, float&, float&,
                                                        float&, int16_t&, float&, float&, float&, float&, uint8_t&) {
    MethodFrame frame(*platform_.Messages, "clsWallDesign::Get_Envelope_StiffernerShearRFT: Unexpected error");
    return frame.Run([&] { return false; });
}

uint8_t clsDesignACI02::Get_Envelope_StiffernerTorsionRFT(int32_t, float&, float&, int16_t&, float&, float&, float&,
                                                          float&, uint8_t&, uint8_t&) {
    MethodFrame frame(*platform_.Messages, "clsWallDesign::Get_Envelope_StiffernerTorsionRFT: Unexpected error");
    return frame.Run([&] { return false; });
}

uint8_t clsDesignACI02::Get_Envelope_StiffernerRFTSummary(int32_t, float&, float&, float&, float&, float&, float&,
                                                          uint8_t&, uint8_t&) {
    MethodFrame frame(*platform_.Messages, "clsWallDesign::Get_Envelope_StiffernerRFTSummary: Unexpected error");
    return frame.Run([&] { return false; });
}

}  // namespace varnel
