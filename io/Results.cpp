#include "io/Results.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <thread>
#include <initializer_list>

#include "io/TextOut.h"
#include "platform/HugePages.h"
#include "platform/Parallel.h"
#include "service/ResultWords.h"

#ifndef VARNEL_VERSION
#define VARNEL_VERSION "0"
#endif

namespace varnel::cli {

void HostSink::Show(const std::string& text) {
    Messages.push_back(text);
    if (BeforeWrite) { BeforeWrite(); }
    WriteMessageToStderr(text);
    if (AfterWrite) { AfterWrite(); }
}

int SendModel(clsDesignACI02& d, const ModelInput& model) {
    int refused = 0;
    refused += d.SetUnits(model.Units);
    refused += d.SetNumberOfNodes(model.NumNodes);
    const auto plates = static_cast<int32_t>(model.PlateElements.size());
    const auto stiffeners = static_cast<int32_t>(model.StiffenerElements.size());
    refused += d.SetNumberOfPlateElements(plates);
    refused += d.SetNumberOfStiffenerElements(stiffeners);
    refused += d.SetNumberOfLoadCombinations(static_cast<int32_t>(model.ComboType.size()));
    for (int32_t e = 1; e <= plates; ++e) {
        const PlateInput& x = model.PlateElements[static_cast<std::size_t>(e - 1)];
        refused += d.SetPlateElementProperties(e, x.Thickness, x.fc, x.fy, x.Es, x.MinRatioOfRFT, x.MaxRatioOfRFT,
                                               x.MinRatioOfRFT_v, x.MaxRatioOfRFT_v, x.NumCurtains, x.CoverToRFT_X,
                                               x.CoverToRFT_Y);
    }
    for (int32_t e = 1; e <= stiffeners; ++e) {
        const StiffenerInput& x = model.StiffenerElements[static_cast<std::size_t>(e - 1)];
        refused += d.SetStiffenerElementProperties(e, x.SectionType, x.SectionProjection, x.SectionWidth,
                                                   x.sectionHeight, x.LeftFlangeWidth, x.LeftFlangeThickness,
                                                   x.RightFlangeWidth, x.RightFlangeThickness, x.fc, x.density, x.fy,
                                                   x.Es, x.MinRatioOfRFT, x.MaxRatioOfRFT, x.RFTType, x.Cover_Z,
                                                   x.Cover_Y, x.Cover_Z_st, x.Cover_Y_st, x.DesignAsColumn);
    }
    // Every combination starts as service; only the others are sent.
    for (std::size_t c = 0; c < model.ComboType.size() && c < 32767; ++c) {
        if (model.ComboType[c] != 0) { refused += d.SetComboType(static_cast<int16_t>(c + 1), model.ComboType[c]); }
    }
    return refused;
}

void DescribeModel(const ModelInput& model, Results& results) {
    results.Units = model.Units;
    results.PlateNames = model.PlateNames;
    results.StiffenerNames = model.StiffenerNames;
    results.ComboNames = model.ComboNames;
    results.ComboTypes = model.ComboType;
}

OutValue SingleOut(const char* name, float v) { return {name, ParamType::Single, v, 0}; }
OutValue Int16Out(const char* name, int16_t v) { return {name, ParamType::Int16, 0, v}; }
OutValue Int32Out(const char* name, int32_t v) { return {name, ParamType::Int32, 0, v}; }
OutValue ByteOut(const char* name, uint8_t v) { return {name, ParamType::Byte, 0, v}; }

std::string OutValueJson(const OutValue& v) {
    return v.Type == ParamType::Single ? FloatJson(v.Real) : std::to_string(v.Whole);
}

std::string OutValueCsv(const OutValue& v) {
    return v.Type == ParamType::Single ? FloatText(v.Real) : std::to_string(v.Whole);
}

namespace {

// What every out parameter holds before its query. A query that fails stops at a field and leaves
// it and the later ones untouched, so the first field still holding its mark ends what it wrote (no
// query writes a NaN, a negative combination or a byte of 255).
const float kUnwrittenSingle = std::bit_cast<float>(0x7FC0DEADu);
constexpr int16_t kUnwrittenInt16 = INT16_MIN;
constexpr uint8_t kUnwrittenByte = 0xFF;

bool Unwritten(const OutValue& v) {
    if (v.Type == ParamType::Single) {
        return std::bit_cast<uint32_t>(v.Real) == std::bit_cast<uint32_t>(kUnwrittenSingle);
    }
    if (v.Type == ParamType::Int16) { return v.Whole == kUnwrittenInt16; }
    return v.Type == ParamType::Byte && v.Whole == kUnwrittenByte;
}

// From the first field still holding its mark on: not written, and 0 as a host's fresh variable.
uint8_t MarkUnwritten(uint8_t result, OutValues& out) {
    for (auto v = std::find_if(out.begin(), out.end(), Unwritten); v != out.end(); ++v) {
        v->Written = false, v->Real = 0, v->Whole = 0;
    }
    return result;
}

}  // namespace

uint8_t QueryDisplacement(clsDesignACI02& d, int32_t node, OutValues& out) {
    float xn = kUnwrittenSingle, xp = kUnwrittenSingle, yn = kUnwrittenSingle, yp = kUnwrittenSingle,
          zn = kUnwrittenSingle, zp = kUnwrittenSingle;
    int16_t cxn = kUnwrittenInt16, cxp = kUnwrittenInt16, cyn = kUnwrittenInt16, cyp = kUnwrittenInt16,
            czn = kUnwrittenInt16, czp = kUnwrittenInt16;
    const uint8_t r = d.Get_Envelope_Displacement(node, xn, cxn, xp, cxp, yn, cyn, yp, cyp, zn, czn, zp, czp);
    out = {SingleOut("Dx_Negative", xn),  Int16Out("Dx_Neg_combo", cxn), SingleOut("Dx_Positive", xp),
           Int16Out("Dx_Pos_combo", cxp), SingleOut("Dy_Negative", yn),  Int16Out("Dy_Neg_combo", cyn),
           SingleOut("Dy_Positive", yp),  Int16Out("Dy_Pos_combo", cyp), SingleOut("Dz_Negative", zn),
           Int16Out("Dz_Neg_combo", czn), SingleOut("Dz_Positive", zp),  Int16Out("Dz_Pos_combo", czp)};
    return MarkUnwritten(r, out);
}

uint8_t QueryPlateFlexure(clsDesignACI02& d, int32_t element, OutValues& out) {
    uint8_t curtains = kUnwrittenByte, sx = kUnwrittenByte, sy = kUnwrittenByte;
    float ax = kUnwrittenSingle, rx = kUnwrittenSingle, mx = kUnwrittenSingle, px = kUnwrittenSingle,
          ay = kUnwrittenSingle, ry = kUnwrittenSingle, my = kUnwrittenSingle, py = kUnwrittenSingle;
    int16_t cx = kUnwrittenInt16, cy = kUnwrittenInt16;
    const uint8_t r = d.Get_Envelope_PlateFlexureRFT(element, curtains, ax, rx, cx, mx, px, sx, ay, ry, cy, my, py, sy);
    out = {ByteOut("NumCurtains", curtains),   SingleOut("AreaOfSteel_x", ax), SingleOut("RatioOfSteel_x", rx),
           Int16Out("DesignComboIndex_x", cx), SingleOut("Mu_x", mx),          SingleOut("Pu_x", px),
           ByteOut("DsignStatus_x", sx),       SingleOut("AreaOfSteel_y", ay), SingleOut("RatioOfSteel_y", ry),
           Int16Out("DesignComboIndex_y", cy), SingleOut("Mu_y", my),          SingleOut("Pu_y", py),
           ByteOut("DsignStatus_y", sy)};
    return MarkUnwritten(r, out);
}

uint8_t QueryStiffenerFlexure(clsDesignACI02& d, int32_t element, OutValues& out) {
    float as = kUnwrittenSingle, ratio = kUnwrittenSingle, muy = kUnwrittenSingle, muz = kUnwrittenSingle,
          pu = kUnwrittenSingle;
    int16_t combo = kUnwrittenInt16;
    uint8_t status = kUnwrittenByte;
    const uint8_t r = d.Get_Envelope_StiffernerFlexureRFT(element, as, ratio, combo, muy, muz, pu, status);
    out = {SingleOut("As", as),
           SingleOut("RatioOfSteel", ratio),
           Int16Out("DesignComboIndex", combo),
           SingleOut("Muy", muy),
           SingleOut("Muz", muz),
           SingleOut("Pu", pu),
           ByteOut("DesignStatus", status)};
    return MarkUnwritten(r, out);
}

uint8_t QueryStiffenerShear(clsDesignACI02& d, int32_t element, OutValues& out) {
    float avy = kUnwrittenSingle, puy = kUnwrittenSingle, vuy = kUnwrittenSingle, tuy = kUnwrittenSingle,
          sy = kUnwrittenSingle, avz = kUnwrittenSingle, puz = kUnwrittenSingle, vuz = kUnwrittenSingle,
          tuz = kUnwrittenSingle, sz = kUnwrittenSingle;
    int16_t cy = kUnwrittenInt16, cz = kUnwrittenInt16;
    uint8_t status = kUnwrittenByte;
    const uint8_t r =
        d.Get_Envelope_StiffernerShearRFT(element, avy, cy, puy, vuy, tuy, sy, avz, cz, puz, vuz, tuz, sz, status);
    out = {SingleOut("AvOverS_y", avy),   Int16Out("DesignComboIndex_y", cy),
           SingleOut("Pu_y", puy),        SingleOut("Vu_y", vuy),
           SingleOut("Tu_y", tuy),        SingleOut("Spacing_y", sy),
           SingleOut("AvOverS_z", avz),   Int16Out("DesignComboIndex_z", cz),
           SingleOut("Pu_z", puz),        SingleOut("Vu_z", vuz),
           SingleOut("Tu_z", tuz),        SingleOut("Spacing_z", sz),
           ByteOut("DsignStatus", status)};
    return MarkUnwritten(r, out);
}

uint8_t QueryStiffenerTorsion(clsDesignACI02& d, int32_t element, OutValues& out) {
    float at = kUnwrittenSingle, al = kUnwrittenSingle, pu = kUnwrittenSingle, vu = kUnwrittenSingle,
          tu = kUnwrittenSingle, s = kUnwrittenSingle;
    int16_t combo = kUnwrittenInt16;
    uint8_t direction = kUnwrittenByte, status = kUnwrittenByte;
    const uint8_t r = d.Get_Envelope_StiffernerTorsionRFT(element, at, al, combo, pu, vu, tu, s, direction, status);
    out = {SingleOut("AtOverS", at),
           SingleOut("Al", al),
           Int16Out("DesignComboIndex", combo),
           SingleOut("Pu", pu),
           SingleOut("Vu", vu),
           SingleOut("Tu", tu),
           SingleOut("Spacing", s),
           ByteOut("ShearDirection", direction),
           ByteOut("DsignStatus", status)};
    return MarkUnwritten(r, out);
}

uint8_t QueryStiffenerSummary(clsDesignACI02& d, int32_t element, OutValues& out) {
    float as = kUnwrittenSingle, al = kUnwrittenSingle, avy = kUnwrittenSingle, avz = kUnwrittenSingle,
          at = kUnwrittenSingle, s = kUnwrittenSingle;
    uint8_t flex = kUnwrittenByte, shear = kUnwrittenByte;
    const uint8_t r = d.Get_Envelope_StiffernerRFTSummary(element, as, al, avy, avz, at, s, flex, shear);
    out = {SingleOut("As", as),
           SingleOut("Al", al),
           SingleOut("AvOverS_y", avy),
           SingleOut("AvOverS_z", avz),
           SingleOut("AtOverS", at),
           SingleOut("ShearSpacing", s),
           ByteOut("DesignStatus_flex", flex),
           ByteOut("DesignStatus_Shear", shear)};
    return MarkUnwritten(r, out);
}

namespace {

struct GroupQuery {
    const char* Name;
    EnvelopeQuery Run;
};

// Records 1..count of one table, each group filled by its query, in order.
void CollectTable(clsDesignACI02& d, int32_t count, std::initializer_list<GroupQuery> queries,
                  std::vector<Record>& table) {
    table.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int32_t i = 1; i <= count; ++i) {
        Record rec{i, {}};
        rec.Groups.reserve(queries.size());
        for (const GroupQuery& q : queries) {
            Group& g = rec.Groups.emplace_back(Group{q.Name, {}});
            g.Failed = q.Run(d, i, g.Fields) != 0;
        }
        table.push_back(std::move(rec));
    }
}

}  // namespace

