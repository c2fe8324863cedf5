#include "io/ModelFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <utility>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include "io/TableSpans.h"
#include "io/TableText.h"
#include "io/TextOut.h"
#include "platform/HugePages.h"
#include "platform/Parallel.h"

namespace varnel::cli {

namespace {

using nlohmann::json;

// The engine keeps its counts in 16 bits.
constexpr int64_t kCountLimit = kEngineCountLimit;

// Where a value sits: a chain of keys and indices on the stack, turned into text only for a message.
struct Where {
    const Where* parent;
    std::string_view key;
    std::size_t index;
    bool isKey;
};
Where At(const Where* parent, std::string_view key) { return {parent, key, 0, true}; }
Where At(const Where* parent, std::size_t index) { return {parent, {}, index, false}; }

std::string PathText(const Where* w) {
    if (w == nullptr) { return "$"; }
    std::string p = PathText(w->parent);
    if (w->isKey) {
        p += '.';
        p += w->key;
    } else {
        p += "[" + std::to_string(w->index) + "]";
    }
    return p;
}

std::string Shortened(std::string_view s) {
    return s.size() > 40 ? std::string(s.substr(0, 40)) + "..." : std::string(s);
}
std::string DescribeString(std::string_view s) { return "the string " + JsonString(Shortened(s)); }

// A number as the tree reader printed it (1e39 as 1e+39); one beyond the double range as written.
std::string DescribeNumber(std::string_view token) {
    while (!token.empty() &&
           (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r')) {
        token.remove_suffix(1);
    }
    try {
        return json::parse(token).dump();
    } catch (const json::exception&) { return Shortened(token); }
}

// A refusal names the file (when the text came from one).
std::string Named(const std::string& file, const std::string& what) { return file.empty() ? what : file + ": " + what; }

std::string LineAndColumn(std::string_view text, std::size_t stop) {
    std::size_t line = 1, column = 1;
    stop = std::min(stop, text.size());
    for (std::size_t i = 0; i < stop; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// simdjson refuses some texts before it reads any value (bytes that are not UTF-8, for one); it then
// has no place in the text to give, so the place of a stray byte is found here.
std::string NotIndexed(std::string_view text, simdjson::error_code e) {
    if (e == simdjson::MEMALLOC) { throw std::bad_alloc(); }  // not the text's fault (LoadModel says so)
    if (e == simdjson::UTF8_ERROR) {
        for (std::size_t i = 0; i < text.size();) {
            const std::size_t n = Utf8SequenceAt(text, i);
            if (n == 0) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(text[i])));
                return "malformed JSON at " + LineAndColumn(text, i) + ": a byte that is not UTF-8 (" + esc + ")";
            }
            i += n;
        }
    }
    return std::string("malformed JSON: ") + simdjson::error_message(e);
}

// The quick pass gives up on the first thing it does not like; the careful pass then finds the
// first fault in a fixed order and says what it is.
struct GiveUp {};

// JSON text has no NUL byte; some readers stop there and take what came before.
void RefuseNul(const std::string& file, const simdjson::padded_string& text) {
    if (const void* nul = std::memchr(text.data(), 0, text.size())) {
        const auto at = static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
        throw InputError(Named(file, "malformed JSON at " + LineAndColumn(text, at) + ": a NUL byte"));
    }
}

// An input file: refused when it is not a regular file or when it is larger than the limit.
simdjson::padded_string ReadRegularFile(const std::string& path, const char* what, uint64_t limit, int threads = 1) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) { throw InputError("cannot open " + std::string(what) + " '" + path + "': " + std::strerror(errno)); }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    const std::string cannot = "cannot read " + std::string(what) + " '" + path + "': ";
    struct stat st {};
    if (::fstat(fd, &st) != 0) { throw InputError(cannot + std::strerror(errno)); }
    if (S_ISDIR(st.st_mode)) { throw InputError(cannot + "it is a directory"); }
    if (!S_ISREG(st.st_mode)) { throw InputError(cannot + "not a regular file"); }
    const auto size = static_cast<uint64_t>(st.st_size);
    if (size > limit) {
        throw InputError(cannot + std::to_string(size) + " bytes, more than the input limit of " +
                         std::to_string(limit / kMiB) + " MiB (--max-input-mib raises it)");
    }
    simdjson::padded_string text(static_cast<std::size_t>(size));
    // The buffer's allocation fails without a word: read() would then say "Bad address".
    if (text.data() == nullptr) { throw std::bad_alloc(); }
    AdviseHugePages(text.data(), text.size());
    // A large file is read in parts on several threads: the copy out of the page cache and the
    // first touch of the buffer's pages were a fifth of reading a model. A part that meets the end
    // early (the file shrank) leaves it to the plain read below.
    constexpr std::size_t kPartBytes = std::size_t{8} << 20;
    const std::size_t parts =
        std::min<std::size_t>(text.size() / kPartBytes, static_cast<std::size_t>(std::max(threads, 1)));
    if (parts > 1) {
        std::vector<int> errors(parts, 0);
        std::vector<char> short_(parts, 0);
        const auto part = [&](std::size_t k) {
            std::size_t at = text.size() * k / parts;
            const std::size_t end = text.size() * (k + 1) / parts;
            while (at < end) {
                const ssize_t n = ::pread(fd, text.data() + at, end - at, static_cast<off_t>(at));
                if (n < 0 && errno == EINTR) { continue; }
                if (n < 0) {
                    errors[k] = errno;
                    return;
                }
                if (n == 0) {
                    short_[k] = 1;
                    return;
                }
                at += static_cast<std::size_t>(n);
            }
        };
        OnThreads(parts, part);
        for (const int e : errors) {
            if (e != 0) { throw InputError(cannot + std::strerror(e)); }
        }
        if (std::find(short_.begin(), short_.end(), 1) == short_.end()) { return text; }
    }
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) { continue; }
        if (n < 0) { throw InputError(cannot + std::strerror(errno)); }
        if (n == 0) { break; }
        got += static_cast<std::size_t>(n);
    }
    if (got < text.size()) { text = simdjson::padded_string(text.data(), got); }  // it shrank meanwhile
    return text;
}

