#pragma once
// Records: string-keyed JSON values. nlohmann::json keeps object keys in a
// std::map, so iteration is already in ascending byte order, which is the
// order every file we write uses.
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "model/error.h"

namespace vt {

using Json = nlohmann::json;

// How deep any value the program reads or writes may nest, counted from the
// record it belongs to (a profile, a result, a sample, a vehicle card, a
// settings file, a service's answer, a manifest: the record's own brackets
// are level 1). A run is the frame around its records ("profile", "raw",
// "result") wherever it is kept, in the database, in a run file or in a
// recovery file, and its own braces do not count; the database's top level
// and its lists do not either. Every reader refuses more, every writer
// refuses more, so nothing stored can be what a later start cannot read, and
// the recursive walks over a value (copy, compare, write) stay a few hundred
// frames deep at most.
inline constexpr int kMaxJsonDepth = 500;

// The deepest nesting in a JSON text, by its brackets alone (strings and
// their escapes skipped); no recursion, so any text can be measured. The
// scan stops early once the depth passes stopAbove.
int jsonDepth(std::string_view text, int stopAbove = 1 << 30);

// A value the database reader found nested past kMaxJsonDepth in a file
// written before the limit existed: kept as the text it was, as an opaque
// binary value, so it costs no recursion and is written back byte for byte.
inline constexpr std::uint8_t kKeptJsonSubtype = 0x4a;
Json keptJson(std::string_view text);
bool isKeptJson(const Json& v);

// Reads any record value as a number: floats and integers yield their value,
// everything else (absent, null, string, bool, object, array) yields 0.
double num(const Json& v);
// num of rec[key]; 0 when rec is not an object or has no such key.
double num(const Json& rec, std::string_view key);

// The value at key, or a shared null when absent or rec is not an object.
const Json& get(const Json& rec, std::string_view key);
bool has(const Json& rec, std::string_view key);
// rec[key] when it is a string, else "".
std::string str(const Json& rec, std::string_view key);
// rec[key] is the boolean true.
bool isTrue(const Json& rec, std::string_view key);

// Rounds x to n decimals, halves away from zero. Inline: the calculation
// rounds seven values of every curve point.
inline double round(int n, double x) {
    // The powers a record is rounded to, exact as pow would give them.
    static constexpr double kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    double p = n >= 0 && n < 7 ? kPow10[n] : std::pow(10.0, n);
    return std::round(x * p) / p;  // std::round rounds halves away from zero
}

// A number typed by the user: blanks trimmed, decimal comma accepted.
Result<double> val(std::string_view text);

}  // namespace vt
