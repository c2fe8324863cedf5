#pragma once
// Text output of the command-line host: shortest round-trip floats, JSON strings, and output files
// that appear whole or not at all.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varnel::cli {

// The shortest decimal text that reads back to the same single; JSON has no spelling for a
// non-finite value, so those become null there (and nan/inf in CSV).
[[nodiscard]] std::string FloatText(float value);
[[nodiscard]] std::string FloatJson(float value);

// A JSON string literal, quotes included.
[[nodiscard]] std::string JsonString(std::string_view text);

// Files staged next to their destinations and renamed into place only when every one of them
// was written completely. On any failure no destination is touched and the staged files go.
class OutputFiles {
public:
    OutputFiles() = default;
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;
    ~OutputFiles();

    void Add(std::string path, std::string content);
    // Empty when all files are in place; otherwise the reason, naming the file.
    [[nodiscard]] std::string Commit();

private:
    struct Pending {
        std::string path;
        std::string content;
        std::string staged;
    };
    void Discard() noexcept;
    std::vector<Pending> files_;
};

// Checks, before any work, that a file can later be created at this path.
[[nodiscard]] std::string CheckWritableFile(const std::string& path);
// Creates the directory (one level) when missing; empty when it exists afterwards.
[[nodiscard]] std::string EnsureDirectory(const std::string& path);

}  // namespace varnel::cli