// The model or analysis file; also refused when it holds a NUL byte (JSON text has none; some
// readers stop there and take what came before).
simdjson::padded_string ReadInput(const std::string& path, const char* what, uint64_t limit, int threads) {
    simdjson::padded_string text = ReadRegularFile(path, what, limit, threads);
    RefuseNul(path, text);
    // A byte order mark is allowed before JSON text.
    if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) {
        text = simdjson::padded_string(text.data() + 3, text.size() - 3);
    }
    return text;
}

int ThreadsFor(int32_t asked) {
    return asked > 0 ? asked : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1U, 8U));
}

// The text being read, and where it came from. The quick pass gives back the pages of text it has
// passed while the tables fill, so that a large model is not held twice (as text and as tables); the
// careful pass then reads the file anew. Text held in memory is never given back.
class Source {
public:
    // `threads` (0: one per core, at most 8) read the file and its large tables.
    Source(std::string file, const char* what, uint64_t limit, int32_t threads)
        : file_(std::move(file)),
          what_(what),
          limit_(limit),
          threads_(ThreadsFor(threads)),
          text_(ReadInput(file_, what_, limit_, threads_)) {}
    Source(const std::string& text, int32_t threads) : what_(""), threads_(ThreadsFor(threads)), text_(text) {
        RefuseNul("", text_);
    }

    const std::string& File() const { return file_; }
    // How many threads the quick pass may read a large analysis table on.
    [[nodiscard]] int Threads() const { return threads_; }
    const simdjson::padded_string& Text() {
        if (givenBack_ > 0) {
            text_ = ReadInput(file_, what_, limit_, threads_);
            givenBack_ = 0;
        }
        return text_;
    }
    // The quick pass has read everything before `upTo`.
    void Passed(const char* upTo) {
        constexpr std::size_t kMargin = std::size_t{1} << 16, kStep = std::size_t{4} << 20;
        if (file_.empty() || upTo < text_.data() + kMargin || upTo > text_.data() + text_.size()) { return; }
        const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        const auto base = reinterpret_cast<std::uintptr_t>(text_.data());
        const std::uintptr_t from = (base + givenBack_ + page - 1) & ~(page - 1);
        const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(upTo) - kMargin) & ~(page - 1);
        if (to < from + kStep) { return; }
        if (::madvise(text_.data() + (from - base), to - from, MADV_DONTNEED) == 0) { givenBack_ = to - base; }
    }

private:
    std::string file_;
    const char* what_;
    uint64_t limit_ = 0;
    int threads_ = 1;
    simdjson::padded_string text_;
    std::size_t givenBack_ = 0;  // bytes from the start whose pages went back
};

