// `run`: designs a model file through the nineteen methods in the order a host calls them.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "cli/CommandLine.h"
#include "cli/ExportOutputs.h"
#include "io/DemandCapacity.h"
#include "io/FileProvider.h"
#include "io/Results.h"
#include "walls/Walls.h"
#include "io/ModelFile.h"
#include "cli/Progress.h"
#include "report/Report.h"
#include "report/ReportPdf.h"
#include "report/ReportResults.h"
#include "cli/ResultOutputs.h"
#include "cli/StandardOutput.h"
#include "report/Summary.h"
#include "detailing/Detailing.h"
#include "io/TextOut.h"
#include "model/AnalysisResultsProvider.h"
#include "platform/Platform.h"

namespace varnel::cli {
namespace {

struct RunOptions {
    uint64_t MaxInputMiB = kDefaultMaxInputMiB;
    std::string Model;
    ResultOutputs Outputs;
    std::string Save;
    std::string Progress, Press;
    bool Wait = false;
    bool Quiet = false;
    bool DetailBars = false;
    std::string Report, Detail, ReportPdf;
    ProjectInput Project;
    std::string ModelName;  // shown in the report instead of the model's path (ccx --run)
    std::string Jobs;       // empty: every core
    ExportOutputs Exports;
};

// The command ends the process: a run's records are left to its end instead of being freed block by
// block (a large model's are a few hundred thousand small blocks, many from the workers' arenas,
// and freeing them took a twentieth of the run). Kept reachable, so no leak checker takes them for
// lost.
template <class T>
T& KeptToTheEnd() {
    static auto* const kept = new std::vector<std::unique_ptr<T>>();
    return *kept->emplace_back(std::make_unique<T>());
}

// Design threads: --jobs N, else one per core.
int32_t DesignJobs(const RunOptions& o) {
    if (!o.Jobs.empty()) { return static_cast<int32_t>(IntegerOption("run", "--jobs", o.Jobs, 1, kMaxDesignThreads)); }
    return static_cast<int32_t>(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, kMaxDesignThreads));
}

// The line after the engine's own messages of a failed run: the phase, the node or element and,
// where known, the combination it was designing, e.g. "varnel-design: the run failed in the
// stiffener design, at stiffener element 3, combination 2".
std::string RunFailureLine(const RunFailurePlace& at, const ModelInput& model) {
    static const char* const kPhases[] =
        {"", "displacement envelope", "design constants", "plate design", "stiffener design", "release of the inputs"};
    if (at.Phase == 0 || at.Phase >= std::size(kPhases)) { return {}; }
    std::string line = std::string("varnel-design: the run failed in the ") + kPhases[at.Phase];
    const char* item = at.Phase == 1   ? "node"
                       : at.Phase == 3 ? "plate element"
                       : at.Phase == 4 ? "stiffener element"
                                       : nullptr;
    if (item != nullptr && at.Item > 0) {
        line += std::string(", at ") + item + " " + std::to_string(at.Item);
        const std::vector<std::string>& names = at.Phase == 3 ? model.PlateNames : model.StiffenerNames;
        const auto i = static_cast<std::size_t>(at.Item - 1);
        if (at.Phase != 1 && i < names.size() && !names[i].empty()) { line += " (" + Utf8Shown(names[i]) + ")"; }
    }
    if (at.Combination > 0) {
        line += ", combination " + std::to_string(at.Combination);
        const auto c = static_cast<std::size_t>(at.Combination - 1);
        if (c < model.ComboNames.size() && !model.ComboNames[c].empty()) {
            line += " (" + Utf8Shown(model.ComboNames[c]) + ")";
        }
    }
    return line + "\n";
}

}  // namespace

std::string SavedOffsetLine(const std::string& file, int32_t offset, bool toTerminal) {
    if (!toTerminal) { return std::to_string(offset) + "\n"; }
    return "result block saved in '" + file + "' at offset " + std::to_string(offset) + " (varnel-design read " + file +
           " --offset " + std::to_string(offset) + ")\n";
}

