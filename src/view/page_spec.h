#pragma once
// The controls of the everyday pages (catalog, performance, quality, mass
// revision, preferences, report studio) as data: id, kind, caption and page,
// in creation order, and where each goes for a client size. The window
// creates exactly these and places them with the layout functions; tests
// check the tables without a window.
#include <string>
#include <vector>
#include "view/control_ids.h"

namespace vt::view {

enum class PageKind { Button, Check, Label, Edit, ListBox, ReportList, MultiLineText, Trackbar };
enum class PageFont { Control, Small, Title };

struct PageControl {
    Ctl id = Ctl::None;
    PageKind kind = PageKind::Label;
    std::string caption;
    Tag tag = Page::Run;
    PageFont font = PageFont::Control;
    int limit = 0;                    // edits: most characters accepted (0: none)
    int rangeMin = 0, rangeMax = 0;   // trackbars
    bool checked = false;             // check boxes at creation
};

// (x, y, width, height) in client pixels.
struct PagePlace {
    Ctl id = Ctl::None;
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PagePlace&) const = default;
};

using PageTable = std::vector<PageControl>;
using PageLayout = std::vector<PagePlace>;

// The place of id in a layout; a zero place when it is not there.
PagePlace placeOf(const PageLayout& layout, Ctl id);

}  // namespace vt::view
