// varnel_design._core: the engine's public class and the command-line host's model reader, results
// and file provider, for the Python package around it. A model dict is read straight into the
// reader's structures where the reader would take it as it is (python/ModelDict.h); anything else
// reaches the engine as JSON through the same reader as a model file, so both are refused for the
// same reasons with the same words.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "detailing/Detailing.h"
#include "io/DemandCapacity.h"
#include "walls/Walls.h"
#include "io/FileProvider.h"
#include "io/Results.h"
#include "io/ModelFile.h"
#include "io/DesignRun.h"
#include "model/AnalysisResultsProvider.h"
#include "python/ModelDict.h"
#include "platform/MessageSink.h"
#include "platform/Platform.h"
#include "service/ResultWords.h"
#include "service/ResultsFile.h"
#include "service/clsDesignACI02.h"
#include "service/varnel_design.h"

namespace py = pybind11;

namespace varnel::python {
namespace {

using cli::OutValue;
using cli::OutValues;
using cli::Results;

// The first Python exception raised inside a callback while the engine ran; the engine saw only a
// failure flag. Raised again once the engine has returned.
class PendingError {
public:
    void Keep(py::error_already_set& e) {
        if (!error_) { error_ = std::make_unique<py::error_already_set>(std::move(e)); }
    }
    // These two with the GIL held.
    void Keep(const py::builtin_exception& e) {
        e.set_error();
        py::error_already_set kept;
        Keep(kept);
    }
    void Keep(PyObject* type, const std::string& text) {
        PyErr_SetString(type, text.c_str());
        py::error_already_set kept;
        Keep(kept);
    }
    void Raise() {
        if (error_) {
            auto e = std::move(error_);
            throw std::move(*e);
        }
    }

private:
    std::unique_ptr<py::error_already_set> error_;
};

// Messages of the engine: handed to a Python callable, or kept.
class PySink : public MessageSink {
public:
    explicit PySink(py::object callback) : callback_(std::move(callback)) {}
    ~PySink() override {
        py::gil_scoped_acquire gil;
        callback_ = py::object();
    }

    void Show(const std::string& text) override {
        py::gil_scoped_acquire gil;
        if (callback_.is_none()) {
            Messages.push_back(text);
            return;
        }
        try {
            callback_(text);
        } catch (py::error_already_set& e) { Errors.Keep(e); }
    }

    std::vector<std::string> Messages;
    PendingError Errors;

private:
    py::object callback_;
};

// An analysis results provider written in Python: QueryAnalysisDone() gives the availability flag,
// GetNodeDisplacements / GetPlateForces (6 numbers) and GetStiffenerForces (12) the rows. An exception
// or None is the failure flag to the engine; the exception is raised again after the run.
class PyProvider : public AnalysisResultsProvider {
public:
    explicit PyProvider(py::object object) : object_(std::move(object)) {}
    ~PyProvider() override {
        py::gil_scoped_acquire gil;
        object_ = py::object();
    }

    uint8_t QueryAnalysisDone(uint8_t& available) override {
        py::gil_scoped_acquire gil;
        try {
            const py::object v = object_.attr("QueryAnalysisDone")();
            if (v.is_none()) { return 1; }
            const auto flag = v.cast<long long>();
            if (flag < 0 || flag > 255) {
                throw py::value_error("QueryAnalysisDone: expected 0..255, got " + std::to_string(flag));
            }
            available = static_cast<uint8_t>(flag);
            return 0;
        } catch (py::error_already_set& e) { Errors.Keep(e); } catch (const py::cast_error&) {
            Errors.Keep(PyExc_TypeError, "QueryAnalysisDone: expected an integer");
        } catch (const py::builtin_exception& e) { Errors.Keep(e); }
        return 1;
    }
    uint8_t GetNodeDisplacements(int32_t node, int16_t combination, float& Dx, float& Dy, float& Dz, float& Rx,
                                 float& Ry, float& Rz) override {
        float v[6];
        if (!Row("GetNodeDisplacements", node, combination, v)) { return 1; }
        Dx = v[0], Dy = v[1], Dz = v[2], Rx = v[3], Ry = v[4], Rz = v[5];
        return 0;
    }
    uint8_t GetPlateForces(int32_t element, int16_t combination, float& Nx, float& Ny, float& Nxy, float& Mx, float& My,
                           float& Mxy) override {
        float v[6];
        if (!Row("GetPlateForces", element, combination, v)) { return 1; }
        Nx = v[0], Ny = v[1], Nxy = v[2], Mx = v[3], My = v[4], Mxy = v[5];
        return 0;
    }
    uint8_t GetStiffenerForces(int32_t element, int16_t combination, float (&forces)[12]) override {
        return Row("GetStiffenerForces", element, combination, forces) ? 0 : 1;
    }

    PendingError Errors;

private:
    template <std::size_t N>
    bool Row(const char* method, int32_t index, int16_t combination, float (&out)[N]) {
        py::gil_scoped_acquire gil;
        try {
            const py::object v = object_.attr(method)(index, combination);
            if (v.is_none()) { return false; }
            const auto values = v.cast<std::vector<double>>();
            if (values.size() != N) {
                throw py::value_error(std::string(method) + ": expected " + std::to_string(N) + " numbers, got " +
                                      std::to_string(values.size()));
            }
            for (std::size_t k = 0; k < N; ++k) {
                // Non-finite values go through to the engine's own checks; finite ones must fit a single.
                if (std::isfinite(values[k]) && std::fabs(values[k]) > static_cast<double>(FLT_MAX)) {
                    throw py::value_error(std::string(method) + ": value " + std::to_string(k) +
                                          " is outside the single-precision range");
                }
                out[k] = static_cast<float>(values[k]);
            }
            return true;
        } catch (py::error_already_set& e) { Errors.Keep(e); } catch (const py::cast_error&) {
            Errors.Keep(PyExc_TypeError,
                        std::string(method) + ": expected a sequence of " + std::to_string(N) + " numbers");
        } catch (const py::builtin_exception& e) { Errors.Keep(e); }
        return false;
    }