// The careful pass's first step: the syntax and duplicate keys, reported as the tree reader of
// earlier versions did (its words, line and column). JSON allows a key twice in one object and keeps
// one of the values; a model must not, since the other value would be dropped without a word.
class SyntaxCheck : public nlohmann::json_sax<json> {
public:
    SyntaxCheck(const std::string& file, std::string_view text) : file_(file), text_(text) {}

    bool null() override { return NextElement(); }
    bool boolean(bool) override { return NextElement(); }
    bool number_integer(number_integer_t) override { return NextElement(); }
    bool number_unsigned(number_unsigned_t) override { return NextElement(); }
    bool number_float(number_float_t, const string_t&) override { return NextElement(); }
    bool string(string_t&) override { return NextElement(); }
    bool binary(binary_t&) override { return NextElement(); }
    bool start_object(std::size_t) override {
        frames_.push_back({true, {}, {}, 0});
        return true;
    }
    bool start_array(std::size_t) override {
        frames_.push_back({false, {}, {}, 0});
        return true;
    }
    bool end_object() override { return End(); }
    bool end_array() override { return End(); }
    bool key(string_t& key) override {
        Frame& f = frames_.back();
        if (!f.keys.insert(key).second) {
            throw InputError(Named(file_, PathOfTop() + ": key " + JsonString(key) + " given twice"));
        }
        f.lastKey = key;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
        // A number beyond the double range is no syntax error: the value's check names it.
        if (e.id == 406) {
            stoppedAtHugeNumber_ = true;
            return false;
        }
        const std::size_t stop = position > 0 ? position - 1 : 0;
        throw InputError(Named(file_, "malformed JSON at " + LineAndColumn(text_, stop) + ": " + Reason(e.what())));
    }

    // The reader stops at a number beyond the double range; the rest of the text is then checked
    // with such numbers as zeros (CheckSyntax).
    bool StoppedAtHugeNumber() const { return stoppedAtHugeNumber_; }

private:
    // The reader's words after its "parse error at line L, column C: ".
    static std::string Reason(std::string_view what) {
        const std::size_t column = what.find(", column ");
        const std::size_t colon = what.find(": ", column == std::string_view::npos ? 0 : column);
        if (colon != std::string_view::npos) { what.remove_prefix(colon + 2); }
        return JsonReaderWords(what);
    }

    struct Frame {
        bool object;
        std::set<std::string> keys;
        std::string lastKey;
        std::size_t index;
    };
    bool NextElement() {
        if (!frames_.empty() && !frames_.back().object) { ++frames_.back().index; }
        return true;
    }
    bool End() {
        frames_.pop_back();
        return NextElement();
    }
    // The path of the innermost open object.
    std::string PathOfTop() const {
        std::string p = "$";
        for (std::size_t i = 0; i + 1 < frames_.size(); ++i) {
            p += frames_[i].object ? "." + frames_[i].lastKey : "[" + std::to_string(frames_[i].index) + "]";
        }
        return p;
    }

    const std::string& file_;
    std::string_view text_;
    std::vector<Frame> frames_;
    bool stoppedAtHugeNumber_ = false;
};

// The text with every number beyond the double range written as a 0 and blanks, so that lines and
// columns stay where they were.
std::string WithoutHugeNumbers(std::string_view text) {
    std::string out(text);
    bool inString = false;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t end = i + 1;
            while (end < out.size() && out[end] != '\0' && std::strchr("0123456789+-.eE", out[end]) != nullptr) {
                ++end;
            }
            const std::string token = out.substr(i, end - i);
            if (!std::isfinite(std::strtod(token.c_str(), nullptr))) {
                out.replace(i, end - i, "0" + std::string(end - i - 1, ' '));
            }
            i = end - 1;
        }
    }
    return out;
}

// The syntax and the keys given twice, in the order of the text.
void CheckSyntax(const std::string& file, std::string_view text) {
    SyntaxCheck check(file, text);
    if (json::sax_parse(text.begin(), text.end(), &check) || !check.StoppedAtHugeNumber()) { return; }
    const std::string rest = WithoutHugeNumbers(text);
    SyntaxCheck again(file, rest);
    json::sax_parse(rest.begin(), rest.end(), &again);
}

template <std::size_t N>
bool Known(std::string_view key, const std::string_view (&keys)[N]) {
    for (const auto k : keys) {
        if (key == k) { return true; }
    }
    return false;
}

enum class Range : uint8_t { Any, AboveZero, ZeroOrMore, Percent };

