/*
 * Maps pages to their text keys and back through one table, and prints controls, pages and tags
 * with it for streams.
 */
#include "view/control_ids.h"

#include <array>
#include <ostream>

namespace vt::view {

namespace {

// Indexed by the numeric value of Page, so order and count must match its enumerators: Page::Db is
// 2 and gives "db".
constexpr std::array<std::string_view, 13> kKeys = {"run",     "save",  "db",    "gps",    "catalog", "massrevision", "performance",
                                                    "quality", "extra", "names", "studio", "cars",    "import"};

}  // namespace

std::string_view pageKey(Page p) { return kKeys[static_cast<std::size_t>(p)]; }

// Matches the exact key, case included; an unknown or empty key gives nullopt.
std::optional<Page> pageFromKey(std::string_view key) {
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        if (kKeys[i] == key) return static_cast<Page>(i);
    return std::nullopt;
}

std::ostream& operator<<(std::ostream& os, Ctl c) { return os << number(c); }
std::ostream& operator<<(std::ostream& os, Page p) { return os << pageKey(p); }
std::ostream& operator<<(std::ostream& os, Tag t) {
    if (t.isAll()) return os << "all";
    if (t.isHidden()) return os << "hidden";
    for (int i = 0; i < static_cast<int>(kKeys.size()); ++i)
        if (t.is(static_cast<Page>(i))) return os << kKeys[static_cast<std::size_t>(i)];
    return os;
}

}  // namespace vt::view
