// libFuzzer target: arbitrary lines through the GGA reader and the RMC
// talker and course readers that the import of other loggers' logs relies
// on. Beyond not crashing, a fix must hold a time of day and, when it has
// one, a finite height; a course lies within a circle.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gnss/gga.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view all(reinterpret_cast<const char*>(data), size);
    std::size_t pos = 0;
    while (pos <= all.size()) {
        std::size_t lf = all.find('\n', pos);
        std::string_view line = all.substr(pos, (lf == std::string_view::npos ? all.size() : lf) - pos);
        if (auto g = vt::parseGga(line)) {
            if (!(g->secondsOfDay >= 0 && g->secondsOfDay < 86400)) __builtin_trap();
            if (g->alt && !std::isfinite(*g->alt)) __builtin_trap();
            if (g->talker.size() != 2) __builtin_trap();
        }
        if (auto t = vt::rmcTalker(line))
            if (t->size() != 2) __builtin_trap();
        if (auto c = vt::rmcCourse(line)) {
            if (!(c->course >= 0 && c->course < 360)) __builtin_trap();
            if (!(c->secondsOfDay >= 0 && c->secondsOfDay < 86400)) __builtin_trap();
            if (!vt::rmcTalker(line)) __builtin_trap();
        }
        if (lf == std::string_view::npos) break;
        pos = lf + 1;
    }
    return 0;
}