bool InRange(float v, Range range) {
    switch (range) {
    case Range::Any: return true;
    case Range::AboveZero: return v > 0;
    case Range::ZeroOrMore: return v >= 0;
    case Range::Percent: return v >= 0 && v <= 100;
    }
    return true;
}
const char* RangeText(Range range) {
    switch (range) {
    case Range::AboveZero: return "a number above 0";
    case Range::ZeroOrMore: return "a number 0 or more";
    case Range::Percent: return "a number 0..100 (percent)";
    case Range::Any: break;
    }
    return "a number within the single-precision range";
}

// Values the engine checks itself (curtains, section kinds, bar arrangements, covers) take any
// value here, so that its own messages come back; values it takes as they are must make sense.
template <class Record>
struct Field {
    const char* name;
    std::variant<float Record::*, uint8_t Record::*> member;
    Range range = Range::Any;
};

const Field<PlateInput> kPlateFields[] = {
    {"Thickness", &PlateInput::Thickness, Range::AboveZero},
    {"fc", &PlateInput::fc, Range::AboveZero},
    {"fy", &PlateInput::fy, Range::AboveZero},
    {"Es", &PlateInput::Es, Range::AboveZero},
    {"MinRatioOfRFT", &PlateInput::MinRatioOfRFT, Range::Percent},
    {"MaxRatioOfRFT", &PlateInput::MaxRatioOfRFT, Range::Percent},
    {"MinRatioOfRFT_v", &PlateInput::MinRatioOfRFT_v, Range::Percent},
    {"MaxRatioOfRFT_v", &PlateInput::MaxRatioOfRFT_v, Range::Percent},
    {"NumCurtains", &PlateInput::NumCurtains},
    {"CoverToRFT_X", &PlateInput::CoverToRFT_X},
    {"CoverToRFT_Y", &PlateInput::CoverToRFT_Y},
};

const Field<StiffenerInput> kStiffenerFields[] = {
    {"SectionType", &StiffenerInput::SectionType},
    {"SectionProjection", &StiffenerInput::SectionProjection},
    {"SectionWidth", &StiffenerInput::SectionWidth, Range::AboveZero},
    {"sectionHeight", &StiffenerInput::sectionHeight, Range::AboveZero},  // rectangular webs only
    {"LeftFlangeWidth", &StiffenerInput::LeftFlangeWidth, Range::ZeroOrMore},
    {"LeftFlangeThickness", &StiffenerInput::LeftFlangeThickness, Range::ZeroOrMore},
    {"RightFlangeWidth", &StiffenerInput::RightFlangeWidth, Range::ZeroOrMore},
    {"RightFlangeThickness", &StiffenerInput::RightFlangeThickness, Range::ZeroOrMore},
    {"fc", &StiffenerInput::fc, Range::AboveZero},
    {"density", &StiffenerInput::density, Range::AboveZero},
    {"fy", &StiffenerInput::fy, Range::AboveZero},
    {"Es", &StiffenerInput::Es, Range::AboveZero},
    {"MinRatioOfRFT", &StiffenerInput::MinRatioOfRFT, Range::Percent},
    {"MaxRatioOfRFT", &StiffenerInput::MaxRatioOfRFT, Range::Percent},
    {"RFTType", &StiffenerInput::RFTType},
    {"Cover_Z", &StiffenerInput::Cover_Z},
    {"Cover_Y", &StiffenerInput::Cover_Y},
    {"Cover_Z_st", &StiffenerInput::Cover_Z_st, Range::ZeroOrMore},
    {"Cover_Y_st", &StiffenerInput::Cover_Y_st, Range::ZeroOrMore},
    {"DesignAsColumn", &StiffenerInput::DesignAsColumn},
};

// A circular web takes its height from its width, and an unknown web shape is the engine's to
// refuse: the height must make sense for a rectangular web only.
Range RangeOf(const Field<PlateInput>& f, const PlateInput&) { return f.range; }
Range RangeOf(const Field<StiffenerInput>& f, const StiffenerInput& s) {
    if (f.member == decltype(f.member)(&StiffenerInput::sectionHeight) && s.SectionType != 0) { return Range::Any; }
    return f.range;
}

struct Counts {
    int64_t nodes = -1, plates = -1, stiffeners = -1;
    int32_t combos = -1;
};

struct AnalysisRead {
    AnalysisInput a;
    bool present[4] = {false, false, false, false};
    int32_t combos = -1;  // as the tables have it; -1 when no table has a row
};

