/*
 * Pins down the identifiers that tie controls to pages: the fixed control numbers, the text keys
 * of pages, and the tags that decide on which page a control shows. The checks use literal numbers
 * and strings, so a changed value fails here even where the code still compiles.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "view/control_ids.h"

namespace vt::view {
namespace {

TEST(ControlIds, NamesKeepTheNumbersTheDriverUses) {
    // The end-to-end scenarios click these numbers; a renumbered name would
    // still compile and silently break them.
    struct Case {
        Ctl c;
        int n;
    } cases[] = {{Ctl::TabRun, 1},          {Ctl::StatusLine, 9},   {Ctl::Mass, 13},       {Ctl::RunKind, 23},
                 {Ctl::Arm, 25},            {Ctl::SaveEditFirst, 60}, {Ctl::ArchiveList, 81}, {Ctl::Port, 91},
                 {Ctl::Cda, 120},           {Ctl::Smoothing, 128},  {Ctl::Advanced, 131},  {Ctl::Catalog, 180},
                 {Ctl::ArchiveQuality, 221}, {Ctl::RecoverGps, 294}, {Ctl::ManualWeather, 330}, {Ctl::AllVehicles, 413}};
    for (const Case& c : cases) EXPECT_EQ(number(c.c), c.n);
    // Arithmetic on a control works on its number: 60 + 7 = 67, and 128 - 120 = 8 below.
    EXPECT_EQ(Ctl::SaveEditFirst + 7, ctlOf(67));
    EXPECT_EQ(Ctl::Smoothing - Ctl::Cda, 8);
    EXPECT_TRUE(within(Ctl::Wind, Ctl::Temperature, Ctl::Grade));
    EXPECT_FALSE(within(Ctl::Smoothing, Ctl::Temperature, Ctl::Grade));
    std::ostringstream os;
    os << Ctl::Arm << ' ' << Page::MassRevision << ' ' << Tag::hidden() << ' ' << Tag(Page::Db) << ' ' << Tag::all();
    EXPECT_EQ(os.str(), "25 massrevision hidden db all");
}

TEST(ControlIds, PageKeysRoundTripAndUnknownKeysAreNone) {
    const char* keys[] = {"run", "save", "db", "gps", "catalog", "massrevision",
                          "performance", "quality", "extra", "names", "studio", "cars", "import"};
    // The set stores views, so the text pageKey returns must outlive the loop. Two pages sharing a
    // key would leave fewer than 13 entries.
    std::set<std::string_view> seen;
    for (const char* k : keys) {
        auto p = pageFromKey(k);
        // ASSERT ends the test here, so an empty result is not dereferenced below.
        ASSERT_TRUE(p) << k;
        EXPECT_EQ(pageKey(*p), k);
        seen.insert(pageKey(*p));
    }
    EXPECT_EQ(seen.size(), 13u);
    // These two words are what the special tags print, yet they name no page; the lookup is also
    // case sensitive.
    EXPECT_FALSE(pageFromKey("all"));
    EXPECT_FALSE(pageFromKey("hidden"));
    EXPECT_FALSE(pageFromKey("Run"));
    EXPECT_FALSE(pageFromKey(""));
}

TEST(ControlIds, TagsShowOnTheirPageOrEverywhere) {
    EXPECT_TRUE(Tag(Page::Gps).shownOn(Page::Gps));
    EXPECT_FALSE(Tag(Page::Gps).shownOn(Page::Run));
    for (Page p : {Page::Run, Page::Studio, Page::Cars}) {
        EXPECT_TRUE(Tag::all().shownOn(p)) << p;
        EXPECT_FALSE(Tag::hidden().shownOn(p)) << p;
    }
    EXPECT_NE(Tag::all(), Tag::hidden());
    EXPECT_NE(Tag(Page::Run), Tag::all());
    EXPECT_EQ(Tag(Page::Save), Tag(Page::Save));
}

}  // namespace
}  // namespace vt::view
