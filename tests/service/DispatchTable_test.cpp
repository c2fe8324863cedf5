#include <gtest/gtest.h>

#include "service/clsDesignACI02.h"

namespace varnel {
namespace {

TEST(ClassFactory, CreatesByProgIdOrClassIdOnly) {
    EXPECT_NE(CreateObject("VarnelDesignACI02.clsDesignACI02"), nullptr);
    EXPECT_NE(CreateObject("varneldesignaci02.CLSDESIGNACI02"), nullptr);
    EXPECT_NE(CreateObject("{35A2DB75-5A50-41FD-8476-6D7F65584795}"), nullptr);
    EXPECT_NE(CreateObject("35a2db75-5a50-41fd-8476-6d7f65584795"), nullptr);
    EXPECT_EQ(CreateObject("VarnelDesignACI02.clsDesign"), nullptr);
    EXPECT_EQ(CreateObject("{D9F3B37A-D29A-40AA-9F54-87A4EACD2C03}"), nullptr);
    EXPECT_EQ(CreateObject(""), nullptr);
}

TEST(DispatchTable, NumbersMethodsUpwardInMethodOrder) {
    const char* order[] = {"RunDesign",
                           "ResetDesign",
                           "DesignDone",
                           "SetUnits",
                           "SetNumberOfNodes",
                           "SetNumberOfPlateElements",
                           "SetPlateElementProperties",
                           "SetNumberOfStiffenerElements",
                           "SetStiffenerElementProperties",
                           "SetNumberOfLoadCombinations",
                           "SetComboType",
                           "Get_Envelope_Displacement",
                           "Get_Envelope_PlateFlexureRFT",
                           "Get_Envelope_StiffernerFlexureRFT",
                           "Get_Envelope_StiffernerShearRFT",
                           "Get_Envelope_StiffernerTorsionRFT",
                           "Get_Envelope_StiffernerRFTSummary",
                           "ReadResults",
                           "SaveResults"};
    int32_t id = 0x60030000;
    for (const char* name : order) {
        EXPECT_EQ(DispIdOfName(name), id) << name;
        ++id;
    }
    EXPECT_EQ(DispIdOfName("get_envelope_displacement"), 0x6003000B);
    EXPECT_FALSE(DispIdOfName("Get_Envelope_StiffenerFlexureRFT").has_value()) << "the spelling is part of the interface";
}

TEST(DesignStatus, NamesMatchValues) {
    EXPECT_EQ(kDesignStatusNames[0], "DESIGN_PASS");
    EXPECT_EQ(kDesignStatusNames[3], "Fail_RequiredRFTExceedMaximum");
    EXPECT_EQ(kDesignStatusNames[8], "Fail_ShearStreessExceedMaximum_z");
}

}  // namespace
}  // namespace varnel
