#include "report/ReportFailures.h"

#include "io/DemandCapacity.h"
#include "io/FileProvider.h"
#include "model/UnitsAndConstants.h"
#include "model/modGlobal.h"
#include "platform/MessageSink.h"
#include "platform/Platform.h"
#include "report/ReportSvg.h"

namespace varnel::cli::report {

namespace {

// The thread's message sink swapped for another while the figures are computed.
class QuietThread {
public:
    explicit QuietThread(std::shared_ptr<MessageSink> sink)
        : platform_(ThisThreadPlatform()), previous_(std::move(platform_.Messages)) {
        platform_.Messages = std::move(sink);
    }
    ~QuietThread() { platform_.Messages = std::move(previous_); }
    QuietThread(const QuietThread&) = delete;
    QuietThread& operator=(const QuietThread&) = delete;

private:
    Platform& platform_;
    std::shared_ptr<MessageSink> previous_;
};

constexpr std::size_t kCompared = 500;

// Why the two differ: an axial ratio is not part of the design's moment check (the design holds it
// by its minimum steel); otherwise the design names the pair of its own last check, which a tie
// or the rounding of the reported steel can move.
std::string Why(bool axialGoverns) {
    return axialGoverns ? "its axial force against the cap or the tension limit sets the largest utilization, which "
                          "the design holds by its minimum steel rather than in its moment check"
                        : "the design names the pair of its own last check at that steel";
}

// The run rated every element at its designed steel with the same routine (the results' Capacity
// group): where it found the largest utilization in the design's combination, or could not rate the
// element, there is nothing to say; only the others are rated again here, for why they differ.
// Results without the group (-1) are rated here throughout.
bool SameAsTheRun(int ratedCombo, int designCombo) { return ratedCombo == 0 || ratedCombo == designCombo; }

}  // namespace

void GoverningDifferences(Report& r) {
    if (r.DesignDone != 1) { return; }
    const QuietThread quiet(std::make_shared<RecordingSink>());
    FileProvider forces(&r.M.Analysis);
    std::string items;
    const auto item = [&](const std::string& who, int design, int largest, double u, bool axial) {
        items += "<li><b>" + Html(who) + "</b>: the design names combination " + Html(r.ComboText(design)) +
                 "; the largest utilization, " + Html(Short(u)) + ", is in combination " + Html(r.ComboText(largest)) +
                 ": " + Html(Why(axial)) + "</li>";
    };
    const char* dir[] = {"x", "y"};
    for (std::size_t i = 0; i < r.Plates.size() && i < kCompared; ++i) {
        const PlateRow& p = r.Plates[i];
        for (int d = 0; d < 2; ++d) {
            const PlateDirectionResult& v = p.D[d];
            if (!StatusPasses(v.Status)) { continue; }  // a failing one is in the list above
            if (SameAsTheRun(v.UtilizationCombo, v.Combo)) { continue; }
            const PlateDirectionCapacity c =
                RatePlateDirection(r.M, ForcesOf(forces, r.M, p.N, true), p.N, d, v.Ratio, v.Status);
            if (c.Rated && c.Combo != v.Combo) {
                item(r.PlateLabel(p.N) + ", " + dir[d], v.Combo, c.Combo, c.Utilization, c.AxialGoverns);
            }
        }
    }
    for (std::size_t i = 0; i < r.Stiffeners.size() && i < kCompared; ++i) {
        const StiffenerRow& s = r.Stiffeners[i];
        if (!StatusPasses(s.Flex) || SameAsTheRun(s.UtilizationCombo, s.Combo)) { continue; }
        const StiffenerCapacity c = RateStiffener(r.M, ForcesOf(forces, r.M, s.N, false), s.N, s.Ratio, s.Flex);
        if (c.Rated && c.Combo != s.Combo) {
            item(r.StiffenerLabel(s.N) + ", flexure", s.Combo, c.Combo, c.Utilization, c.AxialGoverns);
        }
    }
    if (items.empty()) { return; }
    std::string scope;
    if (r.Plates.size() > kCompared || r.Stiffeners.size() > kCompared) {
        scope = " (the first " + std::to_string(kCompared) + " elements of each kind)";
    }
    r.Out += "<h3>Governing combinations</h3><p class=\"note\">Passing elements" + scope +
             " whose largest utilization at the designed steel is not in the combination the design names (its "
             "DesignComboIndex).</p><ul class=\"governing\">" +
             items + "</ul>";
}

}  // namespace varnel::cli::report
