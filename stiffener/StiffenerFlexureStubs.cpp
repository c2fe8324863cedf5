// Placeholders until the flexure steps are built; they leave the context as they find it.
#include "stiffener/StiffenerFlexure.h"

namespace varnel {

void BuildSectionGeometry(StiffenerSectionContext&) {}
double SectionAxialForce(const StiffenerSectionContext&, double, double& P) {
    P = 0;
    return 0;
}
void SectionForces(const StiffenerSectionContext&, double, double& P, double& M1, double& M2) { P = M1 = M2 = 0; }
double StrengthReductionFactor(const StiffenerSectionContext&, double) { return 0; }
void GetCapacityContour(StiffenerSectionContext&, DesignRun&, double) {}
double GetResistingMoment(StiffenerSectionContext&, DesignRun&, double, double, double, double, double, double,
                          double) {
    return 0;
}
void CheckAxialLimits(StiffenerSectionContext&, const DesignModel&) {}
void DesignFlexureSteel(StiffenerSectionContext&, DesignRun&) {}
void CheckFlexure(StiffenerSectionContext&, DesignRun&) {}

}  // namespace varnel
