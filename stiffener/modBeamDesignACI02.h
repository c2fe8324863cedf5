#pragma once
// The stiffener phase of a design run.
namespace varnel {

struct DesignRun;

// Designs every stiffener element (flexure, shear y and z, torsion) and writes its envelope.
void StiffenerDesign(DesignRun& run);

}  // namespace varnel
