/*
 * Pins the keyboard tables: which control a Ctrl chord presses on a page, which control Enter
 * triggers from a field, and which symbol buttons carry a tooltip. The functions are called
 * directly with a key, page or control, so no window is needed.
 */
#include <gtest/gtest.h>

#include "view/shortcuts.h"

namespace vt::view {
namespace {

TEST(Shortcuts, ChordsByPage) {
    struct Case {
        char key;
        Page page;
        // The command is pressed first and the focus then goes to the second control; Ctl::None
        // leaves no focus target.
        Ctl command, focus;
    } cases[] = {
        {'S', Page::Run, Ctl::ToSave, Ctl::None},        {'S', Page::Save, Ctl::SaveVehicleRun, Ctl::None},
        {'S', Page::Db, Ctl::ToSave, Ctl::None},         {'P', Page::Run, Ctl::Report, Ctl::None},
        {'P', Page::Db, Ctl::ArchiveReport, Ctl::None},  {'F', Page::Run, Ctl::TabArchive, Ctl::ArchiveSearch},
        {'F', Page::Gps, Ctl::TabArchive, Ctl::ArchiveSearch},
    };
    for (const Case& c : cases) {
        auto s = ctrlShortcut(c.key, c.page);
        // This has to be an ASSERT, since the next lines dereference the result.
        ASSERT_TRUE(s) << c.key << " on " << c.page;
        EXPECT_EQ(s->command, c.command) << c.key << " on " << c.page;
        EXPECT_EQ(s->focusAfter, c.focus) << c.key << " on " << c.page;
    }
    // The chords press the buttons the scenarios know by number.
    EXPECT_EQ(number(ctrlShortcut('S', Page::Run)->command), 28);
    EXPECT_EQ(number(ctrlShortcut('F', Page::Run)->focusAfter), 340);
    EXPECT_FALSE(ctrlShortcut('Q', Page::Run));
    EXPECT_FALSE(ctrlShortcut('s', Page::Run)) << "the loop hands the virtual key, an upper-case letter";
}

TEST(Shortcuts, EnterSearchesAndSymbolsHaveTooltips) {
    EXPECT_EQ(enterButton(Ctl::CatalogQuery), Ctl::CatalogSearch);
    EXPECT_EQ(enterButton(Ctl::Mass), Ctl::None) << "Enter in the mass field does nothing";
    for (Ctl id : {Ctl::ZoomOut, Ctl::ZoomIn, Ctl::ZoomReset}) EXPECT_TRUE(symbolTooltip(id)) << id;
    EXPECT_EQ(symbolTooltip(Ctl::Arm), nullptr) << "a button with words needs none";
}

}  // namespace
}  // namespace vt::view
