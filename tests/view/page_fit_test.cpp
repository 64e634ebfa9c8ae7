// Every page at the client sizes the window can have, at the DPIs of today's
// screens: no two controls shown together overlap, none leaves the client
// area above the status line, and each caption fits its control in the font
// it is painted with (the text model the window shortens captions by, an
// upper bound of GDI's widths; text_width_win.cpp holds it to that).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "view/dpi_scale.h"
#include "view/layout_pages.h"
#include "view/page_captions.h"
#include "view/page_layout.h"
#include "view/visibility_rules.h"

namespace vt::view {
namespace {

// Client sizes in 96-DPI units: the smallest window (1040 x 635 with its
// frame), the default 1100 x 740 window, a 1280 x 800 screen, maximised on
// 1920 x 1080 at 96 DPI (Wine without a taskbar, and Windows with one), and
// maximised on 2880 x 1800 at 192 DPI, and maximised on a 1366 x 768
// laptop screen with its taskbar (the smallest client whose list pages put
// their controls in a column beside the list).
struct Client {
    int W, H;
};
constexpr Client kClients[] = {{1032, 608}, {1092, 713}, {1272, 773}, {1920, 1017}, {1920, 1040}, {1440, 881}, {1366, 705}};
constexpr int kDpis[] = {96, 144, 192};

constexpr Page kPages[] = {Page::Run,   Page::Save,        Page::Db,    Page::Gps,   Page::Catalog, Page::MassRevision,
                           Page::Performance, Page::Quality, Page::Extra, Page::Names, Page::Studio,  Page::Cars, Page::Import};

// Drop-downs the pages create themselves, outside the tables.
const std::set<Ctl> kOtherDropDowns = {Ctl::ArchiveVehicleFilter, Ctl::ArchiveKindFilter, kImportCard};

// Controls that share a place because the page shows one of them at a time.
struct Shared {
    Ctl a, b;
};
constexpr Shared kShared[] = {
    // The names page shows the rename button its target needs.
    {Ctl::RenameVehicle, Ctl::RenameLast},
};

bool shared(Ctl a, Ctl b) {
    return std::any_of(std::begin(kShared), std::end(kShared),
                       [&](const Shared& s) { return (s.a == a && s.b == b) || (s.a == b && s.b == a); });
}

// The GPS page's advanced switch hides and shows controls; the rest of a
// page's layout is shown with the page.
bool shownWith(Page page, Ctl id, bool advanced) {
    if (page != Page::Gps) return true;
    for (const AdvancedRule& r : advancedVisibility(page, advanced, false))
        if (r.id == id) return r.visible;
    return true;
}

struct Shown {
    Ctl id;
    Rect r;  // 96-DPI units
};

// What a control covers on screen: a drop-down's slot is as tall as its
// open list, its window only as tall as its field (with the frame).
std::vector<Shown> shownControls(Page page, Client c, bool advanced, const std::map<Ctl, Known>& known) {
    std::vector<Shown> out;
    for (const PagePlace& p : pageLayout(page, c.W, c.H, {.advanced = advanced})) {
        if (!shownWith(page, p.id, advanced)) continue;
        Rect r{p.x, p.y, p.x + p.w, p.y + p.h};
        auto it = known.find(p.id);
        bool drop = kOtherDropDowns.contains(p.id) || (it != known.end() && it->second.kind == Kind::DropDown);
        if (drop) r.bottom = r.top + kComboFieldHeight + 6;
        out.push_back({p.id, r});
    }
    return out;
}

bool overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string where(Page page, Client c, bool advanced) {
    return std::string(pageKey(page)) + (advanced ? " (advanced)" : "") + " at " + std::to_string(c.W) + "x" +
           std::to_string(c.H);
}

TEST(PageFit, NoTwoShownControlsOverlapAtAnySizeOrDpi) {
    auto known = knownControls();
    for (Client c : kClients)
        for (Page page : kPages)
            for (bool advanced : {false, true}) {
                if (advanced && page != Page::Gps) continue;
                auto shown = shownControls(page, c, advanced, known);
                ASSERT_FALSE(shown.empty()) << where(page, c, advanced);
                for (int dpi : kDpis)
                    for (std::size_t i = 0; i < shown.size(); ++i)
                        for (std::size_t j = i + 1; j < shown.size(); ++j) {
                            if (shared(shown[i].id, shown[j].id)) continue;
                            // Edges are scaled, so controls that touch in units
                            // touch on screen too: checked on device pixels.
                            EXPECT_FALSE(overlap(toDevice(shown[i].r, dpi), toDevice(shown[j].r, dpi)))
                                << where(page, c, advanced) << " at " << dpi << " DPI: " << shown[i].id << " and "
                                << shown[j].id;
                        }
            }
}

TEST(PageFit, EveryControlInsideTheClientAboveTheStatusLine) {
    auto known = knownControls();
    for (Client c : kClients) {
        Slot status = statusLineSlot(c.W, c.H);
        for (Page page : kPages)
            for (bool advanced : {false, true}) {
                if (advanced && page != Page::Gps) continue;
                for (const Shown& s : shownControls(page, c, advanced, known)) {
                    EXPECT_GE(s.r.left, 0) << where(page, c, advanced) << " " << s.id;
                    EXPECT_GE(s.r.top, 0) << where(page, c, advanced) << " " << s.id;
                    EXPECT_LE(s.r.right, c.W) << where(page, c, advanced) << " " << s.id;
                    // The measurement page has no status line; its bottom is the client's.
                    int bottom = page == Page::Run ? c.H : status.y;
                    EXPECT_LE(s.r.bottom, bottom) << where(page, c, advanced) << " " << s.id;
                }
            }
    }
}

// The room a caption has inside its control, as the painters leave it: an
// owner-drawn button keeps a pixel of frame on each side (and its text is
// centred, so a few more units keep it off the frame), a check box draws
// its box in the first 28 units; a label is the static's own text, which
// wraps at spaces when the label is tall enough for more lines.
int linesNeeded(const std::string& text, TextFont f, int room) {
    int lines = 1, used = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t sp = text.find(' ', i);
        std::string word = text.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
        int w = textWidth(used == 0 ? word : " " + word, f);
        if (used > 0 && used + w > room) {
            ++lines;
            used = textWidth(word, f);
        } else {
            used += w;
        }
        if (used > room) return 1000;  // one word wider than the label
        if (sp == std::string::npos) break;
        i = sp + 1;
    }
    return lines;
}

int lineHeight(TextFont f) { return fontSpec(f).height * 4 / 3 + 1; }

TEST(PageFit, EveryCaptionFitsItsControlInItsFont) {
    auto known = knownControls();
    for (Client c : kClients)
        for (Page page : kPages)
            for (bool advanced : {false, true}) {
                if (advanced && page != Page::Gps) continue;
                for (const Shown& s : shownControls(page, c, advanced, known)) {
                    auto it = known.find(s.id);
                    if (it == known.end() || it->second.caption.empty()) continue;
                    const Known& k = it->second;
                    TextFont f = paintedFont(k);
                    int w = s.r.width(), h = s.r.height();
                    if (k.kind == Kind::Button) {
                        EXPECT_LE(textWidth(k.caption, f) + 8, w - 2)
                            << where(page, c, advanced) << " " << s.id << " \"" << k.caption << "\"";
                    } else if (k.kind == Kind::Check) {
                        EXPECT_LE(28 + textWidth(k.caption, f), w)
                            << where(page, c, advanced) << " " << s.id << " \"" << k.caption << "\"";
                    } else if (k.kind == Kind::Label) {
                        int lines = std::max(1, h / lineHeight(f));
                        EXPECT_LE(linesNeeded(k.caption, f, w), lines)
                            << where(page, c, advanced) << " " << s.id << " \"" << k.caption << "\" in " << w << "x" << h;
                    }
                }
            }
}

}  // namespace
}  // namespace vt::view