bool CollectEnvelopes(clsDesignACI02& d, int32_t nodes, int32_t plates, int32_t stiffeners, Results& results) {
    bool ok = true;
    CollectTable(d, nodes, {{nullptr, QueryDisplacement}}, results.Nodes);
    CollectTable(d, plates, {{nullptr, QueryPlateFlexure}}, results.Plates);
    CollectTable(d, stiffeners,
                 {{"Flexure", QueryStiffenerFlexure},
                  {"Shear", QueryStiffenerShear},
                  {"Torsion", QueryStiffenerTorsion},
                  {"Summary", QueryStiffenerSummary}},
                 results.Stiffeners);
    for (const auto* list : {&results.Nodes, &results.Plates, &results.Stiffeners}) {
        for (const auto& r : *list) {
            for (const auto& g : r.Groups) { ok = ok && !g.Failed; }
        }
    }
    return ok;
}

namespace {

const char* TableOf(const std::vector<Record>& records, const Results& results) {
    return &records == &results.Nodes ? "Nodes" : &records == &results.Plates ? "Plates" : "Stiffeners";
}

const std::vector<std::string>& NamesOf(const std::vector<Record>& records, const Results& results) {
    static const std::vector<std::string> kNone;
    return &records == &results.Plates       ? results.PlateNames
           : &records == &results.Stiffeners ? results.StiffenerNames
                                             : kNone;
}

// The text of the records, built in place in a buffer of its own and appended to the results in
// pieces of a few kilobytes: one growth check per piece rather than per value.
class Chunk {
public:
    explicit Chunk(std::string& out) : out_(out) {}
    ~Chunk() { Flush(); }
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;

