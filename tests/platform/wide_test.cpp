#include <gtest/gtest.h>

#include "platform/wide.h"

TEST(Wide, RoundTripAndDamagedInput) {
    const std::string text = "Zażółć gęślą jaźń ŁÓDŹ \xF0\x9F\x9A\x97 km/h";
    std::wstring w = vt::wide(text);
    EXPECT_EQ(vt::narrow(w), text);
    if (sizeof(wchar_t) == 2) {
        EXPECT_EQ(w.size(), text.size() - 12 - 2);  // 12 two-byte letters, one surrogate pair
    }
    // Broken bytes and overlong forms become U+FFFD, one per byte.
    EXPECT_EQ(vt::narrow(vt::wide("a\xFF" "b\xC0\xAF")), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD");
    // A lone surrogate on the wide side cannot be UTF-8.
    std::wstring lone = L"x";
    lone += static_cast<wchar_t>(0xD800);
    EXPECT_EQ(vt::narrow(lone), "x\xEF\xBF\xBD");
}
