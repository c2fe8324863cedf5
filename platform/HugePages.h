#pragma once
// Large buffers that are filled once (a model's text and tables, a results file's text) are paid
// for page by page on their first write: on a virtual machine each 4 KiB fault costs more than
// filling the page. Where the kernel gives transparent huge pages on request, asking for them over
// such a buffer before it is written takes 512 times fewer faults. It is a hint: nothing changes
// where the kernel declines it.
#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace varnel {

// Smaller buffers gain nothing worth a system call.
inline constexpr std::size_t kHugePagesFrom = std::size_t{4} << 20;

// Asks for huge pages over the whole pages inside [begin, begin + bytes), before they are first
// written. The memory must be the caller's own (a vector's reserved storage, for one).
inline void AdviseHugePages(const void* begin, std::size_t bytes) noexcept {
#if defined(MADV_HUGEPAGE)
    if (begin == nullptr || bytes < kHugePagesFrom) { return; }
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // The buffer's own pointer moved to its first and past its last whole page.
    char* const start = static_cast<char*>(const_cast<void*>(begin));
    const auto at = reinterpret_cast<std::uintptr_t>(start);
    char* const from = start + (page - at % page) % page;
    char* const to = start + bytes - (at + bytes) % page;
    if (to > from) { (void)::madvise(from, static_cast<std::size_t>(to - from), MADV_HUGEPAGE); }
#else
    (void)begin, (void)bytes;
#endif
}

}  // namespace varnel
