#pragma once
// The files and folders named on the command line, read with failures a
// user can act on: each names the path and says in Polish what is wrong
// with it (missing, a folder where a file belongs, too big, not JSON and
// where), before any of it is used.
#include <cstddef>
#include <string>
#include <string_view>

#include "model/error.h"
#include "model/json.h"

namespace vt::cli {

// Run records hold thousands of samples; anything far beyond that is not one.
inline constexpr std::size_t kMaxInputFile = 256u << 20;

// A file's bytes: "Nie ma pliku X", "X jest folderem, a nie plikiem",
// "Plik X jest za duży", or the system's reason after "Nie można odczytać
// pliku X: ".
Result<std::string> readInputFile(const std::string& path, std::size_t limit = kMaxInputFile);

// The first two of those checks alone, for a file a core function opens.
Status checkInputFile(const std::string& path);

// JSON text of the file at path: a fault is "Nieprawidłowy JSON w pliku X
// (wiersz L, kolumna C)", counted from 1 in characters of the line.
Result<Json> parseInputJson(std::string_view text, const std::string& path, int frames = 0);

// Both, for a JSON file given as an argument.
Result<Json> readJsonArg(const std::string& path, std::size_t limit = kMaxInputFile);
// A run file (profile, raw samples, result): the run is the frame of its
// records, so its own braces do not count against the depth limit.
Result<Json> readRunArg(const std::string& path);

// A data folder given with --data for reading: "Nie ma folderu X" when it
// does not exist, "X nie jest folderem" when it is a file. A folder that
// exists but holds no database is a valid empty one.
Status checkDataFolder(const std::string& path);

}  // namespace vt::cli