    void Flush() {
        out_.append(buf_, static_cast<std::size_t>(p_ - buf_));
        p_ = buf_;
    }
    void Put(char c) {
        Room(1);
        *p_++ = c;
    }
    void Put(std::string_view text) {
        if (text.size() > kSize / 4) {
            Flush();
            out_.append(text);
            return;
        }
        Room(text.size());
        std::memcpy(p_, text.data(), text.size());
        p_ += text.size();
    }
    // A JSON string literal (JsonString), spelled here when nothing in it needs an escape.
    void JsonText(std::string_view text) {
        if (!PlainJson(text)) {
            Put(JsonString(text));
            return;
        }
        Put('"');
        Put(text);
        Put('"');
    }
    void Whole(int64_t v) {
        Room(24);
        p_ = std::to_chars(p_, buf_ + kSize, v).ptr;
    }
    // The shortest text of a single (FloatText); non-finite values as to_chars spells them.
    void Real(float v) {
        Room(48);
        p_ = std::to_chars(p_, buf_ + kSize, v).ptr;
    }
    // OutValueJson, or null for a field not written.
    void JsonValue(const OutValue& v) {
        if (!v.Written || (v.Type == ParamType::Single && !std::isfinite(v.Real))) {
            Put(std::string_view("null"));
        } else if (v.Type == ParamType::Single) {
            Real(v.Real);
        } else {
            Whole(v.Whole);
        }
    }
    // OutValueCsv.
    void CsvValue(const OutValue& v) {
        if (v.Type == ParamType::Single) {
            Real(v.Real);
        } else {
            Whole(v.Whole);
        }
    }

private:
    static constexpr std::size_t kSize = 8192;
    void Room(std::size_t n) {
        if (static_cast<std::size_t>(buf_ + kSize - p_) < n) { Flush(); }
    }
    // Printable ASCII without a quote or a backslash: JsonString writes it as it is.
    static bool PlainJson(std::string_view text) noexcept {
        for (const char c : text) {
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x20 || b >= 0x80 || c == '"' || c == '\\') { return false; }
        }
        return true;
    }