    py::object object_;
};

// This thread's message box for the life of one call, then the one before it again.
class SinkOnThisThread {
public:
    explicit SinkOnThisThread(std::shared_ptr<MessageSink> sink)
        : platform_(ThisThreadPlatform()), previous_(std::move(platform_.Messages)) {
        platform_.Messages = std::move(sink);
    }
    ~SinkOnThisThread() { platform_.Messages = std::move(previous_); }
    SinkOnThisThread(const SinkOnThisThread&) = delete;
    SinkOnThisThread& operator=(const SinkOnThisThread&) = delete;

private:
    Platform& platform_;
    std::shared_ptr<MessageSink> previous_;
};

// The provider registered on this thread under the provider class id. The thread's design model keeps
// the first provider it creates for the thread's whole life, so every run on the thread is served by
// this one object, which passes each request on to the provider of the run at hand.
class ForwardingProvider : public AnalysisResultsProvider {
public:
    uint8_t QueryAnalysisDone(uint8_t& available) override {
        if (target == nullptr) {
            ThisThreadPlatform().Messages->Show("Analysis results: no provider is set for this run");
            return 1;
        }
        return target->QueryAnalysisDone(available);
    }
    uint8_t GetNodeDisplacements(int32_t node, int16_t combination, float& Dx, float& Dy, float& Dz, float& Rx,
                                 float& Ry, float& Rz) override {
        return target == nullptr ? 1 : target->GetNodeDisplacements(node, combination, Dx, Dy, Dz, Rx, Ry, Rz);
    }
    uint8_t GetPlateForces(int32_t element, int16_t combination, float& Nx, float& Ny, float& Nxy, float& Mx, float& My,
                           float& Mxy) override {
        return target == nullptr ? 1 : target->GetPlateForces(element, combination, Nx, Ny, Nxy, Mx, My, Mxy);
    }
    uint8_t GetStiffenerForces(int32_t element, int16_t combination, float (&forces)[12]) override {
        return target == nullptr ? 1 : target->GetStiffenerForces(element, combination, forces);
    }

