#pragma once
// Analysis results read from the model's (or the call mode's) analysis file, served to the engine
// under the provider's class id. A request outside the file's tables is answered with the failure
// flag after saying which values are missing, since the engine then stops without a message.
#include <memory>
#include <utility>

#include "io/ModelFile.h"
#include "model/AnalysisResultsProvider.h"

namespace varnel::cli {

class FileProvider : public AnalysisResultsProvider {
public:
    explicit FileProvider(AnalysisInput data)
        : owned_(std::make_shared<const AnalysisInput>(std::move(data))), data_(*owned_) {}
    // Over tables the caller keeps for as long as the provider is asked: a large model's forces are
    // most of its memory, and a copy of them would hold them twice.
    explicit FileProvider(const AnalysisInput* over) : data_(*over) {}

    uint8_t QueryAnalysisDone(uint8_t& available) override;
    uint8_t GetNodeDisplacements(int32_t node, int16_t combination, float& Dx, float& Dy, float& Dz, float& Rx,
                                 float& Ry, float& Rz) override;
    uint8_t GetPlateForces(int32_t element, int16_t combination, float& Nx, float& Ny, float& Nxy, float& Mx, float& My,
                           float& Mxy) override;
    uint8_t GetStiffenerForces(int32_t element, int16_t combination, float (&forces)[12]) override;

private:
    const float* Row(const std::vector<float>& table, int32_t count, int32_t index, int16_t combination,
                     std::size_t width, const char* what) const;
    std::shared_ptr<const AnalysisInput> owned_;
    const AnalysisInput& data_;
};

// Registers a provider over `data` in this thread's platform under the provider class id.
void RegisterFileProvider(AnalysisInput data);

// A provider over `over` registered for the life of this object (which `over` must outlive), and
// no provider registered after it.
class FileProviderRegistration {
public:
    explicit FileProviderRegistration(const AnalysisInput& over);
    ~FileProviderRegistration();
    FileProviderRegistration(const FileProviderRegistration&) = delete;
    FileProviderRegistration& operator=(const FileProviderRegistration&) = delete;
};

}  // namespace varnel::cli
