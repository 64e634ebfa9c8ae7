#pragma once
// NMEA 0183: the one sentence we read (RMC, any talker) and its coordinates.
#include <optional>
#include <string_view>

#include "model/sample.h"

namespace vt {

// "ddmm.mmmm" / "dddmm.mmmm" with its hemisphere letter to signed degrees;
// nothing when the text, the minutes, the letter or the range is wrong.
std::optional<double> nmeaCoord(std::string_view text, std::string_view hemisphere, bool latitude);

// The text between "$" and the line feed of one sentence: its "*hh" is there
// once and matches the XOR of the bytes before it.
bool nmeaChecksumOk(std::string_view sentence);

// The text between "$" and the line feed of one sentence. A sample when it is
// an RMC sentence with a good checksum and readable time, date and speed.
std::optional<Sample> parseRmc(std::string_view sentence);

}  // namespace vt
