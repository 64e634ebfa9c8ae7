#include "view/contrast.h"

#include <algorithm>
#include <cmath>

namespace vt::view {

namespace {

double channel(int v) {
    double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

constexpr Colour kWhite = rgb(255, 255, 255);
constexpr Colour kBlack = rgb(0, 0, 0);

}  // namespace

double luminance(Colour c) {
    return 0.2126 * channel(red(c)) + 0.7152 * channel(green(c)) + 0.0722 * channel(blue(c));
}

double contrastRatio(Colour a, Colour b) {
    double x = luminance(a), y = luminance(b);
    if (x < y) std::swap(x, y);
    return (x + 0.05) / (y + 0.05);
}

bool largeText(int pixelHeight, int weight) { return pixelHeight >= 24 || (weight >= 600 && pixelHeight >= 19); }

Colour legibleOn(Colour c, Colour background, double ratio) {
    if (contrastRatio(c, background) >= ratio) return c;
    // Away from the background: toward black on a light one, toward white
    // on a dark one. Both ends are tried when the first cannot reach it.
    Colour first = luminance(background) > 0.18 ? kBlack : kWhite;
    for (Colour goal : {first, first == kBlack ? kWhite : kBlack}) {
        for (int step = 1; step <= 50; ++step) {
            Colour t = blendColor(c, goal, step / 50.0);
            if (contrastRatio(t, background) >= ratio) return t;
        }
    }
    return contrastRatio(kBlack, background) > contrastRatio(kWhite, background) ? kBlack : kWhite;
}

ButtonFill activeTabFill(const Palette& p) {
    // The light theme's pink blend of the accent into the page left white
    // captions at 2.8 : 1; the tab now keeps the accent fill's depth and
    // only softens it a little toward the page.
    Colour c = legibleOn(blendColor(p.accentFill, p.background, 0.12), kWhite, kBodyContrast + 0.2);
    return {blendColor(c, p.text, 0.12), legibleOn(blendColor(c, p.card, 0.2), kWhite, kBodyContrast + 0.2),
            blendColor(c, p.text, 0.13), kWhite};
}

ButtonFill primaryFill(const Palette& p, double hover, double press, bool disabled) {
    // Hover brightens toward a lighter red, but never past the point where
    // the white caption drops below 4.5 : 1.
    Colour c = blendColor(p.accentFill, rgb(0xd4, 0x24, 0x36), hover);
    if (press > 0) c = blendColor(c, rgb(0x90, 0x1a, 0x26), press);
    if (disabled) {
        // Flat and faded; the caption takes whatever keeps it readable there.
        c = blendColor(c, p.background, 0.5);
        return {c, c, blendColor(c, p.border, 0.5), legibleOn(kWhite, c, kBodyContrast)};
    }
    Colour top = legibleOn(blendColor(c, kWhite, 0.11), kWhite, kBodyContrast + 0.1);
    return {top, blendColor(c, kBlack, 0.22), blendColor(c, kWhite, 0.24), kWhite};
}

ButtonFill kindOnFill(const Palette& p, Colour base) {
    Colour k = legibleOn(blendColor(p.accentFill, base, 0.28), kWhite, kBodyContrast + 0.2);
    return {legibleOn(blendColor(k, kWhite, 0.08), kWhite, kBodyContrast + 0.1), k, p.accent, kWhite};
}

std::vector<TextPair> controlTextPairs(bool light) {
    Palette p = palette(light);
    std::vector<TextPair> out;
    auto add = [&](std::string what, Colour text, Colour back, bool large = false) {
        out.push_back({std::move(what), text, back, large});
    };
    // System-drawn controls: labels, edits, list boxes (ctrlColor).
    for (Colour back : {p.background, p.card}) {
        add("label text", p.text, back);
        add("muted label", p.muted, back);
        add("power value label", p.accent, back, true);
        add("torque value label", p.blue, back, true);
    }
    add("edit and list text", p.text, p.field);
    add("disabled edit text", p.muted, p.field);
    // Owner-drawn buttons: every state's caption on both ends of its fill.
    for (Colour base : {p.background, p.card}) {
        for (double h : {0.0, 1.0}) {
            for (double press : {0.0, 0.3, 1.0}) {
                Colour c = base;
                if (h > 0) c = blendColor(c, p.text, 0.12 * h);
                if (press > 0) c = blendColor(c, p.text, 0.12 * press);
                c = blendColor(c, p.text, 0.035);
                add("button caption (top)", p.text, blendColor(c, p.text, 0.065));
                add("button caption (bottom)", p.text, blendColor(c, p.background, 0.12));
            }
        }
        add("disabled button", p.muted, base);
        ButtonFill on = kindOnFill(p, base);
        add("SERIA/MOD chosen (top)", on.text, on.top);
        add("SERIA/MOD chosen (bottom)", on.text, on.bottom);
    }
    for (double h : {0.0, 0.5, 1.0})
        for (double press : {0.0, 0.3, 1.0})
            for (bool disabled : {false, true}) {
                ButtonFill f = primaryFill(p, h, press, disabled);
                add("primary button (top)", f.text, f.top);
                add("primary button (bottom)", f.text, f.bottom);
            }
    ButtonFill tab = activeTabFill(p);
    add("active tab (top)", tab.text, tab.top);
    add("active tab (bottom)", tab.text, tab.bottom);
    add("idle tab", p.muted, p.background);
    add("hovered tab", p.text, blendColor(p.background, p.text, 0.1));
    // Drop-downs and check boxes paint on the page or card colour; their
    // open lists on the field colour, the chosen item white on the fill.
    add("drop-down text", p.text, blendColor(p.field, p.text, 0.035));
    add("drop-down text (bottom)", p.text, p.field);
    add("disabled drop-down", p.muted, p.field);
    add("chosen list item", rgb(255, 255, 255), p.accentFill);
    add("list item", p.text, p.field);
    for (Colour back : {p.background, p.card}) {
        add("check box caption", p.text, back);
        add("disabled check box", p.muted, back);
    }
    // The shell: wordmark line, page titles, status band.
    add("version line", p.muted, blendColor(p.card, p.text, 0.035));
    add("version line (header)", p.muted, p.header);
    add("page title", p.text, p.background, true);
    add("form card title", p.text, p.card);
    add("status band text", p.muted, p.card);
    return out;
}

}  // namespace vt::view
