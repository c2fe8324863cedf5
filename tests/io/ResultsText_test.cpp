// The results JSON and CSV of records whose names, values and failed fields need every spelling the
// writers know: the text must be what the plain field-by-field spelling gives (written out here
// from JsonString, OutValueJson, OutValueCsv and the CSV quoting rule).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "io/Results.h"
#include "io/TextOut.h"
#include "service/ResultWords.h"

namespace varnel::cli {
namespace {

std::string Cell(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) { return text; }
    std::string out = "\"";
    for (const char c : text) { out += c == '"' ? std::string("\"\"") : std::string(1, c); }
    return out + "\"";
}

// The records of one table as JSON, one piece at a time.
std::string RecordsJsonByField(const char* key, const char* number, const std::vector<Record>& records,
                               const std::vector<std::string>& names) {
    std::string out = std::string(",\n  ") + JsonString(key) + ": [";
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        out += i == 0 ? "\n    {" : ",\n    {";
        out += JsonString(number) + ": " + std::to_string(r.Number);
        const auto at = static_cast<std::size_t>(r.Number - 1);
        if (r.Number >= 1 && at < names.size()) { out += ", \"Name\": " + JsonString(names[at]); }
        for (const Group& g : r.Groups) {
            std::string fields;
            for (const OutValue& v : g.Fields) {
                fields += ", " + JsonString(v.Name) + ": " + (v.Written ? OutValueJson(v) : "null");
            }
            out += g.Name == nullptr ? fields
                                     : ", " + JsonString(g.Name) + ": {" + fields.substr(fields.empty() ? 0 : 2) + "}";
        }
        out += "}";
    }
    return out + (records.empty() ? "]" : "\n  ]");
}

// The rows of one table's CSV (after its header line).
std::string RowsCsvByField(const char* table, const std::vector<Record>& records, const Results& results,
                           const std::vector<std::string>& names) {
    std::string out;
    for (const Record& r : records) {
        out += std::to_string(r.Number);
        const auto at = static_cast<std::size_t>(r.Number - 1);
        if (!names.empty()) { out += "," + Cell(r.Number >= 1 && at < names.size() ? names[at] : std::string()); }
        for (const Group& g : r.Groups) {
            for (const OutValue& v : g.Fields) {
                const ResultField* f = FindResultField(table, g.Name == nullptr ? "" : g.Name, v.Name);
                out += ',';
                if (v.Written) { out += OutValueCsv(v); }
                if (f != nullptr && f->IsStatus) { out += "," + (v.Written ? Cell(StatusText(v.Whole)) : ""); }
                if (f != nullptr && f->IsCombination && !results.ComboNames.empty()) {
                    const auto c = static_cast<std::size_t>(v.Whole - 1);
                    out += ",";
                    if (v.Written) {
                        out += Cell(v.Whole >= 1 && c < results.ComboNames.size() ? results.ComboNames[c] : "");
                    }
                }
            }
        }
        out += "\n";
    }
    return out;
}

std::string After(const std::string& text, const std::string& from) {
    const std::size_t at = text.find(from);
    return at == std::string::npos ? std::string() : text.substr(at);
}

// Names that need quoting, escapes and \xNN, values of every kind including non-finite and
// unwritten ones, statuses outside the word list, combinations without a name; and many records,
// so the writers' buffers fill and empty several times.
Results Tricky(int records, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pick(0, 9);
    const float specials[] = {0.0f,
                              -0.0f,
                              1e-45f,
                              3.4028235e38f,
                              std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              -1.5f,
                              123456.789f,
                              2.5e-7f,
                              7.0f};
    Results r;
    r.DesignDone = 1;
    r.Units = 1;
    r.ComboNames = {"dead, live", "wind \"x\"", "", "quake\nnorth"};
    r.ComboTypes = {1, 1, 0, 1};
    const auto fill = [&](OutValues fields, bool failAt) {
        std::size_t k = 0;
        for (OutValue& v : fields) {
            v.Real = specials[pick(rng)];
            v.Whole = v.Type == ParamType::Int16 ? pick(rng) - 2 : pick(rng) == 0 ? 200 : pick(rng) % 4;
            if (failAt && k++ >= fields.size() / 2) { v.Written = false, v.Real = 0, v.Whole = 0; }
        }
        return fields;
    };
    const OutValues plate = {ByteOut("NumCurtains", 0), SingleOut("AreaOfSteel_x", 0),
                             Int16Out("DesignComboIndex_x", 0), ByteOut("DsignStatus_x", 0), SingleOut("Mu_y", 0)};
    const OutValues flexure = {SingleOut("As", 0), Int16Out("DesignComboIndex", 0), ByteOut("DesignStatus", 0)};
    const OutValues summary = {SingleOut("AtOverS", 0), ByteOut("DesignStatus_Shear", 0)};
    for (int i = 1; i <= records; ++i) {
        r.Nodes.push_back(
            {i, {Group{nullptr, fill({SingleOut("Dx_Negative", 0), Int16Out("Dx_Neg_combo", 0)}, false)}}});
        const bool failed = pick(rng) == 0;
        r.Plates.push_back({i, {Group{nullptr, fill(plate, failed), failed}}});
        r.Stiffeners.push_back(
            {i, {Group{"Flexure", fill(flexure, false)}, Group{"Summary", fill(summary, failed), failed}}});
        r.PlateNames.push_back(i % 5 == 0   ? "wall \"A\", level " + std::to_string(i)
                               : i % 7 == 0 ? "bad \xff byte"
                                            : "P" + std::to_string(i));
        if (i % 3 != 0) { r.StiffenerNames.push_back(i % 2 ? "tab\there" : "plain"); }
    }
    // One plate beyond the names: it gets none.
    r.Plates.push_back({records + 1, {Group{nullptr, fill(plate, false)}}});
    return r;
}

// Tables of 32,768 values and more are written in parts on several threads (at 17,001 records here
// the plates and stiffeners in three).
TEST(ResultsText, RecordsAreSpelledFieldByField) {
    for (const int records : {0, 1, 3, 900, 4096, 17001}) {
        const Results r = Tricky(records, static_cast<unsigned>(records) + 1);
        const std::string json = ResultsJson(r);
        std::string want = RecordsJsonByField("Nodes", "Node", r.Nodes, {}) +
                           RecordsJsonByField("Plates", "Element", r.Plates, r.PlateNames) +
                           RecordsJsonByField("Stiffeners", "Element", r.Stiffeners, r.StiffenerNames);
        const std::string got = After(json, ",\n  \"Nodes\": [");
        EXPECT_EQ(got.substr(0, want.size()), want) << records << " records";
        EXPECT_EQ(got.substr(want.size(), 18), ",\n  \"Combinations\"") << records << " records";

        const std::vector<std::string> csv = ResultsCsv(r);
        ASSERT_EQ(csv.size(), 3u);
        const std::string rows[] = {RowsCsvByField("Nodes", r.Nodes, r, {}),
                                    RowsCsvByField("Plates", r.Plates, r, r.PlateNames),
                                    RowsCsvByField("Stiffeners", r.Stiffeners, r, r.StiffenerNames)};
        for (std::size_t t = 0; t < 3; ++t) {
            const std::size_t header = csv[t].find('\n') + 1;
            EXPECT_EQ(csv[t].substr(header), rows[t]) << kCsvNames[t] << ", " << records << " records";
        }
    }
}

}  // namespace
}  // namespace varnel::cli
