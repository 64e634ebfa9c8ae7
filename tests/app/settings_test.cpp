/*
 * Tests the two ways settings are kept in the data folder: marker files whose presence is the
 * value, and a JSON object in the workspace file. Both are checked from each side, by calling the
 * app and reading the disk, and by planting files and loading them. The failure tests require
 * memory and disk to stay as they were when a write does not succeed. The last test covers the
 * clean-up of the report contact text, which needs no folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_state.h"
#include "app/settings.h"
#include "platform/files.h"
#include "support/testutil.h"

namespace vt {
namespace {

namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test {
protected:
    test::TempDir dir;
    AppState st;
    // A new empty folder for each test, so no marker is left over from another one.
    void SetUp() override { st.dataDir = dir.str(); }
    fs::path at(const char* name) const { return dir.path() / name; }
};

TEST_F(SettingsTest, MarkersAreWrittenWithTheirExactBytes) {
    ASSERT_TRUE(setSettingMarker(st.dataDir, kCountdown5Marker, true));
    ASSERT_TRUE(setSettingMarker(st.dataDir, kExportsNoOpenMarker, true));
    ASSERT_TRUE(setSettingMarker(st.dataDir, kLiveMarker, true));
    // Two markers hold "1" with a line feed, the live one holds "enabled" without any. Switching
    // off deletes the file instead of writing another value.
    EXPECT_EQ(test::readFile(at(kCountdown5Marker)), "1\n");
    EXPECT_EQ(test::readFile(at(kExportsNoOpenMarker)), "1\n");
    EXPECT_EQ(test::readFile(at(kLiveMarker)), "enabled");
    for (const char* m : {kCountdown5Marker, kExportsNoOpenMarker, kLiveMarker}) {
        EXPECT_TRUE(settingMarker(st.dataDir, m)) << m;
        ASSERT_TRUE(setSettingMarker(st.dataDir, m, false));
        EXPECT_FALSE(fs::exists(at(m))) << m;
        EXPECT_FALSE(settingMarker(st.dataDir, m)) << m;
        // Off again when already off is no error.
        EXPECT_TRUE(setSettingMarker(st.dataDir, m, false)) << m;
    }
}

// A directory under a marker's name is ignored for the first two, so they keep their defaults, but
// it switches the live setting on.
TEST_F(SettingsTest, AFolderCountsOnlyForTheLiveMarker) {
    fs::create_directory(at(kCountdown5Marker));
    fs::create_directory(at(kExportsNoOpenMarker));
    fs::create_directory(at(kLiveMarker));
    loadExtraSettings(st);
    loadLiveSetting(st);
    EXPECT_FALSE(st.countdown5);
    EXPECT_TRUE(st.openReportsAfterExport);
    EXPECT_TRUE(st.liveEnabled);
}

TEST_F(SettingsTest, LoadReadsTheMarkersIntoTheFlags) {
    loadExtraSettings(st);
    loadLiveSetting(st);
    // The values for an empty folder: opening reports is on by default because its marker stands
    // for "do not open".
    EXPECT_FALSE(st.countdown5);
    EXPECT_TRUE(st.openReportsAfterExport);
    EXPECT_FALSE(st.liveEnabled);
    test::writeFile(at(kCountdown5Marker), "");  // the content is never read
    // Even "0" counts as set, since the file's existence decides.
    test::writeFile(at(kExportsNoOpenMarker), "0");
    loadExtraSettings(st);
    EXPECT_TRUE(st.countdown5);
    EXPECT_FALSE(st.openReportsAfterExport);
}

TEST_F(SettingsTest, ChangeOptionFollowsTheMeaningOfEachBox) {
    // The open-after-export box means "open": clearing it writes the marker.
    ASSERT_TRUE(changeOption(st, kExportsNoOpenMarker, false));
    EXPECT_FALSE(st.openReportsAfterExport);
    EXPECT_TRUE(fs::is_regular_file(at(kExportsNoOpenMarker)));
    ASSERT_TRUE(changeOption(st, kExportsNoOpenMarker, true));
    EXPECT_TRUE(st.openReportsAfterExport);
    EXPECT_FALSE(fs::exists(at(kExportsNoOpenMarker)));

    ASSERT_TRUE(changeOption(st, kCountdown5Marker, true));
    EXPECT_TRUE(st.countdown5);
    EXPECT_EQ(test::readFile(at(kCountdown5Marker)), "1\n");
    ASSERT_TRUE(changeOption(st, kCountdown5Marker, false));
    EXPECT_FALSE(st.countdown5);
    EXPECT_FALSE(fs::exists(at(kCountdown5Marker)));

    // A name that is not one of the known options is refused.
    EXPECT_FALSE(changeOption(st, "other.enabled", true));
}

TEST_F(SettingsTest, AFailedWriteKeepsTheFlag) {
    // The folder does not exist, so the marker cannot be written. Both changes below would need a
    // new file: countdown on, and opening off.
    st.dataDir = utf8(dir.path() / "gone");
    st.countdown5 = false;
    st.openReportsAfterExport = true;
    EXPECT_FALSE(changeOption(st, kCountdown5Marker, true));
    EXPECT_FALSE(changeOption(st, kExportsNoOpenMarker, false));
    EXPECT_FALSE(st.countdown5);
    EXPECT_TRUE(st.openReportsAfterExport);
}

TEST_F(SettingsTest, BadWorkspaceFilesGiveEmptySettings) {
    // A truncated object, an empty file and valid JSON that is not an object are all treated
    // alike.
    const char* bad[] = {"null", "{\"gps_port\":", "[1,2]", "\"COM3\"", "", "42"};
    for (const char* t : bad) {
        test::writeFile(at(kWorkspaceFile), t);
        // A leftover key shows that loading replaces the old settings instead of keeping them when
        // the file is bad.
        st.workspace = Json{{"stale", true}};
        loadWorkspaceSettings(st);
        EXPECT_EQ(st.workspace, Json::object()) << t;
    }
    fs::remove(at(kWorkspaceFile));
    loadWorkspaceSettings(st);
    EXPECT_EQ(st.workspace, Json::object());
    // Missing keys read as false and as empty text.
    EXPECT_FALSE(workspaceFlag(st, "auto_gps"));
    EXPECT_EQ(workspaceText(st, "gps_port"), "");
}

TEST_F(SettingsTest, StoringGoesThroughTheTemporaryNameAndKeepsUnknownKeys) {
    test::writeFile(at(kWorkspaceFile), R"({"auto_gps":true,"future_key":{"x":[1]},"gps_baud":9600})");
    loadWorkspaceSettings(st);
    // Changes gps_baud from 9600 to 115200 and adds gps_port. The unknown future_key must survive,
    // nested value included, so that storing loses nothing the program does not understand.
    rememberGPS(st, "COM7", 115200);
    EXPECT_EQ(test::readFile(at(kWorkspaceFile)),
              R"({"auto_gps":true,"future_key":{"x":[1]},"gps_baud":115200,"gps_port":"COM7"})");
    EXPECT_FALSE(fs::exists(at("workspace.json.tmp")));
    // With the temporary name blocked nothing reaches workspace.json.
    fs::create_directories(dir.path() / "workspace.json.tmp" / "x");
    // The temporary name is now a directory with an entry in it, which can neither be opened for
    // writing nor removed as an empty one. The new key therefore stays in memory and the file
    // keeps its former bytes.
    st.workspace["daily_backup"] = true;
    EXPECT_FALSE(storeWorkspaceSettings(st));
    EXPECT_EQ(test::readFile(at(kWorkspaceFile)),
              R"({"auto_gps":true,"future_key":{"x":[1]},"gps_baud":115200,"gps_port":"COM7"})");
}

TEST_F(SettingsTest, RememberGPSReportsAFailedStoreAndUndoesIt) {
    st.workspace = Json{{"gps_port", "COM3"}};
    st.dataDir = utf8(dir.path() / "gone");
    std::string shown;
    // The callback receives the store's error; the call above goes without one.
    rememberGPS(st, "COM9", 38400, [&](const Error& e) { shown = e.message; });
    EXPECT_FALSE(shown.empty());
    // The whole object is compared: the port is back to its old value and no gps_baud key is left
    // behind.
    EXPECT_EQ(st.workspace, (Json{{"gps_port", "COM3"}}));
}

TEST(ReportContact, CollapsesBlanksAndCutsLongTexts) {
    // The limit is 60 characters, dots included: 60 pass unchanged, while 61 become the first 57
    // plus "...". Runs of blanks, tabs and line breaks shrink to one space and vanish at the ends.
    // The Polish letters take two bytes each in UTF-8, so 60 of them are 120 bytes and must still
    // pass uncut.
    std::string sixty(60, 'a');
    struct Case {
        std::string in, out;
    } cases[] = {
        {"  Warsztat   Kowalski\t\ttel. 600 100 200 \n", "Warsztat Kowalski tel. 600 100 200"},
        {"", ""},
        {" \t ", ""},
        {sixty, sixty},
        {sixty + "b", std::string(57, 'a') + "..."},
        // Characters, not bytes: 61 Polish letters are cut after 57 of them.
        {[] { std::string s; for (int i = 0; i < 61; ++i) s += "ż"; return s; }(),
         [] { std::string s; for (int i = 0; i < 57; ++i) s += "ż"; return s + "..."; }()},
        {[] { std::string s; for (int i = 0; i < 60; ++i) s += "ą"; return s; }(),
         [] { std::string s; for (int i = 0; i < 60; ++i) s += "ą"; return s; }()},
    };
    for (const auto& c : cases) EXPECT_EQ(reportContact(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vt