    std::string& out_;
    char buf_[kSize];
    char* p_ = buf_;
};

void FieldsJson(Chunk& out, const Group& g, bool first) {
    for (const OutValue& v : g.Fields) {
        if (!first) { out.Put(std::string_view(", ")); }
        first = false;
        out.JsonText(v.Name);
        out.Put(std::string_view(": "));
        out.JsonValue(v);
    }
}

// The records of `records` appended to `text` by `write(text, begin, end)`, a large table in parts
// on threads (AppendInParts): a part is some thirty thousand values, whatever the records hold (a
// stiffener's are four times a plate's).
template <class Write>
void WriteInParts(std::string& text, const std::vector<Record>& records, Write write) {
    constexpr std::size_t kValuesPerPart = std::size_t{1} << 15;
    const std::size_t count = records.size();
    std::size_t perRecord = 1;
    if (!records.empty()) {
        for (const Group& g : records.front().Groups) { perRecord += g.Fields.size(); }
    }
    AppendInParts(text, count, count * perRecord / kValuesPerPart, write);
}

// Records [begin, end) of a table, each after its separator: the same text whichever part of the
// table it is written with.
void RecordRangeJson(std::string& text, const char* numberName, const std::vector<Record>& records,
                     const std::vector<std::string>& names, std::size_t begin, std::size_t end) {
    Chunk out(text);
    for (std::size_t i = begin; i < end; ++i) {
        const Record& r = records[i];
        out.Put(std::string_view(i == 0 ? "\n    {" : ",\n    {"));
        out.JsonText(numberName);
        out.Put(std::string_view(": "));
        out.Whole(r.Number);
        const auto at = static_cast<std::size_t>(r.Number - 1);
        if (r.Number >= 1 && at < names.size()) {
            out.Put(std::string_view(", \"Name\": "));
            out.JsonText(names[at]);
        }
        for (const auto& g : r.Groups) {
            if (g.Name == nullptr) {
                FieldsJson(out, g, false);
            } else {
                out.Put(std::string_view(", "));
                out.JsonText(g.Name);
                out.Put(std::string_view(": {"));
                FieldsJson(out, g, true);
                out.Put('}');
            }
        }
        out.Put('}');
    }
}

