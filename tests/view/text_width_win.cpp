// The text model against GDI itself: every caption of every page, in the
// font the window paints it with, made as the window makes it ("Segoe UI",
// or the face Wine puts in its place) at 96 and 192 DPI. GDI's width must
// never exceed the model's (a caption the layout tests let through would be
// cut on screen), and the model must not be so generous that fitting
// captions are shortened for nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "view/dpi_scale.h"
#include "view/page_captions.h"

namespace vt::view {
namespace {

std::wstring wideOf(const std::string& s) {
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
    return out;
}

struct Measurer {
    HDC dc = CreateCompatibleDC(nullptr);
    ~Measurer() { DeleteDC(dc); }
    // The device width of the text, in 96-DPI units (fractions kept).
    double width(const std::string& text, TextFont f, int dpi) {
        FontSpec spec = fontSpec(f);
        HFONT font = CreateFontW(-fontHeight(spec.height, dpi), 0, 0, 0, spec.weight, FALSE, FALSE, FALSE,
                                 DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                 DEFAULT_PITCH | FF_DONTCARE, L"Segoe UI");
        HGDIOBJ old = SelectObject(dc, font);
        std::wstring w = wideOf(text);
        SIZE sz{};
        GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &sz);
        SelectObject(dc, old);
        DeleteObject(font);
        return sz.cx * 96.0 / dpi;
    }
};

TEST(TextWidthGdi, EveryCaptionAtMostTheModelAndNotFarBelow) {
    Measurer m;
    int measured = 0;
    double loosest = 0;
    for (const auto& [id, k] : knownControls()) {
        if (k.caption.empty()) continue;
        TextFont f = paintedFont(k);
        int model = textWidth(k.caption, f);
        for (int dpi : {96, 192}) {
            double gdi = m.width(k.caption, f, dpi);
            ++measured;
            EXPECT_LE(gdi, model) << id << " \"" << k.caption << "\" at " << dpi;
            // Not wildly below: the model is at most 1.45 times what GDI takes.
            EXPECT_GE(gdi * 1.45, model) << id << " \"" << k.caption << "\" at " << dpi << ": " << gdi;
            if (gdi > 0 && model / gdi > loosest) loosest = model / gdi;
        }
    }
    EXPECT_GT(measured, 100);
    std::printf("captions measured: %d, the model at most %.2f x GDI\n", measured, loosest);
}

TEST(TextWidthGdi, EveryFontOnTheLettersThePagesUse) {
    // Letter by letter, so a class of letters the model makes too narrow
    // shows by name rather than inside a long caption.
    Measurer m;
    const char* letters[] = {"a", "m", "w", "W", "M", "i", "l", "ł", "f", "t", "r", "0", "8", "Ż", "Ę", "Ó",
                             "O", "Q", " ", "…", "%", "[", "(", "/", "-", "+", "—", "×", "°", "·"};
    for (TextFont f : {TextFont::Control, TextFont::Small, TextFont::Value, TextFont::Button, TextFont::Title,
                       TextFont::PanelLabel, TextFont::Live64, TextFont::Live46})
        for (const char* s : letters) {
            std::string ten;
            for (int i = 0; i < 10; ++i) ten += s;
            for (int dpi : {96, 192}) EXPECT_LE(m.width(ten, f, dpi), textWidth(ten, f)) << '"' << s << "\" font " << static_cast<int>(f) << " at " << dpi;
        }
}

}  // namespace
}  // namespace vt::view
