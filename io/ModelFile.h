#pragma once
// The model file of the command-line host: a JSON object whose keys are the interface parameters
// without their type prefix. Everything is checked against the interface types before the engine
// sees it; values the engine validates itself (units, curtains, covers, combination types) pass
// through unchanged so that the engine gives its own messages.
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varnel::cli {

// Refused input: one line naming the file, the JSON path and what was expected.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Memory ran out while an input was read: "out of memory reading PATH (N MiB)". Not the input's
// fault, so no InputError (the command line says it with exit status 1).
class OutOfMemoryReading : public std::runtime_error {
public:
    OutOfMemoryReading(const std::string& name, std::size_t bytes);
};

struct PlateInput {
    float Thickness = 0, fc = 0, fy = 0, Es = 0;
    float MinRatioOfRFT = 0, MaxRatioOfRFT = 0, MinRatioOfRFT_v = 0, MaxRatioOfRFT_v = 0;
    uint8_t NumCurtains = 0;
    float CoverToRFT_X = 0, CoverToRFT_Y = 0;
};

struct StiffenerInput {
    uint8_t SectionType = 0, SectionProjection = 0;
    float SectionWidth = 0, sectionHeight = 0;
    float LeftFlangeWidth = 0, LeftFlangeThickness = 0, RightFlangeWidth = 0, RightFlangeThickness = 0;
    float fc = 0, density = 0, fy = 0, Es = 0, MinRatioOfRFT = 0, MaxRatioOfRFT = 0;
    uint8_t RFTType = 0;
    float Cover_Z = 0, Cover_Y = 0, Cover_Z_st = 0, Cover_Y_st = 0;
    uint8_t DesignAsColumn = 0;
};

// Analysis results, flat: value (index - 1, combination - 1, component) at
// ((index - 1) * Combos + combination - 1) * width + component.
struct AnalysisInput {
    uint8_t Available = 0;
    int32_t Combos = 0;
    int32_t Nodes = 0, Plates = 0, Stiffeners = 0;
    std::vector<float> NodeDisplacements;  // width 6
    std::vector<float> PlateForces;        // width 6
    std::vector<float> StiffenerForces;    // width 12
    // Optional, for the wall cuts: per plate and combination the slopes of Ny along x and of Nx
    // along y within the element (first moments over the element, force per length per length).
    std::vector<float> PlateForceSlopes;  // width 2
    int32_t PlateSlopeRows = 0;
};

// Where the elements are, for drawings; the engine never sees it. Node numbers are 1-based.
struct GeometryInput {
    std::vector<std::array<float, 3>> NodeCoordinates;   // [node - 1] = x, y, z
    std::vector<std::vector<int32_t>> PlateNodes;        // [plate - 1] = 3 or 4 node numbers
    std::vector<std::array<int32_t, 2>> StiffenerNodes;  // [stiffener - 1] = 2 node numbers
};

// The model's optional `Detailing` object: what the bar detailing (detailing/) may choose; the
// engine never sees it. Empty names and a zero step leave the choice to the detailing.
struct DetailingPreferences {
    std::string BarSet;  // "A615" or "A615M"; empty: by the unit system
    std::string PlateSmallestBar, PlateLargestBar, StiffenerSmallestBar, StiffenerLargestBar, TieBar;
    float SpacingStep = 0;  // in the model's length unit
};

// Who and what a design is for, as the report's title block shows it; every field may be empty.
struct ProjectInput {
    std::string Name, Number, Structure, Client, Engineer, Checker, Revision, Date;
    [[nodiscard]] bool Empty() const {
        return Name.empty() && Number.empty() && Structure.empty() && Client.empty() && Engineer.empty() &&
               Checker.empty() && Revision.empty() && Date.empty();
    }
};

// Piers and spandrels of the walls, for the wall checks over the element design (walls/); the
// engine never sees them. Element numbers are 1-based.
struct WallMemberInput {
    std::string Name;
    std::vector<int32_t> Plates;      // the plate elements (a pier has at least one)
    std::vector<int32_t> Stiffeners;  // the stiffeners acting with it (boundary columns, a coupling beam)
    // The direction of the stiffeners' local y axis, which the geometry does not give (taken
    // perpendicular to each stiffener); required with stiffeners.
    std::optional<std::array<float, 3>> StiffenerY;
    // For the special structural wall checks (WallsInput::Seismic), both optional and positive, in
    // the geometry's length unit (in, mm): the design displacement at the top of the wall, and the
    // height of the whole wall from its base (the pier's own height where not given).
    std::optional<float> DesignDisplacement, WallHeight;
};
struct WallsInput {
    std::vector<WallMemberInput> Piers, Spandrels;
    bool Seismic = false;  // check the piers and spandrels as special structural walls too
};

struct ModelInput {
    std::string Description;
    uint8_t Units = 0;
    int32_t NumNodes = 0;
    std::vector<uint8_t> ComboType;
    std::vector<PlateInput> PlateElements;
    std::vector<StiffenerInput> StiffenerElements;
    AnalysisInput Analysis;
    // Optional names, for people: each is empty when the model gives none, else one per element
    // (an element without a `Name` gets "") or one per combination.
    std::vector<std::string> PlateNames, StiffenerNames, ComboNames;
    // Optional, for the report's design basis: one text per combination stating its load factors
    // ("1.2 D + 1.6 L"); empty when the model gives none. The analysis forces are already combined.
    std::vector<std::string> ComboFactors;
    std::optional<GeometryInput> Geometry;
    // Optional `Zone` names of the elements, as the names above: empty when the model gives none.
    std::vector<std::string> PlateZones, StiffenerZones;
    std::optional<DetailingPreferences> Detailing;
    ProjectInput Project;             // the optional `Project` object; the engine never sees it
    std::optional<WallsInput> Walls;  // requires Geometry
};

// The model file's top-level keys, in the order the careful pass names its faults, and their
// numbers: the model reader and the Python module's dict reader share them.
namespace model_keys {
inline constexpr std::string_view kModelKeys[] = {"Description", "Units",         "NumNodes",          "ComboType",
                                                  "ComboNames",  "PlateElements", "StiffenerElements", "Geometry",
                                                  "Analysis",    "Detailing",     "Project",           "ComboFactors",
                                                  "Walls"};
enum ModelKey {
    kDescription,
    kUnits,
    kNumNodes,
    kComboType,
    kComboNames,
    kPlates,
    kStiffeners,
    kGeometry,
    kAnalysis,
    kDetailing,
    kProject,
    kComboFactors,
    kWalls
};
}  // namespace model_keys

constexpr uint64_t kMiB = uint64_t{1} << 20;
// Model and analysis files above this size are refused before they are read; reading one takes
// about twice its size in memory. The parser takes at most 4 GiB.
constexpr uint64_t kDefaultMaxInputMiB = 1024, kLargestMaxInputMiB = 4095;

struct InputLimits {
    uint64_t maxInputBytes = kDefaultMaxInputMiB * kMiB;
    // Threads that read the analysis tables (0: one per core, at most 8): `run --jobs` passes its own.
    int32_t readThreads = 0;
};

// Names (of elements and combinations) reach terminals, CSV files and reports: they may hold no
// control character and at most this many characters.
constexpr std::size_t kLongestName = 200;
// Empty when `name` may be a name; else what is wrong with it ("holds a control character (\x1b)").
[[nodiscard]] std::string NameFault(std::string_view name);

// Throws InputError.
[[nodiscard]] ModelInput LoadModel(const std::string& path, const InputLimits& limits = {});
// A model held in memory (the Python module's dicts): the same checks, but a refusal names only the
// JSON path; a relative analysis path is taken from `baseDir`.
[[nodiscard]] ModelInput ParseModel(const std::string& text, const std::string& baseDir,
                                    const InputLimits& limits = {});
// An analysis file on its own (the call mode): shapes are checked for consistency only.
[[nodiscard]] AnalysisInput LoadAnalysis(const std::string& path, const InputLimits& limits = {});

// Another input file of the host (a results JSON, a CalculiX deck or design file) read whole, with
// the model file's checks: what is not a regular file, or is larger than the limit, is refused
// without being read ("cannot read WHAT 'PATH': ...").
[[nodiscard]] std::string ReadInputFile(const std::string& path, const char* what, const InputLimits& limits = {});

// Another JSON input of the host read as the model file is: a key given twice in one object is
// refused ("FILE: $.path: key "K" given twice"), as is malformed text. Throws InputError.
void CheckJsonKeys(const std::string& file, std::string_view text);

namespace detail {
// The reader's second, careful pass on its own (it names the first fault in a fixed order); for tests.
[[nodiscard]] ModelInput ParseModelCarefully(const std::string& text, const std::string& baseDir);
// The pass that read the last text read on this thread: the quick pass on the text with its large
// tables cut out, the quick pass on the whole text, or the careful pass; for the tests that a text
// is read the way it is meant to be.
enum class ReadingPass { Compact, Quick, Careful };
[[nodiscard]] ReadingPass LastReadingPass();
}  // namespace detail

// For a host that holds a model as values rather than text (the Python module's dicts) and reads
// it without writing it out: the keys of an element object in the reader's order, each a number
// within the single-precision range (Real) or an integer 0..255 (Byte), and whether the reader
// takes an element with these values (each number within its range). Such a host reads the model
// as text whenever it meets anything the reader would not take as it is, so that every refusal is
// the reader's.
template <class Record>
struct ElementKey {
    std::string_view Key;
    float Record::*Real = nullptr;
    uint8_t Record::*Byte = nullptr;
};
[[nodiscard]] const std::vector<ElementKey<PlateInput>>& PlateElementKeys();
[[nodiscard]] const std::vector<ElementKey<StiffenerInput>>& StiffenerElementKeys();
[[nodiscard]] bool ReaderTakes(const PlateInput& plate);
[[nodiscard]] bool ReaderTakes(const StiffenerInput& stiffener);
// The engine keeps its counts in 16 bits: at most this many nodes, elements of a kind, combinations.
constexpr int64_t kEngineCountLimit = 32767;

// Used by the generator so that it writes exactly what LoadModel reads.
[[nodiscard]] std::string ModelJson(const ModelInput& model);

}  // namespace varnel::cli
