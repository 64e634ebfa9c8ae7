/*
 * Maps a regular file read-only and falls back on readFile when that does not work, so a
 * MappedFile holds either a view or its own text. reset gives up both.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/files.h"
#include "platform/mapped_file.h"

namespace vt {

void MappedFile::reset() {
    if (view_) munmap(const_cast<char*>(view_), size_);
    view_ = nullptr;
    size_ = 0;
    owned_.clear();
}

void MappedFile::dropPages(std::size_t off, std::size_t len) const {
    if (!view_ || off >= size_) return;
    std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // The start is rounded up and the end down, so pages shared with neighbouring bytes stay. With
    // 4096-byte pages, off 100 and len 10000 in a larger file drop only 4096 to 8192.
    std::size_t b = (off + page - 1) / page * page, e = std::min(off + len, size_) / page * page;
    if (e > b) (void)madvise(const_cast<char*>(view_) + b, e - b, MADV_DONTNEED);
}

Result<MappedFile> mapFile(const std::string& path) {
    MappedFile out;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st{};
    bool mapped = false;
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // mmap refuses a length of zero, so an empty file succeeds with a null view.
        if (st.st_size == 0) {
            mapped = true;
        } else {
            void* p = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) {
                out.view_ = static_cast<const char*>(p);
                out.size_ = static_cast<std::size_t>(st.st_size);
                mapped = true;
            }
        }
    }
    // The mapping outlives the descriptor.
    if (fd >= 0) close(fd);
    if (mapped) return out;
    // Missing, a folder, or not mappable: the reader says which, in its words.
    auto text = readFile(path);
    if (!text) return std::unexpected(text.error());
    out.owned_ = std::move(*text);
    return out;
}

}  // namespace vt
