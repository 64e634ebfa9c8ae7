#pragma once
// printf-style figures for the screen's texts. The texts are short, fixed
// formats of a few numbers; 512 bytes is far more than any of them needs,
// and a longer result is cut rather than overrun.
#include <cstdio>
#include <string>

namespace vt::view {

template <typename... A>
std::string format(const char* f, A... a) {
    char buf[512];
    std::snprintf(buf, sizeof buf, f, a...);
    return buf;
}

}  // namespace vt::view
