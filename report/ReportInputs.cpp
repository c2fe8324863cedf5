// The input echo: every element's design inputs as the engine received them, so that each number
// of the checks can be followed to its section, materials, covers and limits.
#include <bit>
#include <cstdint>
#include <unordered_map>

#include "report/ReportData.h"
#include "report/ReportSvg.h"
#include "service/DesignLimits.h"

namespace varnel::cli::report {

namespace {

// The inputs of a large model repeat from element to element: each value's text is made once (for
// the first few thousand values; the rest as they come).
class NumberTexts {
public:
    const std::string& operator()(double value) {
        const uint64_t key = std::bit_cast<uint64_t>(value);
        if (const auto it = texts_.find(key); it != texts_.end()) { return it->second; }
        if (texts_.size() < kKept) { return texts_.emplace(key, EngineeringText(value)).first->second; }
        spare_ = EngineeringText(value);
        return spare_;
    }

private:
    static constexpr std::size_t kKept = 4096;
    std::unordered_map<uint64_t, std::string> texts_;
    std::string spare_;
};

const char* ArrangementWords(int type) {
    switch (type) {
    case 0: return "10 bars, two faces normal to x";
    case 1: return "10 bars, two faces normal to y";
    case 2: return "20 bars, four faces";
    case 3: return "20 bars on a circle";
    default: return "unknown";
    }
}

std::string SectionWords(const StiffenerInput& s) {
    std::string t = s.SectionType == 1 ? "circular, diameter " + EngineeringText(s.SectionWidth)
                                       : EngineeringText(s.SectionWidth) + " × " + EngineeringText(s.sectionHeight);
    return t;
}

std::string FlangeWords(const StiffenerInput& s) {
    std::vector<std::string> parts;
    if (s.LeftFlangeWidth > 0.0001f) {
        parts.push_back("left " + EngineeringText(s.LeftFlangeWidth) + " × " + EngineeringText(s.LeftFlangeThickness));
    }
    if (s.RightFlangeWidth > 0.0001f) {
        parts.push_back("right " + EngineeringText(s.RightFlangeWidth) + " × " +
                        EngineeringText(s.RightFlangeThickness));
    }
    if (parts.empty()) { return "none"; }
    static const char* const kPlacement[] = {"on one face", "centred", "on the −x face"};
    return Joined(parts, ", ") + " (" + (s.SectionProjection <= 2 ? kPlacement[s.SectionProjection] : "?") + ")";
}

void PlateInputs(Report& r) {
    std::string& o = r.Out;
    const bool names = r.HasPlateNames();
    const std::string len = r.U(Quantity::Length), stress = r.U(Quantity::Stress), pct = r.U(Quantity::Ratio);
    o += "<h3>Plates</h3><div class=\"table-wrap\"><table class=\"inputs sortable\"><thead><tr><th>Plate</th>";
    if (names) { o += "<th>Name</th>"; }
    o += "<th>Thickness (" + len + ")</th><th>f′c (" + stress + ")</th><th>fy (" + stress + ")</th><th>Es (" + stress +
         ")</th><th>Curtains</th><th>Cover x (" + len + ")</th><th>Cover y (" + len + ")</th><th>x min / max (" + pct +
         ")</th><th>y min / max (" + pct + ")</th></tr></thead><tbody>";
    RowsInParts(o, r.M.PlateElements.size(), [&](std::string& part, std::size_t begin, std::size_t end) {
        NumberTexts text;
        for (std::size_t i = begin; i < end; ++i) {
            const PlateInput& p = r.M.PlateElements[i];
            const auto n = static_cast<int32_t>(i + 1);
            // The minimum as the design applies it, when its floor raises the model's value.
            const auto minimum = [&text](float given, bool y) {
                const double applied = PlateMinimumRatioPercent(given, y);
                std::string t = text(given);
                if (applied > double{given} + 1e-9) { t += " (" + text(applied) + " applied)"; }
                return t;
            };
            part += "<tr id=\"input-plate-" + std::to_string(n) + "\">" + Cell(std::to_string(n));
            if (names) { part += Cell(Html(r.PlateName(n))); }
            part += Cell(text(p.Thickness), "num") + Cell(text(p.fc), "num") + Cell(text(p.fy), "num") +
                    Cell(text(p.Es), "num") + Cell(std::to_string(p.NumCurtains), "num") +
                    Cell(text(p.CoverToRFT_X), "num") + Cell(text(p.CoverToRFT_Y), "num") +
                    Cell(minimum(p.MinRatioOfRFT, false) + " / " + text(p.MaxRatioOfRFT)) +
                    Cell(minimum(p.MinRatioOfRFT_v, true) + " / " + text(p.MaxRatioOfRFT_v)) + "</tr>";
        }
    });
    o += "</tbody></table></div>";
}

void StiffenerInputs(Report& r) {
    std::string& o = r.Out;
    const bool names = r.HasStiffenerNames();
    const std::string len = r.U(Quantity::Length), stress = r.U(Quantity::Stress), pct = r.U(Quantity::Ratio);
    o += "<h3>Stiffeners</h3><div class=\"table-wrap\"><table class=\"inputs sortable\"><thead><tr><th>Stiffener</th>";
    if (names) { o += "<th>Name</th>"; }
    o += "<th>Web (" + len + ")</th><th>Flanges, width × thickness (" + len + ")</th><th>f′c (" + stress +
         ")</th><th>Unit weight (" + r.U(Quantity::UnitWeight) + ")</th><th>fy (" + stress + ")</th><th>Es (" + stress +
         ")</th><th>Bars</th><th>Cover to bars z / y (" + len + ")</th><th>Cover to stirrups z / y (" + len +
         ")</th><th>Min / max (" + pct + ")</th></tr></thead><tbody>";
    RowsInParts(o, r.M.StiffenerElements.size(), [&](std::string& part, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const StiffenerInput& s = r.M.StiffenerElements[i];
            const auto n = static_cast<int32_t>(i + 1);
            part += "<tr id=\"input-stiffener-" + std::to_string(n) + "\">" + Cell(std::to_string(n));
            if (names) { part += Cell(Html(r.StiffenerName(n))); }
            part += Cell(Html(SectionWords(s))) + Cell(Html(FlangeWords(s))) + Cell(EngineeringText(s.fc), "num") +
                    Cell(EngineeringText(s.density), "num") + Cell(EngineeringText(s.fy), "num") +
                    Cell(EngineeringText(s.Es), "num") +
                    Cell(std::to_string(s.RFTType) + ": " + Html(ArrangementWords(s.RFTType))) +
                    Cell(EngineeringText(s.Cover_Z) + " / " + EngineeringText(s.Cover_Y)) +
                    Cell(EngineeringText(s.Cover_Z_st) + " / " + EngineeringText(s.Cover_Y_st)) +
                    Cell(EngineeringText(s.MinRatioOfRFT) + " / " + EngineeringText(s.MaxRatioOfRFT)) + "</tr>";
        }
    });
    o += "</tbody></table></div>";
}

}  // namespace

void WriteInputEcho(Report& r) {
    if (r.M.PlateElements.empty() && r.M.StiffenerElements.empty()) { return; }
    std::string& o = r.Out;
    o += "<section class=\"section wide\" id=\"inputs\"><h2>Inputs of the elements</h2>";
    o += "<p>The design inputs of every element as the model gives them. Plate ratios are of the thickness, all "
         "curtains together; stiffener ratios of the web area. Where the design raises a plate's minimum to its "
         "floor, the minimum applied is given beside it.</p>";
    if (!r.M.PlateElements.empty()) { PlateInputs(r); }
    if (!r.M.StiffenerElements.empty()) { StiffenerInputs(r); }
    o += "</section>";
}

}  // namespace varnel::cli::report