// A large table is written in parts on several threads (at most 8), joined in order.
void RecordsJson(std::string& text, const char* key, const char* numberName, const std::vector<Record>& records,
                 const std::vector<std::string>& names) {
    {
        Chunk out(text);
        out.Put(std::string_view(",\n  "));
        out.JsonText(key);
        out.Put(std::string_view(": ["));
    }
    WriteInParts(text, records, [&](std::string& out, std::size_t begin, std::size_t end) {
        RecordRangeJson(out, numberName, records, names, begin, end);
    });
    text += records.empty() ? "]" : "\n  ]";
}

// The unit of every reported value, per table and group, in the order the queries report them.
void UnitsJson(std::string& out, int units) {
    out += ",\n  \"UnitSystem\": ";
    if (units != 0 && units != 1) {
        out += "null,\n  \"Units\": null";
        return;
    }
    out += "{\"Units\": " + std::to_string(units) + ", \"Name\": " + JsonString(UnitSystemName(units)) + "}";
    out += ",\n  \"Units\": {";
    std::string table, group;
    bool firstField = true;
    for (const ResultField& f : ResultFields()) {
        if (table != f.Table) {
            if (!table.empty()) { out += group.empty() ? "}," : "}},"; }
            table = f.Table;
            group.clear();
            out += "\n    " + JsonString(table) + ": {";
            if (*f.Group != '\0') { out += JsonString(f.Group) + ": {"; }
            group = f.Group;
            firstField = true;
        } else if (group != f.Group) {
            // From the fields of the table itself into a group, or from one group into the next.
            out += (group.empty() ? ", " : "}, ") + JsonString(f.Group) + ": {";
            group = f.Group;
            firstField = true;
        }
        out += (firstField ? "" : ", ") + JsonString(f.Name) + ": " + JsonString(UnitOf(f.What, units));
        firstField = false;
    }
    out += group.empty() ? "}\n  }" : "}}\n  }";
}

