#include "io/FileProvider.h"

#include <string>

#include "platform/Platform.h"

namespace varnel::cli {

uint8_t FileProvider::QueryAnalysisDone(uint8_t& available) {
    available = data_.Available;
    return 0;
}

const float* FileProvider::Row(const std::vector<float>& table, int32_t count, int32_t index, int16_t combination,
                               std::size_t width, const char* what) const {
    if (index < 1 || index > count || combination < 1 || combination > data_.Combos) {
        const std::string kind = std::string(what).substr(std::string(what).rfind(' ') + 1);
        ThisThreadPlatform().Messages->Show("Analysis results: no " + std::string(what) + " " + std::to_string(index) +
                                            ", combination " + std::to_string(combination) + " (the analysis holds " +
                                            std::to_string(count) + " " + kind + "s and " +
                                            std::to_string(data_.Combos) + " combinations)");
        return nullptr;
    }
    const std::size_t at = (static_cast<std::size_t>(index - 1) * static_cast<std::size_t>(data_.Combos) +
                            static_cast<std::size_t>(combination - 1)) *
                           width;
    return table.data() + at;
}

uint8_t FileProvider::GetNodeDisplacements(int32_t node, int16_t combination, float& Dx, float& Dy, float& Dz,
                                           float& Rx, float& Ry, float& Rz) {
    const float* v = Row(data_.NodeDisplacements, data_.Nodes, node, combination, 6, "displacements of node");
    if (v == nullptr) { return 1; }
    Dx = v[0], Dy = v[1], Dz = v[2], Rx = v[3], Ry = v[4], Rz = v[5];
    return 0;
}

uint8_t FileProvider::GetPlateForces(int32_t element, int16_t combination, float& Nx, float& Ny, float& Nxy, float& Mx,
                                     float& My, float& Mxy) {
    const float* v = Row(data_.PlateForces, data_.Plates, element, combination, 6, "forces of plate element");
    if (v == nullptr) { return 1; }
    Nx = v[0], Ny = v[1], Nxy = v[2], Mx = v[3], My = v[4], Mxy = v[5];
    return 0;
}

uint8_t FileProvider::GetStiffenerForces(int32_t element, int16_t combination, float (&forces)[12]) {
    const float* v =
        Row(data_.StiffenerForces, data_.Stiffeners, element, combination, 12, "forces of stiffener element");
    if (v == nullptr) { return 1; }
    for (int k = 0; k < 12; ++k) { forces[k] = v[k]; }
    return 0;
}

void RegisterFileProvider(AnalysisInput data) {
    auto provider = std::make_shared<FileProvider>(std::move(data));
    ThisThreadPlatform().Providers.Register(kAnalysisResultsProviderClsid,
                                            [provider] { return std::shared_ptr<AnalysisResultsProvider>(provider); });
}

FileProviderRegistration::FileProviderRegistration(const AnalysisInput& over) {
    auto provider = std::make_shared<FileProvider>(&over);
    ThisThreadPlatform().Providers.Register(kAnalysisResultsProviderClsid,
                                            [provider] { return std::shared_ptr<AnalysisResultsProvider>(provider); });
}

FileProviderRegistration::~FileProviderRegistration() {
    ThisThreadPlatform().Providers.Unregister(kAnalysisResultsProviderClsid);
}

}  // namespace varnel::cli
