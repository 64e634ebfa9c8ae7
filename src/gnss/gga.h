#pragma once
// NMEA GGA: the sentence that carries the height, which RMC does not. The
// live link never needs it (a u-blox speaks NAV-PVT); logs of other loggers
// do, and there the height is joined to the RMC sample of the same epoch.
#include <optional>
#include <string>
#include <string_view>

namespace vt {

struct GgaFix {
    std::string talker;        // "GP", "GN", ...
    double secondsOfDay = 0;   // UTC, from the time field
    int quality = 0;           // 0 means no fix
    int satellites = -1;       // -1 when the field is empty
    std::optional<double> alt;  // height above mean sea level, m
};

// The text between "$" and the line feed of one sentence: a fix when it is a
// GGA sentence with a sound checksum and a readable time.
std::optional<GgaFix> parseGga(std::string_view sentence);

// The talker of an RMC sentence (between "$" and the line feed) with a sound
// checksum; nothing for anything else.
std::optional<std::string> rmcTalker(std::string_view sentence);

// The course over ground of an RMC sentence with a sound checksum, with its
// talker and time of day; nothing when the sentence has no course.
struct RmcCourse {
    std::string talker;
    double secondsOfDay = 0;
    double course = 0;  // degrees from north, [0, 360)
};
std::optional<RmcCourse> rmcCourse(std::string_view sentence);

}  // namespace vt
