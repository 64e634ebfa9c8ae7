#pragma once
// A file opened for writing by the program itself: exclusive creation for
// names that must not clobber anything, and append mode for the log. Files
// are created owner read/write only where the platform has permissions.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "model/error.h"

namespace vt {

// Error code of createExclusive when the name is already taken.
inline constexpr int kExists = 17;

class InFile;

class OutFile {
public:
    OutFile() = default;
    ~OutFile() { release(handle_); }
    OutFile(OutFile&& o) noexcept;
    OutFile& operator=(OutFile&& o) noexcept;
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;

    // Writes all of bytes; a short write is retried, never reported as done.
    Status write(std::string_view bytes);
    // Asks the system to put the data on the disk (fsync / FlushFileBuffers).
    Status sync();
    // Asks the system to start writing back what was written so far, so a
    // later sync() has less left to wait for; only a hint.
    void startWriteback();
    // Closing reports the error a delayed write may only show here.
    Status close();
    bool isOpen() const { return handle_ != kNone; }
    const std::string& path() const { return path_; }

private:
    friend Result<OutFile> createExclusive(const std::string& path);
    friend Result<OutFile> createTruncate(const std::string& path);
    friend Result<OutFile> openAppend(const std::string& path);
    friend Status copyRange(OutFile& to, const InFile& from, std::uint64_t off, std::uint64_t len);
    static constexpr std::intptr_t kNone = -1;
    OutFile(std::intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    // Closes a handle of the platform, unless it is kNone; errors are lost.
    static void release(std::intptr_t handle);
    std::intptr_t handle_ = kNone;
    std::string path_;
    std::uint64_t written_ = 0, hinted_ = 0;
};

// Creates path; fails with code kExists when anything is there already.
Result<OutFile> createExclusive(const std::string& path);
// Creates path, or empties it when it exists (the temporary file of a
// whole-file write).
Result<OutFile> createTruncate(const std::string& path);
// Opens path for appending, creating it when missing. Each write lands at the
// end even with other writers (O_APPEND / FILE_APPEND_DATA).
Result<OutFile> openAppend(const std::string& path);

}  // namespace vt