namespace {

// Every file the run writes, standard output included when something goes there.
std::vector<NamedFile> RunOutputFiles(const RunOptions& o) {
    std::vector<NamedFile> files = ResultOutputFiles(o.Outputs);
    if (!o.Save.empty()) {
        files.push_back({"--save", o.Save});
        if (!o.Outputs.JsonToStandardOutput()) { files.push_back({kStandardOutput, {}}); }
    }
    for (const NamedFile& f : {NamedFile{"--report", o.Report}, NamedFile{"--report-pdf", o.ReportPdf},
                               NamedFile{"--vtu", o.Exports.Vtu}, NamedFile{"--xlsx", o.Exports.Xlsx}}) {
        if (!f.path.empty()) { files.push_back(f); }
    }
    return files;
}

int Run(const RunOptions& o) {
    const auto started = std::chrono::steady_clock::now();
    if (o.Model.empty()) { throw UsageError{"run: expected one model file"}; }
    ProgressOptions progress =
        ProgressOptionsFrom("run", o.Progress.empty() ? std::nullopt : std::optional<std::string>(o.Progress),
                            o.Press.empty() ? std::nullopt : std::optional<std::string>(o.Press), o.Wait);
    progress.summaryFollows = !o.Quiet;
    const ModelInput model = [&] {
        const ReadingNotice reading(progress, o.Model);
        // The tables are read on as many threads as the design runs on (a --jobs that is refused
        // below reads on the default).
        int32_t readThreads = 0;
        std::from_chars(o.Jobs.data(), o.Jobs.data() + o.Jobs.size(), readThreads);
        return LoadModel(o.Model, InputLimits{o.MaxInputMiB * kMiB, std::clamp<int32_t>(readThreads, 0, 64)});
    }();
    // Piers and spandrels are placed before the design, so that a wall that cannot be cut is refused
    // like any other fault of the model.
    const walls::Layout wallLayout = walls::BuildLayout(model, o.Model);
    std::vector<std::string> layerCsv;
    if (model.Walls) { layerCsv.insert(layerCsv.end(), {walls::kPiersCsv, walls::kSpandrelsCsv}); }
    if (o.DetailBars) {
        layerCsv.insert(layerCsv.end(), std::begin(detailing::kDetailingCsvNames),
                        std::end(detailing::kDetailingCsvNames));
    }
    CheckResultOutputs(o.Outputs, layerCsv);
    CheckExportOutputs(o.Exports, model);
    if (o.DetailBars) { detailing::CheckPreferences(model); }
    if (const std::string clash = SameFileClash(RunOutputFiles(o), {{"the model file", o.Model}}); !clash.empty()) {
        throw InputError(clash);
    }
    const int32_t jobs = DesignJobs(o);
    ReportOptions report;
    const bool reporting = !o.Report.empty() || !o.ReportPdf.empty();
    if (reporting) {
        for (const std::string* out : {&o.Report, &o.ReportPdf}) {
            if (out->empty()) { continue; }
            if (const std::string why = CheckWritableFile(*out); !why.empty()) { throw InputError(why); }
        }
        report.Project = o.Project;
        report.ModelName = o.ModelName.empty() ? o.Model : o.ModelName;
        report.ResultsName = o.Outputs.JsonToStandardOutput() ? "the results on standard output" : o.Outputs.Json;
        if (!o.Detail.empty()) { report.Detail = ParseDetailList(o.Detail); }
        CheckDetailList(report.Detail, model);
    }
    if (!o.Save.empty()) {
        if (const std::string why = CheckSavePath(o.Save); !why.empty()) { throw InputError(why); }
    }

    const FileProviderRegistration forces(model.Analysis);
    EngineHost host;
    clsDesignACI02& d = *host.design;
    if (const int refused = d.SetDesignThreads(jobs) + SendModel(d, model); refused != 0) {
        // A design over properties the engine refused would not be the model in the file; without a
        // design run nothing is written, and files that are there stay as they were.
        std::fprintf(stderr, "varnel-design: the engine refused %d input call%s; the design was not run\n", refused,
                     refused == 1 ? "" : "s");
        return kExitNotDesigned;
    }
    RunEnd end = RunEnd::Failed;
    bool ok = RunWithProgress(d, progress, &end) == 0;
    uint8_t done = 0;
    ok = d.DesignDone(done) == 0 && ok;
    if (end == RunEnd::Failed) { std::fputs(RunFailureLine(d.LastRunFailure(), model).c_str(), stderr); }
    Results& results = KeptToTheEnd<Results>();
    results.DesignDone = done;
    DescribeModel(model, results);
    if (done == 1) {
        ok = CollectEnvelopes(d, model.NumNodes, static_cast<int32_t>(model.PlateElements.size()),
                              static_cast<int32_t>(model.StiffenerElements.size()), results) &&
             ok;
        // The provider the design read its forces from, registered above: not a second copy of them.
        const std::shared_ptr<AnalysisResultsProvider> registered =
            ThisThreadPlatform().Providers.Create(kAnalysisResultsProviderClsid);
        if (registered) {
            AddDemandCapacity(model, *registered, results, jobs);
        } else {
            FileProvider fromFile(&model.Analysis);
            AddDemandCapacity(model, fromFile, results, jobs);
        }
    }
    if (model.Walls) {
        walls::WallReport wallReport = walls::CheckWalls(wallLayout, model, model.Analysis, results);
        results.Sections.emplace_back("Walls", std::move(wallReport.Json));
        results.CsvFiles.emplace_back(walls::kPiersCsv, std::move(wallReport.PiersCsv));
        results.CsvFiles.emplace_back(walls::kSpandrelsCsv, std::move(wallReport.SpandrelsCsv));
    }
    // The outputs go together: the result block is appended first, the results, CSV files and report
    // are staged next to their places, and all are renamed into place at the end. An interrupted run
    // (SIGINT, SIGTERM, SIGHUP) before the renames cuts the result file back and removes what was
    // staged; once the renames have begun, they all happen.
    OutputFiles files;
    std::optional<int32_t> offset;
    if (!o.Save.empty()) {
        std::string path = o.Save;
        int32_t at = 0;
        if (const std::string why = EnsureParentDirectory(path); !why.empty()) {
            std::fprintf(stderr, "varnel-design: %s\n", why.c_str());
            ok = false;
        } else {
            struct stat before {};
            files.KeepAppended(path, ::stat(path.c_str(), &before) == 0 ? before.st_size : -1);
            errno = 0;
            if (d.SaveResults(path, at) == 0) {
                offset = at;
            } else {
                // The engine's own message names the method; the system's reason follows it here.
                const int e = errno;
                std::fprintf(stderr, "varnel-design: cannot save the result block in '%s'%s%s\n", path.c_str(),
                             e != 0 ? ": " : "", e != 0 ? std::strerror(e) : "");
                ok = false;
            }
        }
    }
    results.Messages = host.sink->Messages;
    // The results as one tree, for the detailing (which reads them so) and the report's part of it.
    std::optional<nlohmann::json> tree;
    const auto resultsTree = [&]() -> const nlohmann::json& {
        if (!tree) { tree = nlohmann::json::parse(ResultsJson(results)); }
        return *tree;
    };
    if (o.DetailBars && done == 1) {
        try {
            ResultExtras extras = DetailingExtras(model, resultsTree());
            results.Sections.emplace_back(std::move(extras.JsonKey), std::move(extras.JsonValue));
            for (auto& csv : extras.CsvFiles) { results.CsvFiles.push_back(std::move(csv)); }
        } catch (const InputError& e) {
            std::fprintf(stderr, "varnel-design: %s\n", e.what());
            ok = false;
        }
    }
    std::string standardOutput;
    std::string why = StageResults(o.Outputs, results, files, standardOutput);
    // A run that did not finish still gets its report: the messages say what failed.
    std::string reportWentTo;
    if (why.empty() && reporting) {
        std::string html;
        try {
            html = DesignReportHtml(model, ResultsForReportOf(results), resultsTree, report);
        } catch (const InputError& e) {
            std::fprintf(stderr, "varnel-design: %s\n", e.what());
            ok = false;
        }
        if (!html.empty() && !o.ReportPdf.empty()) {
            std::string pdf;
            if (const std::string printed = PrintReportPdf(html, pdf); !printed.empty()) {
                std::fprintf(stderr, "varnel-design: cannot write the PDF report '%s': %s\n", o.ReportPdf.c_str(),
                             printed.c_str());
                ok = false;
            } else if (why = EnsureParentDirectory(o.ReportPdf); why.empty()) {
                files.Add(o.ReportPdf, std::move(pdf));
                reportWentTo = "'" + o.ReportPdf + "'";
            }
        }
        if (why.empty() && !html.empty() && !o.Report.empty()) {
            why = EnsureParentDirectory(o.Report);
            if (why.empty()) {
                files.Add(o.Report, std::move(html));
                reportWentTo = "'" + o.Report + "'" + (reportWentTo.empty() ? "" : ", PDF " + reportWentTo);
            }
        }
    }
    const bool exported = why.empty() && StageExports(o.Exports, model, results, files);
    ok = exported && ok;
    if (why.empty()) { why = files.Commit(); }
    const auto savedLine = [&] {
        // The block is in the file all the same: its offset must not be lost with the results.
        if (offset) {
            std::fprintf(stderr, "varnel-design: results saved in '%s' at offset %d\n", o.Save.c_str(), *offset);
        }
    };
    if (!why.empty()) {
        std::fprintf(stderr, "varnel-design: %s\n", why.c_str());
        savedLine();
        return kExitNotDesigned;
    }
    if (o.Outputs.JsonToStandardOutput() && !WriteStandardOutput(standardOutput, "the results")) {
        savedLine();
        return kExitNotDesigned;
    }
    if (offset) {
        // Scripts read the bare offset; with the results on standard output it moves to a line of its own,
        // and a person at a terminal reads what the number is.
        if (!o.Outputs.JsonToStandardOutput()) {
            if (!WriteStandardOutput(SavedOffsetLine(o.Save, *offset, ::isatty(STDOUT_FILENO) == 1), "the offset")) {
                savedLine();
                ok = false;
            }
        } else {
            savedLine();
        }
    }
    if (!o.Quiet) {
        SummaryFacts facts;
        facts.Cancelled = end == RunEnd::Cancelled;
        facts.ResultsWentTo = DescribeOutputs(o.Outputs) + (exported ? DescribeExports(o.Exports) : "");
        facts.ReportWentTo = reportWentTo;
        if (offset) {
            facts.SavedIn = o.Save;
            facts.SavedAt = *offset;
        }
        facts.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const std::string summary = DesignSummary(results, facts);
        std::fputs(summary.c_str(), stderr);
    }
    if (!ok || done != 1) { return kExitNotDesigned; }
    // A failing pier or spandrel fails the run as a failing element does.
    return FailingChecks(results).empty() && WallCountsOf(results).Failing.empty() ? kExitDesigned : kExitFailing;
}

}  // namespace

