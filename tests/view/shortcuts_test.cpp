#include <gtest/gtest.h>

#include "view/shortcuts.h"

namespace vt::view {
namespace {

TEST(Shortcuts, ChordsByPage) {
    struct Case {
        char key;
        const char* page;
        int command, focus;
    } cases[] = {
        {'S', "run", 28, 0}, {'S', "save", 70, 0}, {'S', "db", 28, 0}, {'P', "run", 150, 0},
        {'P', "db", 88, 0},  {'F', "run", 3, 340}, {'F', "gps", 3, 340},
    };
    for (const Case& c : cases) {
        auto s = ctrlShortcut(c.key, c.page);
        ASSERT_TRUE(s) << c.key << " on " << c.page;
        EXPECT_EQ(s->command, c.command) << c.key << " on " << c.page;
        EXPECT_EQ(s->focusAfter, c.focus) << c.key << " on " << c.page;
    }
    EXPECT_FALSE(ctrlShortcut('Q', "run"));
    EXPECT_FALSE(ctrlShortcut('s', "run")) << "the loop hands the virtual key, an upper-case letter";
}

TEST(Shortcuts, EnterSearchesAndSymbolsHaveTooltips) {
    EXPECT_EQ(enterButton(182), 183);
    EXPECT_EQ(enterButton(13), 0) << "Enter in the mass field does nothing";
    for (int id : {152, 153, 154}) EXPECT_TRUE(symbolTooltip(id)) << id;
    EXPECT_EQ(symbolTooltip(25), nullptr) << "a button with words needs none";
}

}  // namespace
}  // namespace vt::view
