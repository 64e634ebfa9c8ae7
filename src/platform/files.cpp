/*
 * Converts between UTF-8 strings and paths, and holds the reading, testing and removing of files
 * that is common to the platforms. Both readers go through readImpl, which checks the path, reads
 * the expected size in one go and then loops to the end of the file under the limit.
 */
#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace vt {

// The char8_t type tells path that the bytes are UTF-8; plain char would be taken in the ANSI code
// page on Windows.
std::filesystem::path fsPath(std::string_view utf8) {
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string utf8(const std::filesystem::path& p) {
    auto u = p.u8string();
    return std::string(reinterpret_cast<const char*>(u.data()), u.size());
}

static Result<std::string> readImpl(const std::string& path, std::size_t limit) {
    std::error_code ec;
    auto p = fsPath(path);
    auto st = std::filesystem::status(p, ec);
    // A missing file can show as an error or as a plain not-found status; both give kNotFound,
    // while other errors keep their own text.
    if (ec || !std::filesystem::exists(st)) {
        if (!ec || ec == std::errc::no_such_file_or_directory)
            return fail("Nie można otworzyć " + path + ": " + errnoText(ENOENT), kNotFound);
        return fail("Nie można otworzyć " + path + ": " + systemErrorText(ec));
    }
    // A folder may open as a stream and fail only when read, so it is refused here with a clear
    // message.
    if (std::filesystem::is_directory(st)) return fail("Nie można odczytać " + path + ": to jest folder, nie plik");
    std::ifstream f(p, std::ios::binary);
    if (!f) return fail("Nie można otworzyć " + path + ": " + errnoText(errno));
    std::string data;
    // Read straight into a string of the file's size: a growing string would
    // copy a big file several times and, for a moment, hold it twice. The
    // loop below still picks up whatever the file grew by meanwhile.
    std::error_code sizeEc;
    auto size = std::filesystem::file_size(p, sizeEc);
    // A file of unknown size, or one not below the limit, is left to the loop, which enforces the
    // limit.
    if (!sizeEc && size < limit) {
        // resize_and_overwrite: no zero-fill of pages the read fills anyway.
        data.resize_and_overwrite(static_cast<std::size_t>(size), [&](char* buf, std::size_t n) {
            f.read(buf, static_cast<std::streamsize>(n));
            // Returning the count really read cuts the string there, so a file that shrank leaves
            // no unset bytes at the end.
            return static_cast<std::size_t>(f.gcount());
        });
    }
    char buf[1 << 16];
    while (f) {
        f.read(buf, sizeof buf);
        auto n = static_cast<std::size_t>(f.gcount());
        // Checked before the append, so data never grows past the limit: with limit 100, a file of
        // 100 bytes passes and one of 101 fails.
        if (data.size() + n > limit) return fail("Nie można odczytać " + path + ": za duży plik", kTooLarge);
        data.append(buf, n);
    }
    // Reaching the end sets only eof and fail; bad means a real read error.
    if (f.bad()) return fail("Nie można odczytać " + path + ": " + errnoText(errno));
    return data;
}

// The largest size_t stands for no limit.
Result<std::string> readFile(const std::string& path) { return readImpl(path, static_cast<std::size_t>(-1)); }

Result<std::string> readFileLimited(const std::string& path, std::size_t limit) { return readImpl(path, limit); }

// An error, such as a folder that cannot be searched, reads as false.
bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(fsPath(path), ec);
}

bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(fsPath(path), ec);
}

// std::filesystem::remove also deletes an empty folder.
Status removeFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(fsPath(path), ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return fail("Nie można usunąć " + path + ": " + systemErrorText(ec));
    return {};
}

}  // namespace vt
