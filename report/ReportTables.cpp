// The result tables: one row per plate and per stiffener with the values of the results file,
// rounded for reading; above kFullTableLimit elements the failing, the heaviest and the named in
// full and every element in a compact table.
#include <set>

#include "report/ReportData.h"
#include "report/ReportSvg.h"
#include "service/DesignLimits.h"

namespace varnel::cli::report {

namespace {

constexpr std::size_t kHeaviestRows = 100;
constexpr std::size_t kFailingRows = 1000;

template <class Row, class Heavy>
std::vector<const Row*> FullRows(const Report& r, const std::vector<Row>& rows, char kind, Heavy heaviness,
                                 std::string& intro) {
    std::vector<const Row*> out;
    if (rows.size() <= kFullTableLimit) {
        for (const auto& x : rows) { out.push_back(&x); }
        return out;
    }
    std::set<int32_t> taken;
    std::size_t failing = 0;
    for (const auto& x : rows) {
        if (x.Fails() && failing < kFailingRows) { out.push_back(&x), taken.insert(x.N), ++failing; }
    }
    std::vector<const Row*> heavy;
    for (const auto& x : rows) {
        if (!taken.count(x.N)) { heavy.push_back(&x); }
    }
    const std::size_t n = std::min(kHeaviestRows, heavy.size());
    std::partial_sort(heavy.begin(), heavy.begin() + static_cast<std::ptrdiff_t>(n), heavy.end(),
                      [&](const Row* a, const Row* b) { return heaviness(*a) > heaviness(*b); });
    for (std::size_t i = 0; i < n; ++i) { out.push_back(heavy[i]), taken.insert(heavy[i]->N); }
    for (const auto& x : rows) {
        if (!taken.count(x.N) && r.Named(kind, x.N)) { out.push_back(&x); }
    }
    intro = "<p>" + std::to_string(rows.size()) + " elements: in full below the " + std::to_string(failing) +
            " failing ones" + (failing == kFailingRows ? " (the first " + std::to_string(kFailingRows) + ")" : "") +
            ", the " + std::to_string(n) +
            " heaviest of the rest and any named with --detail; every element in the "
            "compact table after it.</p>";
    return out;
}

std::string PlateNote(const Report& r, const PlateRow& p) {
    std::vector<std::string> notes;
    const auto i = static_cast<std::size_t>(p.N - 1);
    if (i < r.M.PlateElements.size()) {
        const PlateInput& in = r.M.PlateElements[i];
        // The minimum the design applied, the design's floor included.
        const double mins[2] = {PlateMinimumRatioPercent(in.MinRatioOfRFT, false),
                                PlateMinimumRatioPercent(in.MinRatioOfRFT_v, true)};
        for (int d = 0; d < 2; ++d) {
            if (p.D[d].Status == 0 && std::isfinite(p.D[d].Ratio) && std::fabs(double{p.D[d].Ratio} - mins[d]) < 1e-6) {
                notes.push_back(std::string("minimum steel governs in ") + (d == 0 ? "x" : "y"));
            }
        }
    }
    if (p.D[1].Status == 1) {
        notes.push_back("y: heavily reinforced two curtains: the bars must be enclosed by ties");
    }
    return Joined(notes);
}

void PlateFullRow(const Report& r, const PlateRow& p, bool names, std::string& o) {
    o += "<tr id=\"plate-" + std::to_string(p.N) + "\">" + Cell(std::to_string(p.N));
    if (names) { o += Cell(Html(r.PlateName(p.N))); }
    o += Cell(std::to_string(p.Curtains));
    for (const PlateDirectionResult& d : p.D) {
        o += Cell(ResultText(d.Ratio)) + Cell(ResultText(d.As)) + Cell(Html(r.ComboText(d.Combo)), "combo") +
             Cell(ResultText(d.Mu)) + Cell(ResultText(d.Pu)) + StatusCell(d.Status);
    }
    o += Cell(Html(PlateNote(r, p)), "note") + "</tr>";
}

std::string StiffenerNote(const Report& r, const StiffenerRow& s) {
    std::vector<std::string> notes;
    const auto i = static_cast<std::size_t>(s.N - 1);
    if (i < r.M.StiffenerElements.size()) {
        const StiffenerInput& in = r.M.StiffenerElements[i];
        if (in.LeftFlangeWidth > 0.0001f || in.RightFlangeWidth > 0.0001f) {
            notes.push_back("flanged: flexure about Y only, no y shear design");
        }
        if (s.Flex == 0 && std::isfinite(s.Ratio) && std::fabs(s.Ratio - in.MinRatioOfRFT) < 1e-6f) {
            notes.push_back("minimum steel governs");
        }
        if (s.Flex == 3 && !(s.Ratio > 0)) { notes.push_back("more than the maximum ratio needed: As not reported"); }
    }
    if (std::isfinite(s.AtOverS) && s.AtOverS == 0 && std::isfinite(s.Al) && s.Al == 0 && s.Shear == 0) {
        notes.push_back("torsion below the threshold");
    }
    return Joined(notes);
}

void StiffenerFullRow(const Report& r, const StiffenerRow& s, bool names, std::string& o) {
    o += "<tr id=\"stiffener-" + std::to_string(s.N) + "\">" + Cell(std::to_string(s.N));
    if (names) { o += Cell(Html(r.StiffenerName(s.N))); }
    o += Cell(ResultText(s.Ratio)) + Cell(ResultText(s.As)) + Cell(Html(r.ComboText(s.Combo)), "combo") +
         Cell(ResultText(s.Pu)) + Cell(ResultText(s.Muy)) + Cell(ResultText(s.Muz)) + StatusCell(s.Flex);
    o += Cell(ResultText(s.AvY)) + Cell(SpacingText(s.SpY)) + Cell(ResultText(s.AvZ)) + Cell(SpacingText(s.SpZ)) +
         Cell(ResultText(s.AtOverS)) + Cell(ResultText(s.Al)) + StatusCell(s.Shear);
    o += Cell(Html(StiffenerNote(r, s)), "note") + "</tr>";
}

}  // namespace

void WritePlateTables(Report& r) {
    if (r.Plates.empty()) { return; }
    std::string& o = r.Out;
    const bool names = r.HasPlateNames();
    o += "<section class=\"section wide\" id=\"plates\"><h2>Plates</h2>";
    std::string intro;
    const auto rows = FullRows(
        r, r.Plates, 'p', [](const PlateRow& p) { return p.Heaviest(); }, intro);
    o += intro;
    const std::string ratio = r.U(Quantity::Ratio), area = r.U(Quantity::AreaPerLength);
    const std::string mu = r.U(Quantity::MomentPerLength), pu = r.U(Quantity::ForcePerLength);
    o += "<div class=\"table-wrap\"><table class=\"results sortable\"><thead><tr><th>Plate</th>";
    if (names) { o += "<th>Name</th>"; }
    o += "<th>Curtains</th>";
    for (const char* d : {"x", "y"}) {
        o += std::string("<th>") + d + " ratio (" + ratio + ")</th><th>" + d + " As (" + area + ")</th><th>" + d +
             " combination</th><th>" + d + " Mu (" + mu + ")</th><th>" + d + " Pu (" + pu + ")</th><th>" + d +
             " status</th>";
    }
    o += "<th>Notes</th></tr></thead><tbody>";
    RowsInParts(o, rows.size(), [&](std::string& text, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) { PlateFullRow(r, *rows[i], names, text); }
    });
    o += "</tbody></table></div>";
    o += "<p class=\"note\">As is the steel of all curtains together per unit width; Mu and Pu are the Wood-Armer "
         "design moment and membrane force (tension positive) of the governing combination.</p>";
    if (rows.size() < r.Plates.size()) {
        o += "<details class=\"compact\"><summary>All " + std::to_string(r.Plates.size()) +
             " plates, compact</summary><table class=\"compact sortable\"><thead><tr><th>Plate</th><th>x ratio (" +
             ratio + ")</th><th>y ratio (" + ratio + ")</th><th>x status</th><th>y status</th></tr></thead><tbody>";
        RowsInParts(o, r.Plates.size(), [&](std::string& text, std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                const PlateRow& p = r.Plates[i];
                text += "<tr>" + Cell(std::to_string(p.N)) + Cell(ResultText(p.D[0].Ratio)) +
                        Cell(ResultText(p.D[1].Ratio)) + StatusCell(p.D[0].Status) + StatusCell(p.D[1].Status) +
                        "</tr>";
            }
        });
        o += "</tbody></table></details>";
    }
    o += "</section>";
}

