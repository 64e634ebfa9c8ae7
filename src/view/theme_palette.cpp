/*
 * Supplies the window's colours and keeps the light or dark choice on disk. Colours are written as
 * hex texts and turned into the packed form by hexColour. loadTheme settles the theme at start,
 * using saveTheme for the first choice, and frameOutcome judges what the system accepted of the
 * title bar colours.
 */
#include "view/theme_palette.h"

#include "platform/files.h"

namespace vt::view {

Colour hexColour(const std::string& s) {
    // The 0 returned for a malformed text is also black, so a caller can't tell it from "#000000".
    if (s.size() != 7 || s[0] != '#') return 0;
    unsigned v = 0;
    for (std::size_t i = 1; i < 7; ++i) {
        char c = s[i];
        unsigned d;
        if (c >= '0' && c <= '9')
            d = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = static_cast<unsigned>(c - 'A' + 10);
        else
            return 0;
        v = v * 16 + d;
    }
    // The text has red in the high byte and the result has it in the low one: "#c21e34" gives v =
    // 0xc21e34 and the colour 0x00341ec2.
    return rgb(static_cast<int>(v >> 16), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255));
}

Colour blendColor(Colour a, Colour b, double x) {
    // With x = 0.5, channels 0 and 255 give 127, as the cast drops the fraction.
    auto mix = [x](int p, int q) { return static_cast<int>(p * (1 - x) + q * x); };
    return rgb(mix(red(a), red(b)), mix(green(a), green(b)), mix(blue(a), blue(b)));
}

Palette palette(bool light) {
    Palette p{};
    if (light) {
        p.background = hexColour("#eff2f6");
        p.card = hexColour("#ffffff");
        p.field = hexColour("#f5f7fa");
        p.text = hexColour("#1c2635");
        p.muted = hexColour("#536377");
        p.border = hexColour("#cfd7e1");
        p.preview = hexColour("#ffffff");
        p.grid = hexColour("#e0e6ee");
        p.accent = hexColour("#c21e34");
        p.blue = hexColour("#245db9");
        p.green = rgb(16, 123, 54);
        p.loss = hexColour("#c62828");
    } else {
        p.background = hexColour("#0d1013");
        p.card = hexColour("#1a1e22");
        p.field = hexColour("#101418");
        p.text = hexColour("#f0f2f5");
        p.muted = hexColour("#acb5be");
        p.border = hexColour("#3a4149");
        p.preview = hexColour("#0e1215");
        p.grid = hexColour("#2b3239");
        // #ff3541 read at 4.2 : 1 on the raised cards of the chart footer
        // and the live screen; this one keeps the hue above 4.5 : 1 there.
        p.accent = hexColour("#ff505a");
        p.blue = hexColour("#2a99ff");
        p.green = rgb(100, 224, 97);
        p.loss = hexColour("#ff6b6b");
    }
    p.accentFill = hexColour("#be2330");
    p.header = p.card;
    return p;
}

ThemeLoad loadTheme(const std::string& dataDir) {
    ThemeLoad out;
    std::string theme = utf8(fsPath(dataDir) / kThemeFile);
    std::string marker = utf8(fsPath(dataDir) / kThemeChosenMarker);
    // The comparison is exact, so "light" followed by a line break counts as dark, as does an
    // unreadable file.
    if (auto text = readFileLimited(theme, 64); text) out.light = *text == "light";
    if (!exists(marker)) {
        out.light = false;
        out.stored = saveTheme(dataDir, false);
        // The marker is written only after the theme is stored; if either write fails, the next
        // start finds no marker and tries again.
        if (out.stored) out.stored = writeFileAtomic(marker, "1");
    }
    return out;
}

Status saveTheme(const std::string& dataDir, bool light) {
    return writeFileAtomic(utf8(fsPath(dataDir) / kThemeFile), light ? "light" : "dark");
}

FrameColours frameColours(bool light) {
    if (light) return {0, hexColour("#eff2f6"), hexColour("#1c2635")};
    return {1, hexColour("#14181c"), hexColour("#f0f2f5")};
}

FrameOutcome frameOutcome(bool classic, bool darkAccepted, bool captionAccepted, bool textAccepted) {
    if (classic) return {false, false};
    if (captionAccepted && textAccepted) return {true, false};
    // Unless both colours were taken, even if neither was, the dark mode attribute alone decides
    // whether the theme counts as applied.
    return {darkAccepted, true};
}

}  // namespace vt::view