constexpr std::string_view kAnalysisKeys[] = {"Available", "NodeDisplacements", "PlateForces", "StiffenerForces",
                                              "PlateForceSlopes"};

// The quick pass reads the geometry in the file's order, perhaps before the counts: it checks it
// against them at the end.
bool GeometryFits(const GeometryInput& g, Counts counts) {
    if (counts.nodes >= 0 && g.NodeCoordinates.size() != static_cast<std::size_t>(counts.nodes)) { return false; }
    if (g.PlateNodes.size() != static_cast<std::size_t>(counts.plates)) { return false; }
    if (g.StiffenerNodes.size() != static_cast<std::size_t>(counts.stiffeners)) { return false; }
    const auto n = static_cast<int64_t>(g.NodeCoordinates.size());
    for (const auto& p : g.PlateNodes) {
        for (const auto node : p) {
            if (node > n) { return false; }
        }
    }
    for (const auto& s : g.StiffenerNodes) {
        if (s[0] > n || s[1] > n) { return false; }
    }
    return true;
}

bool AnalysisFits(const AnalysisRead& read, Counts counts) {
    const int64_t lengths[] = {counts.nodes, counts.plates, counts.stiffeners};
    const int32_t rows[] = {read.a.Nodes, read.a.Plates, read.a.Stiffeners};
    for (std::size_t t = 0; t < 3; ++t) {
        if (read.present[t] && lengths[t] >= 0 && rows[t] != lengths[t]) { return false; }
    }
    if (read.present[3] && counts.plates >= 0 && read.a.PlateSlopeRows != counts.plates) { return false; }
    return read.combos < 0 || read.combos == counts.combos;
}

// The title block's fields of the optional `Project` object, each a string.
constexpr std::string_view kProjectKeys[] = {"Name",     "Number",  "Structure", "Client",
                                             "Engineer", "Checker", "Revision",  "Date"};
constexpr std::string ProjectInput::*kProjectFields[] = {&ProjectInput::Name,      &ProjectInput::Number,
                                                         &ProjectInput::Structure, &ProjectInput::Client,
                                                         &ProjectInput::Engineer,  &ProjectInput::Checker,
                                                         &ProjectInput::Revision,  &ProjectInput::Date};

using namespace model_keys;  // NOLINT(google-build-using-namespace)

const char* const kModelExpected[] = {"a string",
                                      "an integer 0..255 (byte)",
                                      "a 32-bit integer",
                                      "an array of integers 0..255, one per combination",
                                      "an array of strings, one per combination",
                                      "an array of element objects",
                                      "an array of element objects",
                                      "an object",
                                      "an object or the path of an analysis file",
                                      "an object",
                                      "an object",
                                      "an array of strings, one per combination",
                                      "an object"};

struct ModelRead {
    ModelInput m;
    std::optional<std::string> analysisFile;
};

void Ignore(simdjson::error_code) {}

}  // namespace

void CheckJsonKeys(const std::string& file, std::string_view text) { CheckSyntax(file, text); }

// The passes over the parsed text, with simdjson's kernel for the machine the host is built for.
namespace {
namespace sj = simdjson::ondemand;
#include "io/ModelReader.inc"
}  // namespace

std::string NameFault(std::string_view name) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < name.size(); ++characters) {
        const std::size_t n = std::max<std::size_t>(Utf8SequenceAt(name, i), 1);
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte < 0x20 || byte == 0x7F || (n == 2 && byte == 0xC2 && static_cast<unsigned char>(name[i + 1]) < 0xA0)) {
            return "holds a control character (" + Utf8Shown(name.substr(i, n)) + ")";
        }
        i += n;
    }
    if (characters > kLongestName) {
        return "has " + std::to_string(characters) + " characters, more than the " + std::to_string(kLongestName) +
               " a name may have";
    }
    return {};
}

namespace {

// Names are checked after everything else, so that a model with an older fault gets its old message.
void CheckNames(const std::string& file, const ModelInput& m) {
    const auto check = [&](const std::vector<std::string>& names, const char* path, const char* what, bool field) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (const std::string why = NameFault(names[i]); !why.empty()) {
                const std::string at = std::string(path) + "[" + std::to_string(i) + "]" + (field ? ".Name" : "");
                throw InputError(Named(file, at + ": the name of " + what + " " + std::to_string(i + 1) + " " + why));
            }
        }
    };
    check(m.PlateNames, "$.PlateElements", "plate element", true);
    check(m.StiffenerNames, "$.StiffenerElements", "stiffener element", true);
    check(m.ComboNames, "$.ComboNames", "combination", false);
}

