/*
 * Finds a control's place by linear search; the first match wins.
 */
#include "view/page_spec.h"

namespace vt::view {

PagePlace placeOf(const PageLayout& layout, Ctl id) {
    for (const PagePlace& p : layout)
        if (p.id == id) return p;
    return {};
}

}  // namespace vt::view
