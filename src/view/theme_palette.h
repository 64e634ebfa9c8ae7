#pragma once
// The two palettes of the window, colour blending, and the theme setting
// kept in the data folder ("theme.txt", with "pro61.theme" recording that
// the first start of this version has made its choice).
#include <cstdint>
#include <string>

#include "model/error.h"

namespace vt::view {

// 0x00bbggrr, the layout of a Windows COLORREF.
using Colour = std::uint32_t;

constexpr Colour rgb(int r, int g, int b) {
    return static_cast<Colour>(r & 255) | (static_cast<Colour>(g & 255) << 8) | (static_cast<Colour>(b & 255) << 16);
}
constexpr int red(Colour c) { return static_cast<int>(c & 255); }
constexpr int green(Colour c) { return static_cast<int>((c >> 8) & 255); }
constexpr int blue(Colour c) { return static_cast<int>((c >> 16) & 255); }
// From "#rrggbb"; 0 for anything else.
Colour hexColour(const std::string& s);

// a·(1 − x) + b·x per channel, truncated.
Colour blendColor(Colour a, Colour b, double x);

struct Palette {
    Colour background, card, field, text, muted, border, preview, grid, accent, blue, accentFill;
    // The gain and fix colour of the dashboard and status strip.
    Colour green;
    // A loss: the gain card when both figures went down.
    Colour loss;
    // The header band ends in this colour.
    Colour header;
};
Palette palette(bool light);

inline constexpr const char* kThemeFile = "theme.txt";
inline constexpr const char* kThemeChosenMarker = "pro61.theme";

// The theme at start: light exactly when theme.txt holds "light". Without
// pro61.theme the program has not chosen yet: dark is stored, and the
// marker is created so later starts keep the user's choice. A failed write
// is returned with the theme that is in effect anyway (dark).
struct ThemeLoad {
    bool light = false;
    Status stored;
};
ThemeLoad loadTheme(const std::string& dataDir);
Status saveTheme(const std::string& dataDir, bool light);

// Colours of the frame (title bar) for the theme.
struct FrameColours {
    int darkMode;      // DWMWA_USE_IMMERSIVE_DARK_MODE value
    Colour caption;    // DWMWA_CAPTION_COLOR
    Colour captionText;
};
FrameColours frameColours(bool light);

// Whether a frame theme counts as applied, given which attributes the
// system accepted; `resetColours` is set when both colours must go back to
// the default because only part of them was accepted.
struct FrameOutcome {
    bool applied = false;
    bool resetColours = false;
};
FrameOutcome frameOutcome(bool classic, bool darkAccepted, bool captionAccepted, bool textAccepted);

}  // namespace vt::view
