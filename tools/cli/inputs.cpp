#include "cli/inputs.h"

#include <filesystem>
#include <system_error>

#include "model/json_io.h"
#include "model/utf8.h"
#include "platform/files.h"

namespace vt::cli {

// The error_code form of status does not throw; a path it cannot resolve simply counts as not
// existing.
Status checkInputFile(const std::string& path) {
    std::error_code ec;
    auto st = std::filesystem::status(fsPath(path), ec);
    if (!std::filesystem::exists(st)) return fail("Nie ma pliku " + path, kNotFound);
    if (std::filesystem::is_directory(st)) return fail(path + " jest folderem, a nie plikiem");
    return {};
}

Result<std::string> readInputFile(const std::string& path, std::size_t limit) {
    if (auto s = checkInputFile(path); !s) return std::unexpected(s.error());
    auto bytes = readFileLimited(path, limit);
    if (bytes) return bytes;
    // kTooLarge keeps its code under the new wording, so callers can still tell it from other read
    // errors.
    if (bytes.error().code == kTooLarge) return fail("Plik " + path + " jest za duży", kTooLarge);
    return wrap("Nie można odczytać pliku " + path + ": ", bytes.error());
}

Result<Json> parseInputJson(std::string_view text, const std::string& path, int frames) {
    // Refused before the library sees it: a value nested past the limit
    // would be refused by the database later, and a very deep one would
    // exhaust the stack of the first copy made of it.
    if (auto s = checkJsonDepth(text, frames); !s) return wrap("Nieprawidłowy JSON w pliku " + path + ": ", s.error());
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        // The reader's byte is one past the character it stopped at (the end
        // of the text for a text cut short).
        std::size_t at = e.byte > 0 ? std::min<std::size_t>(e.byte - 1, text.size()) : 0;
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < at;) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
                ++i;
                continue;
            }
            std::size_t n = utf8SequenceLength(text, i);
            i += n ? n : 1;
            ++column;
        }
        return fail("Nieprawidłowy JSON w pliku " + path + " (wiersz " + std::to_string(line) + ", kolumna " +
                    std::to_string(column) + ")");
    } catch (const Json::exception&) {
        return fail("Nieprawidłowy JSON w pliku " + path);
    }
}

Result<Json> readJsonArg(const std::string& path, std::size_t limit) {
    auto text = readInputFile(path, limit);
    if (!text) return std::unexpected(text.error());
    return parseInputJson(*text, path);
}

Result<Json> readRunArg(const std::string& path) {
    auto text = readInputFile(path, kMaxInputFile);
    if (!text) return std::unexpected(text.error());
    return parseInputJson(*text, path, 1);
}

Status checkDataFolder(const std::string& path) {
    std::error_code ec;
    auto st = std::filesystem::status(fsPath(path), ec);
    if (!std::filesystem::exists(st)) return fail("Nie ma folderu " + path, kNotFound);
    if (!std::filesystem::is_directory(st)) return fail(path + " nie jest folderem");
    return {};
}

}  // namespace vt::cli