    AnalysisResultsProvider* target = nullptr;
};

ForwardingProvider& ThisThreadForwarder() {
    thread_local auto forwarder = [] {
        auto f = std::make_shared<ForwardingProvider>();
        ThisThreadPlatform().Providers.Register(kAnalysisResultsProviderClsid, [f] { return f; });
        return f;
    }();
    return *forwarder;
}

// The provider of one run on this thread, then the one before it again.
class ProviderOnThisThread {
public:
    explicit ProviderOnThisThread(std::shared_ptr<AnalysisResultsProvider> provider)
        : forwarder_(ThisThreadForwarder()), provider_(std::move(provider)), previous_(forwarder_.target) {
        forwarder_.target = provider_.get();
    }
    ~ProviderOnThisThread() { forwarder_.target = previous_; }
    ProviderOnThisThread(const ProviderOnThisThread&) = delete;
    ProviderOnThisThread& operator=(const ProviderOnThisThread&) = delete;

private:
    ForwardingProvider& forwarder_;
    std::shared_ptr<AnalysisResultsProvider> provider_;
    AnalysisResultsProvider* previous_;
};

// A temporary file of our own that has no name in any directory: a file in memory, reached by the
// engine through /proc/self/fd, so that a killed process leaves nothing in $TMPDIR. Where that is
// not to be had, a named file that is removed again.
class TempFile {
public:
    TempFile() {
        fd_ = ::memfd_create("varnel-design-block", MFD_CLOEXEC);
        if (fd_ >= 0 && ::access(("/proc/self/fd/" + std::to_string(fd_)).c_str(), R_OK | W_OK) == 0) {
            path_ = "/proc/self/fd/" + std::to_string(fd_);
            return;
        }
        if (fd_ >= 0) { ::close(fd_), fd_ = -1; }
        std::string pattern = (std::filesystem::temp_directory_path() / "varnel-design-XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) { throw std::runtime_error("cannot create a temporary file in " + pattern); }
        ::close(fd);
        path_ = pattern;
        named_ = true;
    }
    ~TempFile() {
        if (named_) { std::remove(path_.c_str()); }
        if (fd_ >= 0) { ::close(fd_); }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    [[nodiscard]] const std::string& Path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
    bool named_ = false;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A design, a read or a save as the Python side sees it; `block` is the engine's result block, kept
// so that a result can be saved later, on any thread or in another process.
struct Outcome {
    uint8_t done = 0;
    bool ok = true;
    int refused = 0;
    Results results;
    std::string block;
    std::string json;  // the results JSON, written while the GIL is released
    std::vector<std::string> messages;
};

// Kept without a word: a block that cannot be kept only means that the result cannot be saved later,
// and the design's messages stay what the host would show.
void CaptureBlock(clsDesignACI02& d, Outcome& out) {
    const SinkOnThisThread quiet(std::make_shared<RecordingSink>());
    try {
        const TempFile tmp;
        std::string path = tmp.Path();
        int32_t offset = 0;
        if (d.SaveResults(path, offset) == 0) { out.block = ReadAll(tmp.Path()); }
    } catch (const std::exception&) { out.block.clear(); }
}

// The design threads of the command-line host: `jobs`, else one per core. A count the engine refuses
// raises its own words.
void SetThreads(clsDesignACI02& d, std::optional<int32_t> jobs) {
    const int32_t n = jobs ? *jobs
                           : static_cast<int32_t>(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1,
                                                                       static_cast<unsigned>(kMaxDesignThreads)));
    auto words = std::make_shared<RecordingSink>();
    uint8_t r = 1;
    {
        const SinkOnThisThread quiet(words);
        r = d.SetDesignThreads(n);
    }
    if (r == 0) { return; }
    std::string text;
    for (const auto& m : words->Messages()) { text += (text.empty() ? "" : "; ") + m; }
    throw cli::InputError(text.empty() ? "the engine refused " + std::to_string(n) + " design threads" : text);
}

// The command-line host's run: inputs, RunDesign in the headless window, DesignDone, every query.
Outcome DesignModel(const cli::ModelInput& model, std::shared_ptr<PyProvider> provider, PySink& sink,
                    std::optional<int32_t> jobs) {
    Outcome out;
    // Piers and spandrels are placed before the design, as the host does, and checked with the forces
    // the design used.
    const walls::Layout wallLayout = walls::BuildLayout(model, "");
    auto d = CreateObject(kProgId);
    const std::shared_ptr<AnalysisResultsProvider> forces =
        provider ? std::shared_ptr<AnalysisResultsProvider>(provider)
                 : std::shared_ptr<AnalysisResultsProvider>(std::make_shared<cli::FileProvider>(&model.Analysis));
    const ProviderOnThisThread registered(forces);
    // The thread's design model still holds the last design made on this thread; the host's process
    // starts from a new one.
    (void)d->ResetDesign();
    // Set on every design: the thread's design model keeps the count of the design before.
    SetThreads(*d, jobs);
    out.refused = cli::SendModel(*d, model);
    if (out.refused == 0) {
        out.ok = cli::RunHeadless(*d, {}) == 0;
    } else {
        out.ok = false;
    }
    out.ok = d->DesignDone(out.done) == 0 && out.ok;
    out.results.DesignDone = out.done;
    cli::DescribeModel(model, out.results);
    const auto plates = static_cast<int32_t>(model.PlateElements.size());
    const auto stiffeners = static_cast<int32_t>(model.StiffenerElements.size());
    if (out.done == 1) {
        out.ok = cli::CollectEnvelopes(*d, model.NumNodes, plates, stiffeners, out.results) && out.ok;
        cli::AddDemandCapacity(model, *forces, out.results,
                               jobs.value_or(static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()))));
        CaptureBlock(*d, out);
    }
    if (model.Walls) {
        const cli::AnalysisInput asked = provider ? walls::ForcesFrom(*provider, model) : cli::AnalysisInput{};
        walls::WallReport wallReport =
            walls::CheckWalls(wallLayout, model, provider ? asked : model.Analysis, out.results);
        out.results.Sections.emplace_back("Walls", std::move(wallReport.Json));
        out.results.CsvFiles.emplace_back(walls::kPiersCsv, std::move(wallReport.PiersCsv));
        out.results.CsvFiles.emplace_back(walls::kSpandrelsCsv, std::move(wallReport.SpandrelsCsv));
    }
    out.results.Messages = sink.Messages;
    out.messages = sink.Messages;
    out.json = cli::ResultsJson(out.results);
    return out;
}

// Columns of one list of records: number, then each field (grouped for stiffeners), as NumPy arrays.
template <class T>
py::array_t<T> Column(const std::vector<cli::Record>& records, std::size_t group, std::size_t field) {
    py::array_t<T> a(static_cast<py::ssize_t>(records.size()));
    auto m = a.template mutable_unchecked<1>();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const OutValue& v = records[i].Groups[group].Fields[field];
        if constexpr (std::is_same_v<T, float>) {
            m(static_cast<py::ssize_t>(i)) = v.Real;
        } else {
            m(static_cast<py::ssize_t>(i)) = static_cast<T>(v.Whole);
        }
    }
    return a;
}

const char* DtypeOf(cli::ParamType kind) {
    switch (kind) {
    case cli::ParamType::Single: return "f4";
    case cli::ParamType::Int16: return "i2";
    case cli::ParamType::Int32: return "i4";
    case cli::ParamType::Byte: return "u1";
    case cli::ParamType::Text: break;
    }
    return "f4";
}

// The out parameters of the six queries (names and types), from the queries themselves.
const Results& Schema() {
    static const Results schema = [] {
        auto sink = std::make_shared<RecordingSink>();
        const SinkOnThisThread quiet(sink);
        auto d = CreateObject(kProgId);
        Results r;
        r.Nodes.push_back({0, {{nullptr, {}}}});
        r.Plates.push_back({0, {{nullptr, {}}}});
        r.Stiffeners.push_back({0, {{"Flexure", {}}, {"Shear", {}}, {"Torsion", {}}, {"Summary", {}}}});
        (void)cli::QueryDisplacement(*d, 0, r.Nodes[0].Groups[0].Fields);
        (void)cli::QueryPlateFlexure(*d, 0, r.Plates[0].Groups[0].Fields);
        (void)cli::QueryStiffenerFlexure(*d, 0, r.Stiffeners[0].Groups[0].Fields);
        (void)cli::QueryStiffenerShear(*d, 0, r.Stiffeners[0].Groups[1].Fields);
        (void)cli::QueryStiffenerTorsion(*d, 0, r.Stiffeners[0].Groups[2].Fields);
        (void)cli::QueryStiffenerSummary(*d, 0, r.Stiffeners[0].Groups[3].Fields);
        return r;
    }();
    return schema;
}

// The name of each record when the model names its elements ("" for one it leaves unnamed), else None.
py::object NamesOf(const std::vector<cli::Record>& records, const std::vector<std::string>& names) {
    py::object none = py::none();
    if (names.empty()) { return none; }
    py::list out;
    for (const auto& r : records) {
        const auto at = static_cast<std::size_t>(r.Number - 1);
        out.append(r.Number >= 1 && at < names.size() ? py::str(names[at]) : py::str(""));
    }
    return out;
}

// {"fields": [(group or None, name, dtype)], "columns": [array...], "failed": {group or "": bool array},
//  "written": [bool array or None (all written)], "names": [str] or None}
py::dict Table(const std::vector<cli::Record>& records, const cli::Record& queries,
               const std::vector<std::string>& names = {}) {
    // A design's records carry the capacity group after the queries' groups; a block read back does not.
    const cli::Record& shape =
        !records.empty() && records.front().Groups.size() > queries.Groups.size() ? records.front() : queries;
    py::list fields, columns, written;
    py::dict failed;
    py::array_t<int32_t> numbers(static_cast<py::ssize_t>(records.size()));
    auto n = numbers.mutable_unchecked<1>();
    for (std::size_t i = 0; i < records.size(); ++i) { n(static_cast<py::ssize_t>(i)) = records[i].Number; }
    for (std::size_t g = 0; g < shape.Groups.size(); ++g) {
        const auto& group = shape.Groups[g];
        const py::object groupName = group.Name == nullptr ? py::object(py::none()) : py::object(py::str(group.Name));
        py::array_t<bool> mask(static_cast<py::ssize_t>(records.size()));
        auto mm = mask.mutable_unchecked<1>();
        for (std::size_t i = 0; i < records.size(); ++i) {
            mm(static_cast<py::ssize_t>(i)) = records[i].Groups[g].Failed;
        }
        failed[group.Name == nullptr ? py::str("") : py::str(group.Name)] = mask;
        for (std::size_t f = 0; f < group.Fields.size(); ++f) {
            const OutValue& v = group.Fields[f];
            fields.append(py::make_tuple(groupName, v.Name, DtypeOf(v.Type)));
            bool all = true;
            py::array_t<bool> w(static_cast<py::ssize_t>(records.size()));
            auto wm = w.mutable_unchecked<1>();
            for (std::size_t i = 0; i < records.size(); ++i) {
                const bool one = records[i].Groups[g].Fields[f].Written;
                wm(static_cast<py::ssize_t>(i)) = one;
                all = all && one;
            }
            written.append(all ? py::object(py::none()) : py::object(w));
            switch (v.Type) {
            case cli::ParamType::Single: columns.append(Column<float>(records, g, f)); break;
            case cli::ParamType::Int16: columns.append(Column<int16_t>(records, g, f)); break;
            case cli::ParamType::Int32: columns.append(Column<int32_t>(records, g, f)); break;
            case cli::ParamType::Byte: columns.append(Column<uint8_t>(records, g, f)); break;
            case cli::ParamType::Text: throw std::logic_error("a query has no text out parameter");
            }
        }
    }
    py::dict t;
    t["numbers"] = numbers;
    t["fields"] = fields;
    t["columns"] = columns;
    t["failed"] = failed;
    t["written"] = written;
    t["names"] = NamesOf(records, names);
    return t;
}

py::dict ToPython(Outcome& out) {
    const Results& schema = Schema();
    py::dict d;
    d["done"] = out.done;
    d["ok"] = out.ok;
    d["refused"] = out.refused;
    d["messages"] = out.messages;
    d["json"] = out.json;
    d["block"] = py::bytes(out.block);
    d["nodes"] = Table(out.results.Nodes, schema.Nodes[0]);
    d["plates"] = Table(out.results.Plates, schema.Plates[0], out.results.PlateNames);
    d["stiffeners"] = Table(out.results.Stiffeners, schema.Stiffeners[0], out.results.StiffenerNames);
    d["combo_names"] = out.results.ComboNames;
    d["combo_types"] = out.results.ComboTypes;
    // piers.csv and spandrels.csv of the wall checks, when the model gives Walls.
    py::dict csv;
    for (const auto& [name, text] : out.results.CsvFiles) { csv[py::str(name)] = text; }
    d["csv"] = csv;
    return d;
}

py::dict Design(const std::function<cli::ModelInput()>& load, py::object provider, std::optional<int32_t> jobs) {
    auto sink = std::make_shared<PySink>(py::none());
    std::shared_ptr<PyProvider> pyProvider;
    if (!provider.is_none()) { pyProvider = std::make_shared<PyProvider>(provider); }
    Outcome out;
    std::optional<std::string> refused;
    {
        py::gil_scoped_release released;
        try {
            const cli::ModelInput model = load();
            const SinkOnThisThread messages(sink);
            out = DesignModel(model, pyProvider, *sink, jobs);
        } catch (const cli::InputError& e) { refused = e.what(); }
    }
    if (refused) { throw py::value_error(*refused); }
    if (pyProvider) { pyProvider->Errors.Raise(); }
    return ToPython(out);
}

py::dict Read(const std::string& path, int32_t offset, int units) {
    auto sink = std::make_shared<PySink>(py::none());
    Outcome out;
    {
        py::gil_scoped_release released;
        const SinkOnThisThread messages(sink);
        auto d = CreateObject(kProgId);
        std::string file = path;
        out.ok = d->ReadResults(file, offset) == 0;
        out.ok = d->DesignDone(out.done) == 0 && out.ok;
        out.results.DesignDone = out.done;
        out.results.Units = units;  // a block does not record its unit system
        if (out.done == 1) {
            ResultBlockHeader header;
            if (ReadResultBlockHeader(path, offset, header).empty()) {
                out.ok = cli::CollectEnvelopes(*d, header.NumNodes, header.NumPlateElements,
                                               header.NumStiffenerElements, out.results) &&
                         out.ok;
                CaptureBlock(*d, out);
            } else {
                out.ok = false;
            }
        }
        out.results.Messages = sink->Messages;
        out.messages = sink->Messages;
        out.json = cli::ResultsJson(out.results);
    }
    return ToPython(out);
}

// Appends a kept result block to `path` through the engine (restored from the block, then saved).
py::tuple Save(const std::string& block, const std::string& path) {
    auto sink = std::make_shared<PySink>(py::none());
    int32_t offset = 0;
    bool ok = false;
    {
        py::gil_scoped_release released;
        const SinkOnThisThread messages(sink);
        const TempFile tmp;
        {
            std::ofstream o(tmp.Path(), std::ios::binary);
            o.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        auto d = CreateObject(kProgId);
        std::string from = tmp.Path();
        std::string to = path;
        ok = d->ReadResults(from, 1) == 0 && d->SaveResults(to, offset) == 0;
    }
    return py::make_tuple(ok, offset, sink->Messages);
}

// The class for hosts that drive the engine call by call. It belongs to the thread that made it,
// since every object on a thread shares that thread's design model.
class Engine {
public:
    explicit Engine(py::object messages)
        : sink_(std::make_shared<PySink>(std::move(messages))), owner_(std::this_thread::get_id()) {
        const SinkOnThisThread s(sink_);
        design_ = CreateObject(kProgId);
    }

    void SetProvider(py::object provider) {
        provider_ = provider.is_none() ? nullptr : std::make_shared<PyProvider>(std::move(provider));
    }
    [[nodiscard]] const std::vector<std::string>& Messages() const { return sink_->Messages; }
    void ClearMessages() { sink_->Messages.clear(); }

    // Calls `f` on the engine with this object's message box; raises what a callback raised.
    template <class F>
    auto Call(F&& f, bool release = false) {
        if (std::this_thread::get_id() != owner_) {
            throw std::runtime_error("an Engine belongs to the thread that created it");
        }
        using R = decltype(f(*design_));
        std::optional<R> r;
        {
            const SinkOnThisThread s(sink_);
            if (release) {
                py::gil_scoped_release released;
                r.emplace(f(*design_));
            } else {
                r.emplace(f(*design_));
            }
        }
        sink_->Errors.Raise();
        return *r;
    }

    uint8_t RunDesign() {
        auto provider = provider_;
        const uint8_t r = Call(
            [&](clsDesignACI02& d) {
                const ProviderOnThisThread registered(provider);
                return d.RunDesign();
            },
            true);
        if (provider) { provider->Errors.Raise(); }
        return r;
    }

    py::tuple Query(cli::EnvelopeQuery query, int32_t index) {
        OutValues out;
        const uint8_t r = Call([&](clsDesignACI02& d) { return query(d, index, out); });
        py::list values;
        values.append(r);
        for (const auto& v : out) {
            if (v.Type == cli::ParamType::Single) {
                values.append(v.Real);
            } else {
                values.append(v.Whole);
            }
        }
        return py::tuple(values);
    }

private:
    std::shared_ptr<PySink> sink_;
    std::shared_ptr<PyProvider> provider_;
    std::thread::id owner_;
    std::unique_ptr<clsDesignACI02> design_;
};

// Section capacity through the C interface: a section given as a dict with the model file's keys.
template <class T>
T Key(const py::dict& d, const char* key) {
    if (!d.contains(key)) { throw py::key_error(std::string("the section has no ") + key); }
    try {
        return d[key].cast<T>();
    } catch (const py::cast_error&) {
        // pybind's own words name neither the key nor the value.
        const char* expected = std::is_same_v<T, uint8_t> ? "an integer 0..255" : "a number";
        throw py::type_error(std::string("the section's ") + key + ": expected " + expected + ", got " +
                             std::string(py::repr(d[key])));
    }
}

varnel_plate_section PlateSectionOf(const py::dict& d, uint8_t units, char direction) {
    varnel_plate_section c{};
    c.units = units;
    c.thickness = Key<float>(d, "Thickness"), c.fc = Key<float>(d, "fc"), c.fy = Key<float>(d, "fy");
    c.es = Key<float>(d, "Es"), c.num_curtains = Key<uint8_t>(d, "NumCurtains");
    c.cover = Key<float>(d, direction == 'y' ? "CoverToRFT_Y" : "CoverToRFT_X");
    return c;
}

varnel_stiffener_section StiffenerSectionOf(const py::dict& d, uint8_t units) {
    varnel_stiffener_section c{};
    c.units = units;
    c.section_type = Key<uint8_t>(d, "SectionType"), c.section_projection = Key<uint8_t>(d, "SectionProjection");
    c.section_width = Key<float>(d, "SectionWidth"), c.section_height = Key<float>(d, "sectionHeight");
    c.left_flange_width = Key<float>(d, "LeftFlangeWidth"),
    c.left_flange_thickness = Key<float>(d, "LeftFlangeThickness");
    c.right_flange_width = Key<float>(d, "RightFlangeWidth");
    c.right_flange_thickness = Key<float>(d, "RightFlangeThickness");
    c.fc = Key<float>(d, "fc"), c.density = Key<float>(d, "density"), c.fy = Key<float>(d, "fy");
    c.es = Key<float>(d, "Es"), c.rft_type = Key<uint8_t>(d, "RFTType");
    c.cover_z = Key<float>(d, "Cover_Z"), c.cover_y = Key<float>(d, "Cover_Y");
    c.cover_z_st = Key<float>(d, "Cover_Z_st"), c.cover_y_st = Key<float>(d, "Cover_Y_st");
    return c;
}

// Runs one capacity call without the GIL, the engine's messages kept; a failure raises them.
template <class F>
void Capacity(const char* what, F&& f) {
    auto sink = std::make_shared<RecordingSink>();
    uint8_t r = 1;
    {
        py::gil_scoped_release released;
        const SinkOnThisThread messages(sink);
        r = f();
    }
    if (r != 0) {
        std::string text;
        for (const auto& m : sink->Messages()) { text += (text.empty() ? "" : "; ") + m; }
        throw py::value_error(text.empty() ? std::string(what) + " failed" : text);
    }
}

py::tuple Curve(int32_t points, const std::function<uint8_t(double*, double*, double*, int32_t*)>& call) {
    // A count the engine refuses gets its words without memory for it: the engine writes nothing then.
    constexpr int32_t kMostPoints = 10000;
    const auto room = static_cast<std::size_t>(points >= 2 && points <= kMostPoints ? points : 1);
    std::vector<double> axial(room), positive(room), negative(room);
    int32_t written = 0;
    Capacity("the capacity curve", [&] { return call(axial.data(), positive.data(), negative.data(), &written); });
    const auto n = static_cast<std::size_t>(written);
    const auto array = [n](const std::vector<double>& v) {
        return py::array_t<double>(static_cast<py::ssize_t>(n), v.data());
    };
    return py::make_tuple(array(axial), array(positive), array(negative));
}

py::list FieldNames(const OutValues& values) {
    py::list names;
    for (const auto& v : values) { names.append(v.Name); }
    return names;
}

// A double as Python's repr writes it: the shortest digits that read back, in fixed notation with
// at least one decimal (123.0) for decimal exponents -4 to 15, else as 1.5e+16 or 1e-05.
void AppendPythonRepr(std::string& out, double v) {
    char buf[40];
    const char* const end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific).ptr;
    // buf: [-]d[.ddd]e(+|-)XX[X]
    char text[48];
    char* o = text;
    const char* p = buf;
    if (*p == '-') { *o++ = *p++; }
    char digits[24];
    int n = 0;
    for (; p < end && *p != 'e'; ++p) {
        if (*p != '.') { digits[n++] = *p; }
    }
    int exponent = 0;
    std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);
    if (exponent < -4 || exponent >= 16) {
        *o++ = digits[0];
        if (n > 1) {
            *o++ = '.';
            for (int i = 1; i < n; ++i) { *o++ = digits[i]; }
        }
        *o++ = 'e';
        *o++ = exponent < 0 ? '-' : '+';
        const int e = exponent < 0 ? -exponent : exponent;
        if (e < 10) { *o++ = '0'; }
        o = std::to_chars(o, text + sizeof text, e).ptr;
    } else if (exponent >= 0) {
        const int whole = exponent + 1;
        for (int i = 0; i < whole; ++i) { *o++ = i < n ? digits[i] : '0'; }
        *o++ = '.';
        if (n > whole) {
            for (int i = whole; i < n; ++i) { *o++ = digits[i]; }
        } else {
            *o++ = '0';
        }
    } else {
        *o++ = '0', *o++ = '.';
        for (int i = 0; i < -exponent - 1; ++i) { *o++ = '0'; }
        for (int i = 0; i < n; ++i) { *o++ = digits[i]; }
    }
    out.append(text, static_cast<std::size_t>(o - text));
}