void LegendJson(std::string& out) {
    out += ",\n  \"StatusLegend\": [";
    bool first = true;
    for (const StatusWord& w : StatusWords()) {
        out += std::string(first ? "\n    " : ",\n    ") + "{\"Code\": " + std::to_string(w.Code) +
               ", \"Name\": " + JsonString(w.Name) + ", \"Words\": " + JsonString(w.Words) +
               ", \"Passes\": " + (w.Passes ? "true" : "false") + "}";
        first = false;
    }
    out += "\n  ]";
}

void CombinationsJson(std::string& out, const Results& results) {
    if (results.ComboNames.empty() && results.ComboTypes.empty()) { return; }
    out += ",\n  \"Combinations\": [";
    const std::size_t n = std::max(results.ComboNames.size(), results.ComboTypes.size());
    for (std::size_t c = 0; c < n; ++c) {
        out += (c == 0 ? "\n    {" : ",\n    {") + std::string("\"Combination\": ") + std::to_string(c + 1);
        if (c < results.ComboNames.size()) { out += ", \"Name\": " + JsonString(results.ComboNames[c]); }
        if (c < results.ComboTypes.size()) { out += ", \"Type\": " + std::to_string(results.ComboTypes[c]); }
        out += "}";
    }
    out += n == 0 ? "]" : "\n  ]";
}

// A CSV cell of text: quoted when it holds a comma, a double quote or a line break. Text that a
// spreadsheet would take for a formula (a first character = + - @, a tab or a carriage return) gets a
// leading single quote inside the quotes, so that it is shown as text and never run. Numbers are
// written elsewhere and stay numbers, negative ones too.
std::string CsvCell(const std::string& text) {
    const bool formula = !text.empty() && std::strchr("=+-@\t\r", text.front()) != nullptr;
    if (!formula && text.find_first_of(",\"\r\n") == std::string::npos) { return text; }
    std::string out = formula ? "\"'" : "\"";
    for (const char c : text) { out += c == '"' ? std::string("\"\"") : std::string(1, c); }
    return out + "\"";
}