ModelRead Checked(ModelRead read, const std::string& file) {
    CheckNames(file, read.m);
    return read;
}

ModelInput WithAnalysisFile(ModelRead read, const InputLimits& limits) {
    if (read.analysisFile) {
        const ModelInput& m = read.m;
        Counts counts;
        if (m.NumNodes >= 1) { counts.nodes = m.NumNodes; }
        counts.plates = static_cast<int64_t>(m.PlateElements.size());
        counts.stiffeners = static_cast<int64_t>(m.StiffenerElements.size());
        counts.combos = static_cast<int32_t>(m.ComboType.size());
        const std::string& file = *read.analysisFile;
        Source source(file, "analysis file", limits.maxInputBytes, limits.readThreads);
        read.m.Analysis = ParseAnalysisText(source, counts).a;
    }
    return std::move(read.m);
}

}  // namespace

namespace {

// Memory that runs out while a file is read is no fault of the file: it is said as such (exit status
// 1 at the command line, not 2), with the file's size.
template <class Read>
auto ReadingWithin(const std::string& name, std::size_t bytes, Read read) {
    try {
        return read();
    } catch (const std::bad_alloc&) { throw OutOfMemoryReading(name, bytes); } catch (const std::length_error&) {
        throw OutOfMemoryReading(name, bytes);
    }
}

std::size_t FileBytes(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

}  // namespace

OutOfMemoryReading::OutOfMemoryReading(const std::string& name, std::size_t bytes)
    : std::runtime_error("out of memory reading " + name + " (" + std::to_string((bytes + kMiB - 1) / kMiB) + " MiB)") {
}

ModelInput LoadModel(const std::string& path, const InputLimits& limits) {
    const std::string baseDir = std::filesystem::path(path).parent_path().string();
    return ReadingWithin(path, FileBytes(path), [&] {
        Source source(path, "model file", limits.maxInputBytes, limits.readThreads);
        return WithAnalysisFile(Checked(ParseModelText(source, baseDir), path), limits);
    });
}

ModelInput ParseModel(const std::string& text, const std::string& baseDir, const InputLimits& limits) {
    return ReadingWithin("the model", text.size(), [&] {
        Source source(text, limits.readThreads);
        return WithAnalysisFile(Checked(ParseModelText(source, baseDir), ""), limits);
    });
}

namespace detail {

// The careful pass alone, for the test that both passes read every text alike.
ModelInput ParseModelCarefully(const std::string& text, const std::string& baseDir) {
    Source source(text, 1);
    return WithAnalysisFile(Checked(ParseModelText(source, baseDir, true), ""), InputLimits{});
}

ReadingPass LastReadingPass() { return lastPass; }

}  // namespace detail

std::string ReadInputFile(const std::string& path, const char* what, const InputLimits& limits) {
    return ReadingWithin(path, FileBytes(path), [&] {
        const simdjson::padded_string text =
            ReadRegularFile(path, what, limits.maxInputBytes, ThreadsFor(limits.readThreads));
        return std::string(text.data(), text.size());
    });
}

AnalysisInput LoadAnalysis(const std::string& path, const InputLimits& limits) {
    return ReadingWithin(path, FileBytes(path), [&] {
        Source source(path, "analysis file", limits.maxInputBytes, limits.readThreads);
        return ParseAnalysisText(source, Counts{}).a;
    });
}

namespace {

template <class Record, std::size_t N>
void WriteElements(std::string& out, const std::vector<Record>& elements, const Field<Record> (&fields)[N],
                   const std::vector<std::string>& names, const std::vector<std::string>& zones) {
    out += "[";
    for (std::size_t i = 0; i < elements.size(); ++i) {
        out += i == 0 ? "\n    {" : ",\n    {";
        if (i < names.size()) { out += "\"Name\": " + JsonString(names[i]) + ", "; }
        if (i < zones.size()) { out += "\"Zone\": " + JsonString(zones[i]) + ", "; }
        bool first = true;
        for (const auto& f : fields) {
            out += first ? "" : ", ";
            first = false;
            out += JsonString(f.name) + ": ";
            if (const auto* fp = std::get_if<float Record::*>(&f.member)) {
                out += FloatJson(elements[i].*(*fp));
            } else {
                out += std::to_string(elements[i].*std::get<uint8_t Record::*>(f.member));
            }
        }
        out += "}";
    }
    out += elements.empty() ? "]" : "\n  ]";
}

void WriteTable(std::string& out, const std::vector<float>& values, int32_t count, int32_t combos, std::size_t width) {
    out += "[";
    std::size_t k = 0;
    for (int32_t i = 0; i < count; ++i) {
        out += i == 0 ? "\n      [" : ",\n      [";
        for (int32_t c = 0; c < combos; ++c) {
            out += c == 0 ? "[" : ", [";
            for (std::size_t j = 0; j < width; ++j) {
                out += j == 0 ? "" : ", ";
                out += FloatJson(values[k++]);
            }
            out += "]";
        }
        out += "]";
    }
    out += count == 0 ? "]" : "\n    ]";
}

}  // namespace

namespace {

template <class Record, std::size_t N>
std::vector<ElementKey<Record>> KeysOf(const Field<Record> (&fields)[N]) {
    std::vector<ElementKey<Record>> keys;
    for (const auto& f : fields) {
        ElementKey<Record> k{f.name};
        if (const auto* fp = std::get_if<float Record::*>(&f.member)) {
            k.Real = *fp;
        } else {
            k.Byte = std::get<uint8_t Record::*>(f.member);
        }
        keys.push_back(k);
    }
    return keys;
}

template <class Record, std::size_t N>
bool AllInRange(const Record& rec, const Field<Record> (&fields)[N]) {
    for (const auto& f : fields) {
        if (const auto* fp = std::get_if<float Record::*>(&f.member);
            fp != nullptr && !InRange(rec.*(*fp), RangeOf(f, rec))) {
            return false;
        }
    }
    return true;
}

}  // namespace

const std::vector<ElementKey<PlateInput>>& PlateElementKeys() {
    static const auto keys = KeysOf(kPlateFields);
    return keys;
}
const std::vector<ElementKey<StiffenerInput>>& StiffenerElementKeys() {
    static const auto keys = KeysOf(kStiffenerFields);
    return keys;
}
bool ReaderTakes(const PlateInput& plate) { return AllInRange(plate, kPlateFields); }
bool ReaderTakes(const StiffenerInput& stiffener) { return AllInRange(stiffener, kStiffenerFields); }

std::string ModelJson(const ModelInput& m) {
    std::string out = "{\n";
    if (!m.Description.empty()) { out += "  \"Description\": " + JsonString(m.Description) + ",\n"; }
    out += "  \"Units\": " + std::to_string(m.Units) + ",\n  \"NumNodes\": " + std::to_string(m.NumNodes) +
           ",\n  \"ComboType\": [";
    for (std::size_t i = 0; i < m.ComboType.size(); ++i) {
        out += (i == 0 ? "" : ", ") + std::to_string(m.ComboType[i]);
    }
    out += "],\n";
    if (!m.ComboNames.empty()) {
        out += "  \"ComboNames\": [";
        for (std::size_t i = 0; i < m.ComboNames.size(); ++i) {
            out += (i == 0 ? "" : ", ") + JsonString(m.ComboNames[i]);
        }
        out += "],\n";
    }
    out += "  \"PlateElements\": ";
    WriteElements(out, m.PlateElements, kPlateFields, m.PlateNames, m.PlateZones);
    out += ",\n  \"StiffenerElements\": ";
    WriteElements(out, m.StiffenerElements, kStiffenerFields, m.StiffenerNames, m.StiffenerZones);
    if (m.Geometry) {
        const auto& g = *m.Geometry;
        out += ",\n  \"Geometry\": {\n    \"NodeCoordinates\": [";
        for (std::size_t i = 0; i < g.NodeCoordinates.size(); ++i) {
            const auto& p = g.NodeCoordinates[i];
            out += (i == 0 ? "[" : ", [") + FloatJson(p[0]) + ", " + FloatJson(p[1]) + ", " + FloatJson(p[2]) + "]";
        }
        out += "],\n    \"PlateNodes\": [";
        for (std::size_t i = 0; i < g.PlateNodes.size(); ++i) {
            out += i == 0 ? "[" : ", [";
            for (std::size_t k = 0; k < g.PlateNodes[i].size(); ++k) {
                out += (k == 0 ? "" : ", ") + std::to_string(g.PlateNodes[i][k]);
            }
            out += "]";
        }
        out += "],\n    \"StiffenerNodes\": [";
        for (std::size_t i = 0; i < g.StiffenerNodes.size(); ++i) {
            out += (i == 0 ? "[" : ", [") + std::to_string(g.StiffenerNodes[i][0]) + ", " +
                   std::to_string(g.StiffenerNodes[i][1]) + "]";
        }
        out += "]\n  }";
    }
    if (m.Detailing) {
        const DetailingPreferences& p = *m.Detailing;
        const std::pair<const char*, const std::string*> texts[] = {{"BarSet", &p.BarSet},
                                                                    {"PlateSmallestBar", &p.PlateSmallestBar},
                                                                    {"PlateLargestBar", &p.PlateLargestBar},
                                                                    {"StiffenerSmallestBar", &p.StiffenerSmallestBar},
                                                                    {"StiffenerLargestBar", &p.StiffenerLargestBar},
                                                                    {"TieBar", &p.TieBar}};
        std::string body;
        for (const auto& [key, value] : texts) {
            if (!value->empty()) { body += (body.empty() ? "" : ", ") + JsonString(key) + ": " + JsonString(*value); }
        }
        if (p.SpacingStep > 0) {
            body += (body.empty() ? "" : ", ") + std::string("\"SpacingStep\": ") + FloatJson(p.SpacingStep);
        }
        out += ",\n  \"Detailing\": {" + body + "}";
    }
    if (m.Walls) {
        const auto numbers = [](const std::vector<int32_t>& v) {
            std::string t = "[";
            for (std::size_t i = 0; i < v.size(); ++i) { t += (i == 0 ? "" : ", ") + std::to_string(v[i]); }
            return t + "]";
        };
        const auto members = [&](const char* key, const std::vector<WallMemberInput>& list) {
            std::string t = std::string("    \"") + key + "\": [";
            for (std::size_t i = 0; i < list.size(); ++i) {
                t += (i == 0 ? "\n      {" : ",\n      {") + std::string("\"Name\": ") + JsonString(list[i].Name) +
                     ", \"Plates\": " + numbers(list[i].Plates) + ", \"Stiffeners\": " + numbers(list[i].Stiffeners);
                if (const auto& y = list[i].StiffenerY) {
                    t += ", \"StiffenerY\": [" + FloatJson((*y)[0]) + ", " + FloatJson((*y)[1]) + ", " +
                         FloatJson((*y)[2]) + "]";
                }
                if (const auto& d = list[i].DesignDisplacement) { t += ", \"DesignDisplacement\": " + FloatJson(*d); }
                if (const auto& hw = list[i].WallHeight) { t += ", \"WallHeight\": " + FloatJson(*hw); }
                t += "}";
            }
            return t + (list.empty() ? "]" : "\n    ]");
        };
        out += ",\n  \"Walls\": {\n" + members("Piers", m.Walls->Piers) + ",\n" +
               members("Spandrels", m.Walls->Spandrels) + (m.Walls->Seismic ? ",\n    \"Seismic\": true" : "") +
               "\n  }";
    }
    const auto& a = m.Analysis;
    out += ",\n  \"Analysis\": {\n    \"Available\": " + std::to_string(a.Available) + ",\n    \"NodeDisplacements\": ";
    WriteTable(out, a.NodeDisplacements, a.Nodes, a.Combos, 6);
    out += ",\n    \"PlateForces\": ";
    WriteTable(out, a.PlateForces, a.Plates, a.Combos, 6);
    out += ",\n    \"StiffenerForces\": ";
    WriteTable(out, a.StiffenerForces, a.Stiffeners, a.Combos, 12);
    if (!a.PlateForceSlopes.empty()) {
        out += ",\n    \"PlateForceSlopes\": ";
        WriteTable(out, a.PlateForceSlopes, a.PlateSlopeRows, a.Combos, 2);
    }
    out += "\n  }";
    if (!m.Project.Empty()) {
        out += ",\n  \"Project\": {";
        bool first = true;
        for (std::size_t k = 0; k < std::size(kProjectKeys); ++k) {
            const std::string& v = m.Project.*kProjectFields[k];
            if (v.empty()) { continue; }
            out += std::string(first ? "" : ", ") + JsonString(kProjectKeys[k]) + ": " + JsonString(v);
            first = false;
        }
        out += "}";
    }
    if (!m.ComboFactors.empty()) {
        out += ",\n  \"ComboFactors\": [";
        for (std::size_t i = 0; i < m.ComboFactors.size(); ++i) {
            out += (i == 0 ? "" : ", ") + JsonString(m.ComboFactors[i]);
        }
        out += "]";
    }
    out += "\n}\n";
    return out;
}

}  // namespace varnel::cli
