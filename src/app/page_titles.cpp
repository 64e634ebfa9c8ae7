#include "app/page_titles.h"

#include "app/app_state.h"

namespace vt {

std::map<std::string, std::string> defaultPageTitles() {
    // The number is part of the title text, not a page index anyone may look
    // pages up by; still, each page has its own, as a reader counts them.
    return {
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
    };
}

std::string pageTitle(const AppState& st, std::string_view key) {
    auto it = st.pageTitles.find(std::string(key));
    return it == st.pageTitles.end() ? std::string() : it->second;
}

void addPageTitle(AppState& st, std::string_view key, std::string_view title) {
    st.pageTitles[std::string(key)] = std::string(title);
}

}  // namespace vt