// Columns after the number: the name when the model names its elements, then every value with its
// unit in brackets; a status is followed by its plain words and, when the model names its
// combinations, a combination number by its name.
std::string RecordsCsv(const char* numberName, const std::vector<Record>& records, const Results& results) {
    const std::string table = TableOf(records, results);
    const std::vector<std::string>& names = NamesOf(records, results);
    const bool comboNames = !results.ComboNames.empty();
    std::string out = numberName;
    if (!names.empty()) { out += ",Name"; }
    // The Capacity group is there only when the model was at hand (not for a block read back).
    const auto present = [&records](const char* group) {
        if (std::strcmp(group, "Capacity") != 0) { return true; }
        if (records.empty()) { return false; }
        for (const Group& g : records.front().Groups) {
            if (g.Name != nullptr && std::strcmp(g.Name, group) == 0) { return true; }
        }
        return false;
    };
    for (const ResultField& f : ResultFields()) {
        if (table != f.Table || !present(f.Group)) { continue; }
        const std::string column = *f.Group == '\0' ? std::string(f.Name) : std::string(f.Group) + "." + f.Name;
        const std::string unit = UnitOf(f.What, results.Units);
        out += ',';
        out += CsvCell(unit.empty() ? column : column + " [" + unit + "]");
        if (f.IsStatus || f.NegativeWords != nullptr) { out += "," + column + "_Text"; }
        if (f.IsCombination && comboNames) { out += "," + column + "_Name"; }
    }
    out += "\n";
    // Rows [begin, end) into `text`, each part with its own look-ups: a large table is written in
    // parts on several threads (at most 8), joined in order.
    const auto writeRows = [&](std::string& text, std::size_t begin, std::size_t end) {
        // What the rows need of each column, found once for the layout of a record (every record of a
        // table has its queries' layout; another is looked up afresh), and each status's and
        // combination's cell once.
        struct Column {
            const char* Group;
            const char* Name;
            const ResultField* Field;
        };
        std::vector<Column> columns;
        std::vector<std::string> statusCells(256), comboCells(results.ComboNames.size());
        std::vector<bool> statusDone(256, false), comboDone(results.ComboNames.size(), false);
        const auto statusCell = [&](int32_t code) -> const std::string& {
            if (code < 0 || code > 255) {
                statusCells.emplace_back(CsvCell(StatusText(code)));
                return statusCells.back();
            }
            const auto c = static_cast<std::size_t>(code);
            if (!statusDone[c]) { statusCells[c] = CsvCell(StatusText(code)), statusDone[c] = true; }
            return statusCells[c];
        };
        const std::string noName;
        const auto comboCell = [&](int32_t combo) -> const std::string& {
            const auto at = static_cast<std::size_t>(combo - 1);
            if (combo < 1 || at >= comboCells.size()) { return noName; }
            if (!comboDone[at]) { comboCells[at] = CsvCell(results.ComboNames[at]), comboDone[at] = true; }
            return comboCells[at];
        };
        Chunk rows(text);
        for (std::size_t i = begin; i < end; ++i) {
            const Record& r = records[i];
            rows.Whole(r.Number);
            const auto at = static_cast<std::size_t>(r.Number - 1);
            if (!names.empty()) {
                rows.Put(',');
                rows.Put(r.Number >= 1 && at < names.size() ? CsvCell(names[at]) : std::string());
            }
            std::size_t k = 0;
            for (const auto& g : r.Groups) {
                const char* group = g.Name == nullptr ? "" : g.Name;
                for (const OutValue& v : g.Fields) {
                    if (k == columns.size()) { columns.push_back({nullptr, nullptr, nullptr}); }
                    Column& col = columns[k++];
                    if (col.Group != group || col.Name != v.Name) {
                        col = {group, v.Name, FindResultField(table, group, v.Name)};
                    }
                    const ResultField* f = col.Field;
                    const bool written = v.Written;
                    rows.Put(',');
                    // A marker is no quantity: its cell stays empty and its words follow it.
                    const bool marker =
                        f != nullptr && f->NegativeWords != nullptr && v.Type == ParamType::Single && v.Real < 0;
                    if (written && !marker) { rows.CsvValue(v); }
                    if (f != nullptr && f->NegativeWords != nullptr) {
                        rows.Put(',');
                        if (written && marker) { rows.Put(CsvCell(f->NegativeWords)); }
                    }
                    if (f != nullptr && f->IsStatus) {
                        rows.Put(',');
                        if (written) { rows.Put(statusCell(v.Whole)); }
                    }
                    if (f != nullptr && f->IsCombination && comboNames) {
                        rows.Put(',');
                        if (written) { rows.Put(comboCell(v.Whole)); }
                    }
                }
            }
            rows.Put('\n');
        }
        rows.Flush();
    };
    WriteInParts(out, records, writeRows);
    return out;
}

}  // namespace

std::string ResultsJson(const Results& results) {
    std::string out = "{\n  \"FormatVersion\": " + std::to_string(kResultsFormatVersion) +
                      ",\n  \"EngineVersion\": " + JsonString(VARNEL_VERSION) +
                      ",\n  \"DesignDone\": " + std::to_string(results.DesignDone) + ",\n  \"Messages\": [";
    for (std::size_t i = 0; i < results.Messages.size(); ++i) {
        out += (i == 0 ? "\n    " : ",\n    ") + JsonString(results.Messages[i]);
    }
    out += results.Messages.empty() ? "]" : "\n  ]";
    // About the size the records take, so that the text grows once or twice rather than twenty times.
    out.reserve(out.size() + 4096 + results.Nodes.size() * 340 + results.Plates.size() * 380 +
                results.Stiffeners.size() * 1400);
    AdviseHugePages(out.data(), out.capacity());
    RecordsJson(out, "Nodes", "Node", results.Nodes, {});
    RecordsJson(out, "Plates", "Element", results.Plates, results.PlateNames);
    RecordsJson(out, "Stiffeners", "Element", results.Stiffeners, results.StiffenerNames);
    CombinationsJson(out, results);
    UnitsJson(out, results.Units);
    LegendJson(out);
    for (const auto& [key, value] : results.Sections) { out += ",\n  " + JsonString(key) + ": " + value; }
    out += "\n}\n";
    return out;
}

std::vector<std::string> ResultsCsv(const Results& results) {
    return {RecordsCsv("Node", results.Nodes, results), RecordsCsv("Element", results.Plates, results),
            RecordsCsv("Element", results.Stiffeners, results)};
}

}  // namespace varnel::cli