// The JSON text json.dumps gives for array.tolist() of a finite real array: nested lists joined with
// ", ". The analysis tables of a model dict go to the reader this way instead of through Python
// floats; a large table's rows are written on several threads, each into a text of its own, and
// joined in order.
std::string TableJson(const py::array_t<double, py::array::c_style | py::array::forcecast>& a) {
    const auto ndim = static_cast<std::size_t>(a.ndim());
    const double* v = a.data();
    if (ndim == 0) {
        std::string out;
        AppendPythonRepr(out, v[0]);
        return out;
    }
    std::vector<std::size_t> shape(ndim);
    std::size_t count = 1;
    for (std::size_t d = 0; d < ndim; ++d) {
        shape[d] = static_cast<std::size_t>(a.shape(static_cast<py::ssize_t>(d)));
        count *= shape[d];
    }
    const std::size_t rows = shape[0];
    const std::size_t perRow = rows == 0 ? 0 : count / rows;
    // Rows first..last of the outermost list, each as tolist nests it, joined with ", ".
    const auto writeRows = [&](std::size_t first, std::size_t last, std::string& out) {
        out.reserve((last - first) * perRow * 22);
        std::size_t at = first * perRow;
        const auto walk = [&](const auto& self, std::size_t d) -> void {
            out += '[';
            for (std::size_t i = 0; i < shape[d]; ++i) {
                if (i != 0) { out += ", "; }
                if (d + 1 == ndim) {
                    AppendPythonRepr(out, v[at++]);
                } else {
                    self(self, d + 1);
                }
            }
            out += ']';
        };
        for (std::size_t r = first; r < last; ++r) {
            if (r != first) { out += ", "; }
            if (ndim == 1) {
                AppendPythonRepr(out, v[at++]);
            } else {
                walk(walk, 1);
            }
        }
    };
    constexpr std::size_t kValuesPerThread = std::size_t{1} << 18;
    const std::size_t hardware = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t parts =
        std::max<std::size_t>(1, std::min({hardware, std::size_t{16}, rows, count / kValuesPerThread}));
    std::vector<std::string> texts(parts);
    {
        py::gil_scoped_release released;  // the array stays alive with the caller's reference
        std::vector<std::thread> threads;
        std::size_t started = 1;
        try {
            for (; started < parts; ++started) {
                threads.emplace_back(
                    [&, p = started] { writeRows(rows * p / parts, rows * (p + 1) / parts, texts[p]); });
            }
        } catch (const std::system_error&) {
            // Fewer threads than asked for: this one writes the parts no thread took.
        }
        writeRows(0, rows / parts, texts[0]);
        for (std::size_t p = started; p < parts; ++p) { writeRows(rows * p / parts, rows * (p + 1) / parts, texts[p]); }
        for (auto& t : threads) { t.join(); }
    }
    std::size_t size = 2;
    for (const auto& t : texts) { size += t.size() + 2; }
    std::string out;
    out.reserve(size);
    out += '[';
    for (std::size_t p = 0; p < parts; ++p) {
        if (p != 0) { out += ", "; }  // every part holds a row
        out += texts[p];
    }
    out += ']';
    return out;
}

