#pragma once
// A file opened for reading pieces of it at given offsets, and the stamp
// that tells whether it is still the file that was read before. The
// database keeps the bulk of its runs on the disk and reads a run's samples
// only when they are wanted: a file replaced meanwhile (a restore, another
// program) must be noticed before a single byte of it is taken for a run.
#include <cstdint>
#include <string>
#include <utility>

#include "model/error.h"

namespace vt {

class OutFile;

// Size and modification time, as the system reports them (nanoseconds on
// POSIX, 100 ns units on Windows: only ever compared with each other).
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t mtime = 0;
    bool operator==(const FileStamp&) const = default;
};

class InFile {
public:
    InFile() = default;
    ~InFile() { release(handle_); }
    InFile(InFile&& o) noexcept
        : handle_(std::exchange(o.handle_, kNone)), path_(std::move(o.path_)) {}
    InFile& operator=(InFile&& o) noexcept {
        if (this != &o) {
            release(handle_);
            handle_ = std::exchange(o.handle_, kNone);
            path_ = std::move(o.path_);
        }
        return *this;
    }
    InFile(const InFile&) = delete;
    InFile& operator=(const InFile&) = delete;

    Result<FileStamp> stamp() const;
    // Exactly len bytes from offset off into out; a file that ends first is
    // an error, never a short read.
    Status readAt(std::uint64_t off, char* out, std::size_t len) const;
    const std::string& path() const { return path_; }

private:
    friend Result<InFile> openRead(const std::string& path);
    friend Status copyRange(OutFile& to, const InFile& from, std::uint64_t off, std::uint64_t len);
    static constexpr std::intptr_t kNone = -1;
    static void release(std::intptr_t handle);
    std::intptr_t handle_ = kNone;
    std::string path_;
};

// Opened shared, so that a rename over the file is not locked out on Windows.
Result<InFile> openRead(const std::string& path);

// The stamp of the file at path, opened for the moment: false when it
// cannot be opened or its stamp read.
inline bool stampOf(const std::string& path, FileStamp& out) {
    auto f = openRead(path);
    if (!f) return false;
    auto s = f->stamp();
    if (!s) return false;
    out = *s;
    return true;
}

// Appends len bytes of from, starting at off, to the end of what was written
// to `to`: inside the system where it can (copy_file_range), else read and
// written in blocks.
Status copyRange(OutFile& to, const InFile& from, std::uint64_t off, std::uint64_t len);

}  // namespace vt
