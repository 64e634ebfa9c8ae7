#pragma once
// A whole file seen in place, read-only, instead of copied into a string.
// A 150 MB database costs a fresh allocation and a copy when read, and on a
// virtual machine the first touch of every fresh page is dear; a view of
// the file maps the cached pages themselves. Only for files nothing else
// truncates while they are seen: the database and its copies are replaced
// by renames. On Windows a file stays locked against that rename while a
// view of it is open, so views are short-lived: reset() as soon as done.
#include <string>
#include <string_view>
#include <utility>

#include "model/error.h"

namespace vt {

class MappedFile {
public:
    MappedFile() = default;
    MappedFile(MappedFile&& o) noexcept { *this = std::move(o); }
    MappedFile& operator=(MappedFile&& o) noexcept {
        if (this != &o) {
            reset();
            view_ = std::exchange(o.view_, nullptr);
            size_ = std::exchange(o.size_, 0);
            owned_ = std::exchange(o.owned_, {});
        }
        return *this;
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() { reset(); }

    std::string_view text() const { return owned_.empty() ? std::string_view(view_, size_) : std::string_view(owned_); }
    void reset();
    // Hands the pages wholly inside [off, off + len) back to the system: the
    // view stays valid and reads them in again if touched, but a big file
    // passed over once no longer counts against the process's memory.
    void dropPages(std::size_t off, std::size_t len) const;

private:
    friend Result<MappedFile> mapFile(const std::string& path);
    const char* view_ = nullptr;  // mapped, or null for an empty file
    std::size_t size_ = 0;
    std::string owned_;  // the text read instead, where a view could not be made
};

// The whole file. The failures and their texts are those of readFile (a
// missing file: kNotFound); a file that cannot be mapped is read instead.
Result<MappedFile> mapFile(const std::string& path);

}  // namespace vt