Subcommand AddRunCommand(CLI::App& root) {
    auto o = std::make_shared<RunOptions>();
    CLI::App* c = root.add_subcommand("run",
                                      "Designs a wall model: sends it to the engine, runs the design and "
                                      "writes every envelope.");
    c->add_option("MODEL.json", o->Model, "the model file (required)")->type_name("");
    AddResultOptions(*c, o->Outputs);
    AddExportOptions(*c, o->Exports);
    c->add_option("--save", o->Save, "append the engine's result block to FILE and print its offset")
        ->type_name("FILE");
    c->add_flag("-q,--quiet", o->Quiet, "no summary on standard error");
    c->add_flag("--detail-bars", o->DetailBars,
                "also choose bars: a Detailing section in the results, bars.csv and schedule.csv with --csv");
    c->add_option("--progress", o->Progress,
                  "the progress window: auto (on the terminal when standard error is one), tty, window (on the "
                  "desktop), none")
        ->type_name("MODE");
    c->add_option("--press", o->Press,
                  "press the window's buttons at message pumps, e.g. suspend@3,continue@5,cancel@9 "
                  "(suspend, continue, close, cancel)")
        ->type_name("ACTIONS");
    c->add_option("-j,--jobs", o->Jobs, "design the elements on N threads (default: one per core; 1: on one thread)")
        ->type_name("N");
    c->add_option("--report", o->Report, "also write the HTML design report")->type_name("REPORT.html");
    c->add_option("--report-pdf", o->ReportPdf, "also write the design report as PDF, printed by headless Chromium")
        ->type_name("REPORT.pdf");
    c->add_option("--detail", o->Detail,
                  "with --report or --report-pdf: elements to draw diagrams for besides the failing and the heaviest: "
                  "12,17 (plates "
                  "and stiffeners of those numbers), p12 (plate), s17 (stiffener)")
        ->type_name("LIST");
    AddReportTitleOptions(*c, o->Project);
    c->add_flag("--wait", o->Wait, "leave a finished or failed run's terminal window open until a key closes it");
    // Not for people: `ccx --run` designs a model in a temporary file and names its deck instead.
    c->add_option("--model-name", o->ModelName)->group("");
    c->add_option("--max-input-mib", o->MaxInputMiB, "refuse input files above N MiB (default 1024)")
        ->type_name("N")
        ->check(CLI::Range(uint64_t{1}, kLargestMaxInputMiB));
    CommandHelpText help{"run [OPTIONS] MODEL.json",
                         {"varnel-design run model.json -o results.json --csv results",
                          "varnel-design run model.json -o results.json --report report.html",
                          "varnel-design run model.json --save designs.bin -o results.json",
                          "varnel-design run model.json -j 1 -q -o results.json"},
                         true};
    return {c, [o] { return Run(*o); }, std::move(help)};
}

}  // namespace varnel::cli
