#pragma once
// An analysis results provider that holds its values in memory: per node or element and
// combination, with scripted failures. For tests and for hosts that load results themselves.
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "run/AnalysisResultsProvider.h"

namespace varnel {

class InMemoryProvider : public AnalysisResultsProvider {
public:
    using Key = std::pair<int32_t, int16_t>;  // (node or element, combination)

    uint8_t Available = 1;
    bool FailQuery = false;
    std::map<Key, std::array<float, 6>> NodeDisplacements;
    std::map<Key, std::array<float, 6>> PlateForces;
    std::map<Key, std::array<float, 12>> StiffenerForces;
    // Calls that answer with the failure flag.
    std::set<Key> FailNode, FailPlate, FailStiffener;

    // Call counts, for tests that check how often the design asks.
    int QueryCalls = 0, NodeCalls = 0, PlateCalls = 0, StiffenerCalls = 0;

    uint8_t QueryAnalysisDone(uint8_t& available) override;
    uint8_t GetNodeDisplacements(int32_t node, int16_t combination, float& Dx, float& Dy, float& Dz, float& Rx,
                                 float& Ry, float& Rz) override;
    uint8_t GetPlateForces(int32_t element, int16_t combination, float& Nx, float& Ny, float& Nxy, float& Mx,
                           float& My, float& Mxy) override;
    uint8_t GetStiffenerForces(int32_t element, int16_t combination, float (&forces)[12]) override;
};

}  // namespace varnel
