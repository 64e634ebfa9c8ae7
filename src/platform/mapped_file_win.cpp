#include <windows.h>

#include "platform/files.h"
#include "platform/mapped_file.h"
#include "platform/wide.h"

namespace vt {

void MappedFile::reset() {
    if (view_) UnmapViewOfFile(view_);
    view_ = nullptr;
    size_ = 0;
    owned_.clear();
}

void MappedFile::dropPages(std::size_t off, std::size_t len) const {
    if (!view_ || off >= size_) return;
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    std::size_t page = si.dwPageSize;
    std::size_t b = (off + page - 1) / page * page, e = (off + len < size_ ? off + len : size_) / page * page;
    // Unlocking pages that were never locked takes them out of the working
    // set; it reports ERROR_NOT_LOCKED, which is the expected answer. Wine
    // keeps them resident that way (the whole file, by the end of a load)
    // and lets them go only when told that their content is not wanted: the
    // view is of a file, so a page touched again is read from it again.
    if (e > b) {
        (void)VirtualUnlock(const_cast<char*>(view_) + b, e - b);
        (void)VirtualAlloc(const_cast<char*>(view_) + b, e - b, MEM_RESET, PAGE_READONLY);
    }
}

Result<MappedFile> mapFile(const std::string& path) {
    MappedFile out;
    // Shared as the C runtime's readers share: a writer elsewhere is not
    // locked out by a start-up read.
    HANDLE f = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool mapped = false;
    if (f != INVALID_HANDLE_VALUE) {
        LARGE_INTEGER size{};
        if (GetFileSizeEx(f, &size) && GetFileType(f) == FILE_TYPE_DISK) {
            if (size.QuadPart == 0) {
                mapped = true;  // a view of nothing cannot be made, nor is one needed
            } else if (static_cast<unsigned long long>(size.QuadPart) <= SIZE_MAX) {
                if (HANDLE m = CreateFileMappingW(f, nullptr, PAGE_READONLY, 0, 0, nullptr)) {
                    if (void* p = MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0)) {
                        out.view_ = static_cast<const char*>(p);
                        out.size_ = static_cast<std::size_t>(size.QuadPart);
                        mapped = true;
                    }
                    CloseHandle(m);  // the view keeps the mapping
                }
            }
        }
        CloseHandle(f);
    }
    if (mapped) return out;
    // Missing, a folder, or not mappable: the reader says which, in its words.
    auto text = readFile(path);
    if (!text) return std::unexpected(text.error());
    out.owned_ = std::move(*text);
    return out;
}

}  // namespace vt
