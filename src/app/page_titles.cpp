#include "app/page_titles.h"

namespace vt {

PageTitles::PageTitles()
    // The number is part of the title text, not a page index anyone may look
    // pages up by; still, each page has its own, as a reader counts them.
    : titles_{
          {"run", "01 / POMIAR"},
          {"save", "02 / KARTA POJAZDU"},
          {"db", "03 / ARCHIWUM"},
          {"gps", "04 / GNSS I USTAWIENIA"},
          {"catalog", "05 / KATALOG POJAZDÓW"},
          {"massrevision", "06 / PRZELICZ POMIAR"},
          {"performance", "07 / PERFORMANCE BOX"},
          {"quality", "JAKOŚĆ POMIARU"},
          {"extra", "PREFERENCJE DODATKOWE"},
          {"names", "NAZWA POJAZDU / POMIARU"},
      } {}

std::string PageTitles::title(std::string_view key) const {
    auto it = titles_.find(key);
    return it == titles_.end() ? std::string() : it->second;
}

void PageTitles::add(std::string_view key, std::string_view title) { titles_[std::string(key)] = std::string(title); }

}  // namespace vt