void WriteStiffenerTables(Report& r) {
    if (r.Stiffeners.empty()) { return; }
    std::string& o = r.Out;
    const bool names = r.HasStiffenerNames();
    o += "<section class=\"section wide\" id=\"stiffeners\"><h2>Stiffeners</h2>";
    std::string intro;
    const auto rows = FullRows(
        r, r.Stiffeners, 's', [](const StiffenerRow& s) { return s.Heaviness(); }, intro);
    o += intro;
    const std::string ratio = r.U(Quantity::Ratio), area = r.U(Quantity::Area), apl = r.U(Quantity::AreaPerLength);
    const std::string force = r.U(Quantity::Force), moment = r.U(Quantity::Moment), len = r.U(Quantity::Length);
    o += "<div class=\"table-wrap\"><table class=\"results sortable\"><thead><tr><th>Stiffener</th>";
    if (names) { o += "<th>Name</th>"; }
    o += "<th>Ratio (" + ratio + ")</th><th>As (" + area + ")</th><th>Combination</th><th>Pu (" + force +
         ")</th><th>Muy (" + moment + ")</th><th>Muz (" + moment + ")</th><th>Flexure</th><th>Av/s y (" + apl +
         ")</th><th>Spacing y (" + len + ")</th><th>Av/s z (" + apl + ")</th><th>Spacing z (" + len +
         ")</th><th>At/s (" + apl + ")</th><th>Al (" + area +
         ")</th><th>Shear and torsion</th><th>Notes</th></tr>"
         "</thead><tbody>";
    RowsInParts(o, rows.size(), [&](std::string& text, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) { StiffenerFullRow(r, *rows[i], names, text); }
    });
    o += "</tbody></table></div>";
    o += "<p class=\"note\">Pu is tension positive. Spacing is the largest stirrup spacing the code allows; \"not "
         "required\" when no stirrups are needed.</p>";
    if (rows.size() < r.Stiffeners.size()) {
        o +=
            "<details class=\"compact\"><summary>All " + std::to_string(r.Stiffeners.size()) +
            " stiffeners, compact</summary><table class=\"compact sortable\"><thead><tr><th>Stiffener</th><th>Ratio (" +
            ratio + ")</th><th>As (" + area + ")</th><th>Flexure</th><th>Shear and torsion</th></tr></thead><tbody>";
        RowsInParts(o, r.Stiffeners.size(), [&](std::string& text, std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                const StiffenerRow& s = r.Stiffeners[i];
                text += "<tr>" + Cell(std::to_string(s.N)) + Cell(ResultText(s.Ratio)) + Cell(ResultText(s.As)) +
                        StatusCell(s.Flex) + StatusCell(s.Shear) + "</tr>";
            }
        });
        o += "</tbody></table></details>";
    }
    o += "</section>";
}

}  // namespace varnel::cli::report
