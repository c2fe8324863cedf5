#pragma once
// The plate phase of a design run.
namespace varnel {

struct DesignRun;

// Designs every plate element in both directions and writes the plate result envelope.
void PlateDesign(DesignRun& run);

}  // namespace varnel