// Bars, zones and the bar schedule of a design of `model`: its Detailing JSON, bars.csv, schedule.csv.
py::tuple Detail(const cli::ModelInput& model, const std::string& results) {
    const detailing::Detailing d = detailing::DetailDesign(model, nlohmann::json::parse(results));
    return py::make_tuple(detailing::DetailingJson(d), detailing::BarsCsv(d), detailing::ScheduleCsv(d));
}

// The model text from its skeleton: each stand-in, in order, replaced by its table's JSON text.
std::string ModelText(const std::string& skeleton, const std::vector<std::string>& standIns,
                      const std::vector<py::array_t<double, py::array::c_style | py::array::forcecast>>& tables) {
    if (standIns.size() != tables.size()) { throw std::invalid_argument("a stand-in for every table"); }
    std::string text;
    std::size_t from = 0;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const std::size_t at = skeleton.find(standIns[t], from);
        if (at == std::string::npos) { throw std::invalid_argument("a table's stand-in is not in the text"); }
        text.append(skeleton, from, at - from);
        text += TableJson(tables[t]);
        from = at + standIns[t].size();
    }
    text.append(skeleton, from, std::string::npos);
    return text;
}

}  // namespace
}  // namespace varnel::python

PYBIND11_MODULE(_core, m) {
    using namespace varnel;
    using namespace varnel::python;
    m.doc() = "The wall design engine and the command-line host's model reader.";

    m.def(
        "design_json",
        [](const std::string& text, const std::string& baseDir, py::object provider, std::optional<int32_t> jobs) {
            return Design([&] { return cli::ParseModel(text, baseDir); }, std::move(provider), jobs);
        },
        py::arg("text"), py::arg("base_dir"), py::arg("provider") = py::none(), py::arg("jobs") = py::none(),
        "Designs a model given as model-file JSON text on `jobs` threads (None: one per core); refusals name "
        "the JSON path.");
    m.def(
        "design_dict",
        [](const py::dict& model, py::object provider, std::optional<int32_t> jobs) -> py::object {
            std::optional<cli::ModelInput> input = ModelFromDict(model.ptr());
            if (!input) { return py::none(); }
            return Design([&] { return std::move(*input); }, std::move(provider), jobs);
        },
        py::arg("model"), py::arg("provider") = py::none(), py::arg("jobs") = py::none(),
        "Designs a model dict read without JSON text on `jobs` threads (None: one per core); None, without "
        "a design, when the dict holds anything the model reader would not take as it is.");
    m.def(
        "model_json_of_dict",
        [](const py::dict& model) -> py::object {
            const std::optional<cli::ModelInput> input = ModelFromDict(model.ptr());
            if (!input) { return py::none(); }
            return py::str(cli::ModelJson(*input));
        },
        py::arg("model"), "The model file text of what design_dict reads from the dict, or None.");
    m.def(
        "model_json_of_text",
        [](const std::string& text) {
            try {
                return cli::ModelJson(cli::ParseModel(text, ""));
            } catch (const cli::InputError& e) { throw py::value_error(e.what()); }
        },
        py::arg("text"), "The model file text of what the model reader reads from the text.");
    m.def(
        "design_file",
        [](const std::string& path, py::object provider, std::optional<int32_t> jobs) {
            return Design([&] { return cli::LoadModel(path); }, std::move(provider), jobs);
        },
        py::arg("path"), py::arg("provider") = py::none(), py::arg("jobs") = py::none(),
        "Designs a model file on `jobs` threads (None: one per core); refusals name the file.");
    m.def(
        "detail",
        [](const std::string& model, const std::string& baseDir, bool isPath, const std::string& results) {
            try {
                return Detail(isPath ? cli::LoadModel(model) : cli::ParseModel(model, baseDir), results);
            } catch (const cli::InputError& e) { throw py::value_error(e.what()); }
        },
        py::arg("model"), py::arg("base_dir"), py::arg("is_path"), py::arg("results"),
        "Bars, zones and the bar schedule of a design: its Detailing JSON, bars.csv and schedule.csv.");
    m.def(
        "detail_dict",
        [](const py::dict& model, const std::string& results) -> py::object {
            const std::optional<cli::ModelInput> input = ModelFromDict(model.ptr());
            if (!input) { return py::none(); }
            try {
                return Detail(*input, results);
            } catch (const cli::InputError& e) { throw py::value_error(e.what()); }
        },
        py::arg("model"), py::arg("results"),
        "detail of a model dict read without JSON text; None when the model reader would not take it as it is.");
    m.def("read", &Read, py::arg("path"), py::arg("offset"), py::arg("units") = -1);
    m.def("table_json", &TableJson, py::arg("array"),
          "json.dumps(array.tolist()) of a finite real array, written without Python floats.");
    m.def("model_text", &ModelText, py::arg("skeleton"), py::arg("stand_ins"), py::arg("tables"),
          "The skeleton with each stand-in replaced, in order, by its table's table_json.");
    m.def(
        "design_json_parts",
        [](const std::string& skeleton, const std::vector<std::string>& standIns,
           const std::vector<py::array_t<double, py::array::c_style | py::array::forcecast>>& tables,
           const std::string& baseDir, py::object provider, std::optional<int32_t> jobs) {
            const std::string text = ModelText(skeleton, standIns, tables);
            return Design([&] { return cli::ParseModel(text, baseDir); }, std::move(provider), jobs);
        },
        py::arg("skeleton"), py::arg("stand_ins"), py::arg("tables"), py::arg("base_dir"),
        py::arg("provider") = py::none(), py::arg("jobs") = py::none(),
        "design_json of model_text(skeleton, stand_ins, tables).");
    m.def(
        "save", [](const py::bytes& block, const std::string& path) { return Save(std::string(block), path); },
        py::arg("block"), py::arg("path"));
    m.def("query_fields", [] {
        const auto& s = Schema();
        py::dict d;
        d["Get_Envelope_Displacement"] = FieldNames(s.Nodes[0].Groups[0].Fields);
        d["Get_Envelope_PlateFlexureRFT"] = FieldNames(s.Plates[0].Groups[0].Fields);
        d["Get_Envelope_StiffernerFlexureRFT"] = FieldNames(s.Stiffeners[0].Groups[0].Fields);
        d["Get_Envelope_StiffernerShearRFT"] = FieldNames(s.Stiffeners[0].Groups[1].Fields);
        d["Get_Envelope_StiffernerTorsionRFT"] = FieldNames(s.Stiffeners[0].Groups[2].Fields);
        d["Get_Envelope_StiffernerRFTSummary"] = FieldNames(s.Stiffeners[0].Groups[3].Fields);
        return d;
    });
    m.def("result_fields", [] {
        py::list fields;
        for (const ResultField& f : ResultFields()) {
            fields.append(py::make_tuple(f.Table, f.Group, f.Name, f.IsStatus, f.IsCombination,
                                         f.NegativeWords == nullptr ? "" : f.NegativeWords));
        }
        return fields;
    });
    m.def("status_text", &StatusText, py::arg("code"));
    m.def("die_with_parent", [] {
        // A worker process of design_many: ended by the system when the process that started it ends,
        // however it ends (SIGTERM, SIGKILL), so that no worker is left behind.
        const pid_t parent = ::getppid();
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) { ::_exit(1); }
    });
    m.def("plate_curve", [](const py::dict& plate, uint8_t units, char direction, double ratio, int32_t points) {
        const varnel_plate_section c = PlateSectionOf(plate, units, direction);
        return Curve(points, [&](double* a, double* p, double* n, int32_t* w) {
            return varnel_PlateCapacityCurve(&c, ratio, points, a, p, n, w);
        });
    });
    m.def("plate_utilization",
          [](const py::dict& plate, uint8_t units, char direction, double ratio, double n, double moment) {
              const varnel_plate_section c = PlateSectionOf(plate, units, direction);
              double u = 0;
              Capacity("the utilization", [&] { return varnel_PlateUtilization(&c, ratio, n, moment, &u); });
              return u;
          });
    m.def("stiffener_curve",
          [](const py::dict& stiffener, uint8_t units, double ratio, double my, double mz, int32_t points) {
              const varnel_stiffener_section c = StiffenerSectionOf(stiffener, units);
              return Curve(points, [&](double* a, double* p, double* n, int32_t* w) {
                  return varnel_StiffenerCapacityCurve(&c, ratio, my, mz, points, a, p, n, w);
              });
          });
    m.def("stiffener_contour", [](const py::dict& stiffener, uint8_t units, double ratio, double p) {
        const varnel_stiffener_section c = StiffenerSectionOf(stiffener, units);
        double my[8] = {}, mz[8] = {};
        Capacity("the capacity contour", [&] { return varnel_StiffenerCapacityContour(&c, ratio, p, my, mz); });
        return py::make_tuple(py::array_t<double>(8, my), py::array_t<double>(8, mz));
    });
    m.def("stiffener_utilization",
          [](const py::dict& stiffener, uint8_t units, double ratio, double p, double my, double mz) {
              const varnel_stiffener_section c = StiffenerSectionOf(stiffener, units);
              double u = 0;
              Capacity("the utilization", [&] { return varnel_StiffenerUtilization(&c, ratio, p, my, mz, &u); });
              return u;
          });
    m.attr("provider_class_id") = kAnalysisResultsProviderClsid;
    m.attr("prog_id") = std::string(kProgId);
    m.attr("__version__") = Version();

    py::class_<Engine>(m, "Engine")
        .def(py::init<py::object>(), py::arg("messages") = py::none())
        .def("set_provider", &Engine::SetProvider, py::arg("provider"))
        .def_property_readonly("messages", &Engine::Messages)
        .def("clear_messages", &Engine::ClearMessages)
        .def("RunDesign", &Engine::RunDesign)
        .def("ResetDesign", [](Engine& e) { return e.Call([](clsDesignACI02& d) { return d.ResetDesign(); }); })
        .def("DesignDone",
             [](Engine& e) {
                 uint8_t done = 0;
                 const uint8_t r = e.Call([&](clsDesignACI02& d) { return d.DesignDone(done); });
                 return py::make_tuple(r, done);
             })
        .def("SetDesignThreads",
             [](Engine& e, int32_t n) { return e.Call([&](clsDesignACI02& d) { return d.SetDesignThreads(n); }); })
        .def("SetUnits", [](Engine& e, uint8_t u) { return e.Call([&](clsDesignACI02& d) { return d.SetUnits(u); }); })
        .def("SetNumberOfNodes",
             [](Engine& e, int32_t n) { return e.Call([&](clsDesignACI02& d) { return d.SetNumberOfNodes(n); }); })
        .def("SetNumberOfPlateElements",
             [](Engine& e, int32_t n) {
                 return e.Call([&](clsDesignACI02& d) { return d.SetNumberOfPlateElements(n); });
             })
        .def("SetPlateElementProperties",
             [](Engine& e, int32_t el, float t, float fc, float fy, float es, float minR, float maxR, float minV,
                float maxV, uint8_t curtains, float cx, float cy) {
                 return e.Call([&](clsDesignACI02& d) {
                     return d.SetPlateElementProperties(el, t, fc, fy, es, minR, maxR, minV, maxV, curtains, cx, cy);
                 });
             })
        .def("SetNumberOfStiffenerElements",
             [](Engine& e, int32_t n) {
                 return e.Call([&](clsDesignACI02& d) { return d.SetNumberOfStiffenerElements(n); });
             })
        .def("SetStiffenerElementProperties",
             [](Engine& e, int32_t el, uint8_t type, uint8_t projection, float w, float h, float lfw, float lft,
                float rfw, float rft, float fc, float density, float fy, float es, float minR, float maxR,
                uint8_t rftType, float cz, float cy, float czs, float cys, uint8_t asColumn) {
                 return e.Call([&](clsDesignACI02& d) {
                     return d.SetStiffenerElementProperties(el, type, projection, w, h, lfw, lft, rfw, rft, fc, density,
                                                            fy, es, minR, maxR, rftType, cz, cy, czs, cys, asColumn);
                 });
             })
        .def("SetNumberOfLoadCombinations",
             [](Engine& e, int32_t n) {
                 return e.Call([&](clsDesignACI02& d) { return d.SetNumberOfLoadCombinations(n); });
             })
        .def("SetComboType", [](Engine& e, int16_t c,
                                uint8_t t) { return e.Call([&](clsDesignACI02& d) { return d.SetComboType(c, t); }); })
        .def("Get_Envelope_Displacement", [](Engine& e, int32_t i) { return e.Query(&cli::QueryDisplacement, i); })
        .def("Get_Envelope_PlateFlexureRFT", [](Engine& e, int32_t i) { return e.Query(&cli::QueryPlateFlexure, i); })
        .def("Get_Envelope_StiffernerFlexureRFT",
             [](Engine& e, int32_t i) { return e.Query(&cli::QueryStiffenerFlexure, i); })
        .def("Get_Envelope_StiffernerShearRFT",
             [](Engine& e, int32_t i) { return e.Query(&cli::QueryStiffenerShear, i); })
        .def("Get_Envelope_StiffernerTorsionRFT",
             [](Engine& e, int32_t i) { return e.Query(&cli::QueryStiffenerTorsion, i); })
        .def("Get_Envelope_StiffernerRFTSummary",
             [](Engine& e, int32_t i) { return e.Query(&cli::QueryStiffenerSummary, i); })
        .def("ReadResults",
             [](Engine& e, std::string path, int32_t offset) {
                 return e.Call([&](clsDesignACI02& d) { return d.ReadResults(path, offset); });
             })
        .def("SaveResults", [](Engine& e, std::string path) {
            int32_t offset = 0;
            const uint8_t r = e.Call([&](clsDesignACI02& d) { return d.SaveResults(path, offset); });
            return py::make_tuple(r, offset);
        });
}
