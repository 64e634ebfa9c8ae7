#pragma once
// The header title of every page, by page key. "cars" and "studio" join the
// table when their pages are created.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace vt {

class PageTitles {
public:
    // The titles of the pages the window always has.
    PageTitles();
    // The title of a page, "" for a key without one.
    std::string title(std::string_view key) const;
    void add(std::string_view key, std::string_view title);
    std::size_t size() const { return titles_.size(); }
    // Key and title, by key.
    const std::map<std::string, std::string, std::less<>>& entries() const { return titles_; }

private:
    std::map<std::string, std::string, std::less<>> titles_;
};

inline constexpr const char* kCarsPageTitle = "ZAPISANE POJAZDY";
inline constexpr const char* kStudioPageTitle = "PERSONALIZACJA RAPORTÓW";

}  // namespace vt
