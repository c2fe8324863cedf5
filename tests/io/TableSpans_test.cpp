// The large tables cut out of a model's text before simdjson indexes it: the spans found (against a
// plain scan of the text, for every way the text can fall into blocks and threads), the compact
// text, and whole reads of a large model, whose results and refusals must be those of the careful
// pass however the compact pass fares.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/Generate.h"
#include "io/ModelFile.h"
#include "io/TableSpans.h"
#include "support/CliHarness.h"

namespace varnel::testing {
namespace {

using Spans = std::vector<std::pair<std::size_t, std::size_t>>;

Spans Found(std::string_view text, std::size_t least, int threads) {
    Spans out;
    for (const cli::TableSpan& s : cli::FindTableSpans(text, least, threads)) { out.emplace_back(s.begin, s.end); }
    return out;
}

// The same rule, one character after the other.
Spans Scanned(std::string_view t, std::size_t least) {
    const auto table = [](char c) { return c != '\0' && std::strchr("0123456789-+.eE,[] \t\r\n", c) != nullptr; };
    Spans out;
    for (std::size_t i = 0; i < t.size();) {
        if (!table(t[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < t.size() && table(t[j])) { ++j; }
        for (std::size_t p = i; j - i >= least && p < j;) {
            const auto open = static_cast<std::size_t>(std::find(t.begin() + p, t.begin() + j, '[') - t.begin());
            if (open == j) { break; }
            int depth = 0;
            std::size_t close = j;
            for (std::size_t k = open; k < j && close == j; ++k) {
                depth += t[k] == '[' ? 1 : t[k] == ']' ? -1 : 0;
                if (depth == 0) { close = k; }
            }
            if (close == j) { break; }
            if (close + 1 - open >= least) { out.emplace_back(open, close + 1); }
            p = close + 1;
        }
        i = j;
    }
    return out;
}

TEST(TableSpans, FoundAsTheTextSays) {
    const std::string table = "[[[1, 2.5e-3], [-0, 4]],\r\n [[5, 6], [7, 8E+2]]]";
    struct Case {
        const char* what;
        std::string text;
        Spans expected;
    };
    const auto at = [](const std::string& text, const std::string& part) {
        const std::size_t b = text.find(part);
        return std::make_pair(b, b + part.size());
    };
    const std::string inKey = "{\"Units\": 0, \"T\": " + table + "}";
    const std::string twoKeys = "{\"A\": " + table + ", \"B\": " + table + "\n}";
    const std::string inString = "{\"Description\": \"" + table + "\"}";
    const std::string twoInOneRun = "[" + table + ", " + table + "]";
    const std::string sideBySide = "{\"a\": " + table + ", " + table + "}";
    const Case cases[] = {
        {"a table under a key (CR LF inside)", inKey, {at(inKey, table)}},
        {"two tables", twoKeys, {at(twoKeys, table), {twoKeys.rfind(table), twoKeys.rfind(table) + table.size()}}},
        {"the whole text", table, {{0, table.size()}}},
        {"at the start", table + "}", {{0, table.size()}}},
        {"at the end", "{\"a\":" + table, {{5, 5 + table.size()}}},
        {"inside a string (the reader finds out)", inString, {at(inString, table)}},
        {"two tables within one", twoInOneRun, {{0, twoInOneRun.size()}}},
        {"two structures side by side in one run",
         sideBySide,
         {at(sideBySide, table), {sideBySide.rfind(table), sideBySide.rfind(table) + table.size()}}},
        {"a long run of digits without brackets", "{\"s\": \"" + std::string(200, '7') + "\"}", {}},
        {"brackets that do not close", "{\"a\": [[[1, 2], [3, 4]], [[5, 6]]}", {}},
        {"a closing bracket first", "{\"a\": ]]] " + table + "}", {{10, 10 + table.size()}}},
        {"a structure that closes early", "{\"a\": [1] " + table + "}", {{10, 10 + table.size()}}},
        {"cut by another character", "{\"a\": [[[1, 2], [3, 4]], [[x5, 6], [7, 8]]]}", {}},
        {"too short", "{\"a\": [[1]]}", {}},
    };
    for (const Case& c : cases) {
        for (const int threads : {1, 2, 3, 8}) {
            EXPECT_EQ(Found(c.text, 12, threads), c.expected) << c.what << ", " << threads << " threads";
            EXPECT_EQ(Scanned(c.text, 12), c.expected) << c.what;
        }
    }
}

// Random texts of table characters, brackets left open or closed early and other characters
// scattered, against the plain scan: the blocks are as long as the least span, so that runs and
// structures cross their borders everywhere.
TEST(TableSpans, EveryBlockAndThreadBorderFindsTheSameSpans) {
    std::mt19937 random(11);
    const std::string tableCharacters = "0123456789-+.eE,, [[[]]] \t\r\n";
    const std::string others = "\"x{}:a";
    for (int trial = 0; trial < 400; ++trial) {
        std::string text;
        const std::size_t size = 50 + random() % 3000;
        const auto otherEvery = static_cast<unsigned>(20 + random() % 2000);
        while (text.size() < size) {
            if (random() % otherEvery == 0) {
                text += others[random() % others.size()];
            } else if (random() % 30 == 0) {
                text += "[[1, 2], [3, 4]]";
            } else {
                text += tableCharacters[random() % tableCharacters.size()];
            }
        }
        const std::size_t least = 2 + random() % 120;
        const Spans expected = Scanned(text, least);
        for (const int threads : {1, 2, 3, 5, 8}) {
            ASSERT_EQ(Found(text, least, threads), expected) << text << "\nleast " << least << ", " << threads;
        }
    }
}

// Large runs: the blocks are 64 KiB, whole blocks passed by their brackets' depths.
TEST(TableSpans, LargeRunsAcrossManyBlocks) {
    std::string row = "[[1.5, -2, 3e-4], [4, 5, 6]]";
    std::string table = "[" + row;
    while (table.size() < (std::size_t{3} << 20)) { table += ",\n " + row; }
    table += "]";
    const std::string text = "{\"x\": \"a\", \"T\": " + table + ", \"U\": [" + table + ", 1, 2]}";
    const std::size_t first = text.find(table), second = text.rfind("[" + table);
    for (const int threads : {1, 2, 8}) {
        EXPECT_EQ(Found(text, std::size_t{1} << 20, threads),
                  (Spans{{first, first + table.size()}, {second, second + table.size() + 8}}))
            << threads;
    }
    std::string unclosed = text;
    unclosed.erase(unclosed.find("]]]", first), 1);  // the first table no longer closes before its key
    EXPECT_EQ(Found(unclosed, std::size_t{1} << 20, 8), (Spans{{second - 1, second - 1 + table.size() + 8}}));
}

TEST(TableSpans, CompactTextStandsForTheOriginal) {
    const std::string text = "{\"A\": [[1, 2]], \"B\": [[[3]]], \"C\": 4}";
    const std::size_t a = text.find("[[1"), b = text.find("[[[3");
    cli::CompactText compact(text, {{a, a + 8}, {b, b + 7}});
    const std::string_view shown = compact.Text();
    ASSERT_EQ(shown, "{\"A\": [], \"B\": [], \"C\": 4}");
    EXPECT_EQ(std::string(shown.data() + shown.size(), cli::CompactText::kPadding),
              std::string(cli::CompactText::kPadding, '\0'));
    // Each place stands for its place in the original; a place inside a placeholder for its span's start.
    const std::size_t placeholderA = shown.find("[]"), placeholderB = shown.rfind("[]");
    const std::pair<std::size_t, std::size_t> places[] = {
        {0, 0},
        {placeholderA, a},
        {placeholderA + 1, a},
        {placeholderA + 2, a + 8},
        {placeholderB, b},
        {placeholderB + 2, b + 7},
        {shown.size(), text.size()},
    };
    for (const auto& [in, out] : places) { EXPECT_EQ(compact.InOriginal(shown.data() + in), text.data() + out) << in; }
    EXPECT_TRUE(compact.Take(shown.data() + placeholderA + 1).empty());
    EXPECT_EQ(compact.Take(shown.data() + placeholderA), "[[1, 2]]");
    EXPECT_FALSE(compact.AllTaken());
    EXPECT_EQ(compact.Take(shown.data() + placeholderB), "[[[3]]]");
    EXPECT_TRUE(compact.AllTaken());
}

// Whole reads of a model large enough for the compact pass (more than 8 MiB), each against the
// careful pass alone: the same model or the same refusal, and the pass that is meant to read it.
class CompactReading : public CliTest {
protected:
    static const std::string& Text() {
        static const std::string text = [] {
            cli::GenerateOptions o;
            o.Plates = 3400, o.Stiffeners = 340, o.Nodes = 3740, o.Combos = 20;
            return cli::ModelJson(cli::GenerateModel(o));
        }();
        return text;
    }
    // The model (or "refused: " and the message) as LoadModel reads the file on `threads`, and the pass.
    std::string Load(const std::string& text, int32_t threads, cli::detail::ReadingPass* pass = nullptr) {
        WriteText(dir / "model.json", text);
        cli::InputLimits limits;
        limits.readThreads = threads;
        try {
            const std::string out = cli::ModelJson(cli::LoadModel((dir / "model.json").string(), limits));
            if (pass != nullptr) { *pass = cli::detail::LastReadingPass(); }
            return out;
        } catch (const cli::InputError& e) {
            std::string words = e.what();
            const std::string file = (dir / "model.json").string() + ": ";
            if (words.rfind(file, 0) == 0) { words.erase(0, file.size()); }
            return "refused: " + words;
        }
    }
    // Equal texts, or where they part.
    static ::testing::AssertionResult Same(const std::string& a, const std::string& b) {
        if (a == b) { return ::testing::AssertionSuccess(); }
        const auto at = static_cast<std::size_t>(
            std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin()).first - a.begin());
        const std::size_t from = at < 80 ? 0 : at - 80;
        return ::testing::AssertionFailure() << "they part at " << at << ":\n"
                                             << a.substr(from, 200) << "\nagainst\n"
                                             << b.substr(from, 200);
    }
    static std::string Carefully(const std::string& text) {
        try {
            return cli::ModelJson(cli::detail::ParseModelCarefully(text, ""));
        } catch (const cli::InputError& e) { return std::string("refused: ") + e.what(); }
    }
};

// The text from `from` up to `to` (both found in `text`).
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    const std::size_t b = text.find(from);
    return text.substr(b, text.find(to, b) - b);
}

TEST_F(CompactReading, ReadsAsTheCarefulPassDoes) {
    using Pass = cli::detail::ReadingPass;
    const std::string& model = Text();
    ASSERT_GT(model.size(), std::size_t{8} << 20);
    const std::string bigTable = "[[[" + std::string(std::size_t{1} << 20, '1') + "]]]", big = '"' + bigTable + '"';
    const auto replaced = [](std::string t, const std::string& from, const std::string& to) {
        return t.replace(t.find(from), from.size(), to);
    };
    const auto withCrLf = [&] {
        std::string t;
        for (const char c : model) { t += c == '\n' ? std::string("\r\n") : std::string(1, c); }
        return t;
    };
    const std::string nodes = Between(model, "\"NodeDisplacements\"", ",\n    \"PlateForces\"");
    const std::string plates = Between(model, "\"PlateForces\"", ",\n    \"StiffenerForces\"");
    const std::string stiffeners = Between(model, "\"StiffenerForces\"", "\n  }");
    const std::string analysis = Between(model, "\"Analysis\"", "\n}");
    const std::string tablesReordered =
        replaced(model, analysis,
                 "\"Analysis\": {\n    " + stiffeners + ",\n    \"Available\": 1,\n    " + plates + ",\n    " + nodes +
                     "\n  }");
    const std::string analysisFirst =
        replaced(replaced(model, ",\n  " + analysis, ""), "\"NumNodes\"", analysis + ",\n  \"NumNodes\"");
    // The first number of a table's second combination written as `token`.
    const auto withNumber = [&](const std::string& token) {
        std::string t = model;
        const std::size_t at = t.find("], [", t.find("\"NodeDisplacements\"")) + 4;
        return t.replace(at, t.find(',', at) - at, token);
    };
    struct Case {
        const char* what;
        std::string text;
        Pass pass;  // for a model read
    };
    const Case cases[] = {
        {"as generated", model, Pass::Compact},
        {"CR LF line ends", withCrLf(), Pass::Compact},
        {"the tables in another order", tablesReordered, Pass::Compact},
        {"the analysis before the elements (counts unknown)", analysisFirst, Pass::Quick},
        {"a string of digits and brackets",
         replaced(model, "\"Units\": 0,", "\"Description\": " + big + ", \"Units\": 0,"), Pass::Quick},
        {"such a string after the tables (their text given back)",
         replaced(model, "\n}\n", ",\n  \"Project\": {\"Name\": " + big + "}\n}\n"), Pass::Quick},
        {"a table under an unknown key",
         replaced(model, "\"Available\": 1,", "\"Available\": 1, \"Extra\": " + bigTable + ","), Pass::Careful},
        {"a table under a key that is no table",
         replaced(model, "\"ComboType\": [", "\"ComboNames\": " + bigTable + ", \"ComboType\": ["), Pass::Careful},
        {"a malformed number in a table", withNumber("1.2.3"), Pass::Careful},
        {"a number beyond the single range in a table", withNumber("1e39"), Pass::Careful},
        {"a table with a row too many", replaced(model, "],\n      [[", "],\n      [[1, 2, 3, 4, 5, 6]],\n      [["),
         Pass::Careful},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string expected = Carefully(c.text);
        for (const int threads : {8, 1}) {
            Pass pass = Pass::Careful;
            EXPECT_TRUE(Same(Load(c.text, threads, &pass), expected)) << threads << " threads";
            if (expected.rfind("refused: ", 0) != 0) {
                EXPECT_EQ(pass, c.pass) << threads << " threads";
            } else {
                EXPECT_EQ(c.pass, Pass::Careful) << expected;
            }
        }
    }
}

// An analysis file read on its own path: its tables are cut out the same way.
TEST_F(CompactReading, AnalysisFileTablesAreCutOutToo) {
    const std::string& model = Text();
    const std::size_t from = model.find("\"Analysis\": ") + 12;
    const std::size_t to = model.rfind("\n  }") + 4;
    std::string analysis = model.substr(from, to - from);
    analysis += "\n";
    std::string pointing = model;
    pointing.replace(from, to - from, "\"analysis.json\"");
    WriteText(dir / "analysis.json", analysis);
    WriteText(dir / "model.json", pointing);
    cli::InputLimits limits;
    limits.readThreads = 4;
    const std::string read = cli::ModelJson(cli::LoadModel((dir / "model.json").string(), limits));
    EXPECT_EQ(cli::detail::LastReadingPass(), cli::detail::ReadingPass::Compact);
    EXPECT_TRUE(Same(read, Carefully(model)));
}

}  // namespace
}  // namespace varnel::testing
