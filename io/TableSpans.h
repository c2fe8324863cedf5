#pragma once
// The large analysis tables cut out of a model's text before simdjson indexes it. simdjson's first
// step indexes every structural character of the text on one thread (four bytes for each number and
// comma), and for a large model nearly all of them are in the tables, whose text the quick pass then
// hands to ParsePlainTable anyway: that index was most of the read's peak memory and a good part of
// its time. So the quick pass first finds the spans a table may be (from a '[' to the ']' that
// closes it, in a long run of the characters a plain table is written in), lets simdjson index the
// text with each span written as "[]", and reads a table from its original span where its array is
// such a placeholder. A span is only a guess (it may sit inside a string, or be no table at all):
// the reader gives up on the compact text unless every span went to a table.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace varnel::cli {

struct TableSpan {
    std::size_t begin = 0;  // its '['
    std::size_t end = 0;    // just after its ']'
};

// In every maximal run of table characters (digits, "-+.eE", ',', '[', ']' and JSON whitespace) at
// least `leastBytes` long, each bracket structure from a '[' to the ']' that closes it that is
// itself at least `leastBytes` long, in the order of the text; a structure the run ends inside
// gives none. The text is classified on `threads` at most.
[[nodiscard]] std::vector<TableSpan> FindTableSpans(std::string_view text, std::size_t leastBytes, int threads);

// The text with each span written as "[]", followed by `kPadding` zero bytes (simdjson reads ahead).
class CompactText {
public:
    static constexpr std::size_t kPadding = 64;

    CompactText(std::string_view original, std::vector<TableSpan> spans);

    [[nodiscard]] std::string_view Text() const { return {text_.get(), size_}; }
    // The original text of the span whose placeholder starts at `p` (a place in Text()), which then
    // counts as taken; an empty view where no placeholder starts.
    [[nodiscard]] std::string_view Take(const char* p);
    [[nodiscard]] bool AllTaken() const;
    // The place in the original text that `p` (a place in Text()) stands for: the start of a span
    // for a place inside its placeholder.
    [[nodiscard]] const char* InOriginal(const char* p) const;

private:
    struct Placeholder {
        std::size_t at = 0;  // its '[' in the compact text
        TableSpan span;
        bool taken = false;
    };
    std::string_view original_;
    std::vector<Placeholder> placeholders_;
    std::unique_ptr<char[]> text_;
    std::size_t size_ = 0;
};

}  // namespace varnel::cli
