#pragma once
// Torsion reinforcement of a stiffener (ACI 318-02 11.6): closed-stirrup leg area per unit length,
// its spacing and the longitudinal torsion steel, for the ultimate combination needing the most
// At/s. Inches, pounds, psi; tension positive; forces at end 1 of the element.
#include "stiffener/StiffenerSectionContext.h"

namespace varnel {

class DesignModel;

// AtOverS, Al, GovSpacing and the governing combination; sets no status.
void DesignTorsion(StiffenerSectionContext& s, const DesignModel& model);

}  // namespace varnel
