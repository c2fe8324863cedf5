#include "cli/TextOut.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnel::cli {

std::string FloatText(float value) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string FloatJson(float value) {
    if (!std::isfinite(value)) { return "null"; }
    return FloatText(value);
}

std::string JsonString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += esc;
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
    return out;
}

OutputFiles::~OutputFiles() { Discard(); }

void OutputFiles::Add(std::string path, std::string content) {
    files_.push_back({std::move(path), std::move(content), {}});
}

void OutputFiles::Discard() noexcept {
    for (auto& f : files_) {
        if (!f.staged.empty()) {
            ::unlink(f.staged.c_str());
            f.staged.clear();
        }
    }
}

namespace {

std::string WriteStaged(const std::string& path, const std::string& content, std::string& staged) {
    std::string tmpl = path + ".tmp.XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) { return "cannot write '" + path + "': " + std::strerror(errno); }
    staged = name.data();
    ::fchmod(fd, 0644);
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) { continue; }
            const std::string why = std::strerror(errno);
            ::close(fd);
            return "cannot write '" + path + "': " + why;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) { return "cannot write '" + path + "': " + std::strerror(errno); }
    return {};
}

}  // namespace

std::string OutputFiles::Commit() {
    for (auto& f : files_) {
        std::string why = WriteStaged(f.path, f.content, f.staged);
        if (!why.empty()) {
            Discard();
            return why;
        }
    }
    for (auto& f : files_) {
        if (std::rename(f.staged.c_str(), f.path.c_str()) != 0) {
            const std::string why = "cannot write '" + f.path + "': " + std::strerror(errno);
            Discard();
            return why;
        }
        f.staged.clear();
    }
    files_.clear();
    return {};
}

std::string CheckWritableFile(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p(path);
    if (fs::is_directory(p, ec)) { return "cannot write '" + path + "': it is a directory"; }
    fs::path dir = p.parent_path();
    if (dir.empty()) { dir = "."; }
    if (!fs::is_directory(dir, ec)) { return "cannot write '" + path + "': no directory '" + dir.string() + "'"; }
    if (::access(dir.c_str(), W_OK) != 0) {
        return "cannot write '" + path + "': " + std::strerror(errno);
    }
    return {};
}

std::string EnsureDirectory(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(path, ec)) { return {}; }
    if (fs::exists(path, ec)) { return "cannot write into '" + path + "': not a directory"; }
    if (!fs::create_directory(path, ec)) { return "cannot create directory '" + path + "': " + ec.message(); }
    return {};
}

}  // namespace varnel::cli
