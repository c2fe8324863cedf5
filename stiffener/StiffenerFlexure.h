#pragma once
// Longitudinal reinforcement of a stiffener: section geometry, strain-compatibility force
// integration, flexural resistance, axial limits and the flexure design. Inches, pounds, psi;
// tension positive. Each step reads and writes the element's StiffenerSectionContext.
#include "run/RunServices.h"
#include "stiffener/StiffenerSectionContext.h"

namespace varnel {

// Outline, flanges, bars, areas and the eight orientations; sizes every per-element table.
void BuildSectionGeometry(StiffenerSectionContext& s);

// Axial force of the rotated section for neutral-axis depth c; returns the net tensile strain.
double SectionAxialForce(const StiffenerSectionContext& s, double c, double& P);
// Axial force and the two moments (about the A and B axes) for depth c.
void SectionForces(const StiffenerSectionContext& s, double c, double& P, double& M1, double& M2);
// ACI 318-02 9.3.2 with the compression-controlled limit at EpsY.
double StrengthReductionFactor(const StiffenerSectionContext& s, double epsT);

// Design strength at the eight orientations for axial force Pu: fills CapacityMy, CapacityMz.
void GetCapacityContour(StiffenerSectionContext& s, DesignRun& run, double Pu);
// Demand/strength ratio along the demand direction, between two contour orientations.
double GetResistingMoment(StiffenerSectionContext& s, DesignRun& run, double Pu, double MuY, double MuZ,
                          double alphaHi, double alphaLo, double thetaHi, double thetaLo);

// AsMin, AsMax, raised minimum for the pure axial forces, or status 3.
void CheckAxialLimits(StiffenerSectionContext& s, const DesignModel& model);
// Bisection on the steel ratio: AsRequired, RatioRequired, the governing fields, status 0 or 3.
void DesignFlexureSteel(StiffenerSectionContext& s, DesignRun& run);
void CheckFlexure(StiffenerSectionContext& s, DesignRun& run);

}  // namespace varnel
