#pragma once
// The header title of every page, by page key. "cars" and "studio" join the
// table when their pages are created.
#include <map>
#include <string>
#include <string_view>

namespace vt {

struct AppState;

std::map<std::string, std::string> defaultPageTitles();
// The title of a page, "" for a key without one.
std::string pageTitle(const AppState& st, std::string_view key);
void addPageTitle(AppState& st, std::string_view key, std::string_view title);

inline constexpr const char* kCarsPageTitle = "ZAPISANE POJAZDY";
inline constexpr const char* kStudioPageTitle = "PERSONALIZACJA RAPORTÓW";

}  // namespace vt
