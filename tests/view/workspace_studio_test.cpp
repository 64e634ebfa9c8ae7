/*
 * Checks the workspace settings page, the studio page with its two logos and shop lines, and the
 * captions of the report buttons. A test puts values into FakeAccess, which plays the window's
 * controls, calls the page's functions, and compares the resulting state, the controls and the
 * files in a temporary folder. The steps of a test share all of these, so a check often depends on
 * what an earlier save or refusal left behind. The layout functions need none of this and are
 * checked on fixed window sizes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_state.h"
#include "app/settings.h"
#include "platform/files.h"
#include "reports/png_encode.h"
#include "support/testutil.h"
#include "view/export_page_state.h"
#include "view/fake_access.h"
#include "view/studio_layout.h"
#include "view/studio_page.h"
#include "view/workspace_page_layout.h"

namespace vt::view {
namespace {

using test::FakeAccess;
namespace fs = std::filesystem;

TEST(WorkspacePage, ControlsFromTheSettingsAndSave) {
    vt::test::TempDir dir;
    AppState st;
    st.dataDir = dir.str();
    // The string "yes" is deliberate: it shows that only a real boolean ticks a switch.
    st.workspace = {{"auto_gps", true}, {"daily_backup", "yes"}, {"report_contact", "Warsztat"}, {"gps_port", "COM5"}};
    PageTable t = workspaceControls(st);
    EXPECT_TRUE(t[0].checked);
    EXPECT_FALSE(t[1].checked);  // not a boolean: unchecked
    EXPECT_EQ(t[3].caption, "Warsztat");
    const PageControl* excel = nullptr;
    // Looked up by id here; further down the same control is read as row 8, so both break if the
    // id or the order of the table changes.
    for (const PageControl& c : t)
        if (c.id == Ctl::CsvExcel) excel = &c;
    ASSERT_TRUE(excel);
    EXPECT_EQ(excel->caption, "CSV dla polskiego Excela");
    EXPECT_FALSE(excel->checked);  // off by default
    PageLayout l = layoutWorkspace(1280, 800);
    // The three switches in one column, the footer's label beside its field
    // and "Zapisz ustawienia" under the field; the recovery export and the
    // studio beside them; "Powrót do GPS" at the foot of the page.
    PagePlace daily = placeOf(l, Ctl::DailyBackup), excelAt = placeOf(l, Ctl::CsvExcel);
    PagePlace label = placeOf(l, Ctl::FooterLabel), footer = placeOf(l, Ctl::Footer);
    EXPECT_EQ(excelAt.x, 28);
    EXPECT_GE(excelAt.y, daily.y + daily.h);
    EXPECT_GE(label.y, excelAt.y + excelAt.h);
    // The field begins 8 after the label's right edge, and the next check puts its top above the
    // label's bottom, so the two share a row.
    EXPECT_EQ(footer.x, label.x + label.w + 8);
    EXPECT_LT(footer.y, label.y + label.h);
    EXPECT_EQ(placeOf(l, Ctl::SavePreferences).x, footer.x);
    EXPECT_GT(placeOf(l, Ctl::RecoverGps).x, footer.x + footer.w);
    EXPECT_EQ(placeOf(l, Ctl::RecoverGps).x, placeOf(l, Ctl::Studio).x);
    EXPECT_EQ(placeOf(l, Ctl::PreferencesBack), (PagePlace{Ctl::PreferencesBack, 28, 725, 240, 34}));

    FakeAccess ui;
    ui.checks[Ctl::AutoGps] = false;
    ui.checks[Ctl::DailyBackup] = true;
    std::string sixty(60, 'x'), sixtyOne(61, 'y');
    // Leading blanks, a run of spaces and a tab, to be trimmed and folded into single spaces
    // before the length is limited.
    ui.texts[Ctl::Footer] = "  Auto   Serwis\t" + sixty;
    ui.checks[Ctl::CsvExcel] = true;
    ASSERT_TRUE(saveWorkspacePage(ui, st));
    // "Auto Serwis " takes 12 characters, so 57 - 12 = 45 of the x's follow, and the three dots
    // bring the text to 60.
    EXPECT_EQ(st.workspace["report_contact"], "Auto Serwis " + sixty.substr(0, 57 - 12) + "...");
    EXPECT_EQ(st.workspace[kCsvExcelKey], true);
    EXPECT_TRUE(workspaceControls(st)[8].checked);
    EXPECT_EQ(st.workspace["gps_port"], "COM5");  // other keys survive
    // A second state that knows only the folder, so what it holds can only have come from the
    // file.
    AppState back;
    back.dataDir = dir.str();
    loadWorkspaceSettings(back);
    EXPECT_EQ(back.workspace, st.workspace);

    // The limit lies between these two: 60 characters are kept whole, 61 become 57 and three dots.
    ui.texts[Ctl::Footer] = sixty;
    ASSERT_TRUE(saveWorkspacePage(ui, st));
    EXPECT_EQ(st.workspace["report_contact"], sixty);
    ui.texts[Ctl::Footer] = sixtyOne;
    ASSERT_TRUE(saveWorkspacePage(ui, st));
    EXPECT_EQ(st.workspace["report_contact"], std::string(57, 'y') + "...");

    // A failed write keeps the values for this run and the file as it was.
    std::string file = vt::test::readFile(dir.path() / kWorkspaceFile);
    st.dataDir = utf8(dir.path() / "gone");
    // The earlier saves stored false here, so a true flag below proves that the new value reached
    // the state although the write failed.
    ui.checks[Ctl::AutoGps] = true;
    EXPECT_FALSE(saveWorkspacePage(ui, st));
    EXPECT_TRUE(workspaceFlag(st, "auto_gps"));
    EXPECT_EQ(vt::test::readFile(dir.path() / kWorkspaceFile), file);
}

TEST(StudioLayout, PlacesAndPreviewGeometry) {
    PageTable t = studioControls();
    EXPECT_EQ(t.size(), 25u);
    for (const PageControl& c : t) {
        // Relies on the ids of the shop lines being consecutive from ShopName to ShopWeb.
        if (c.id >= Ctl::ShopName && c.id <= Ctl::ShopWeb) {
            EXPECT_EQ(c.limit, 52);
        }
        if (c.id == Ctl::BannerSize || c.id == Ctl::WatermarkSize) {
            EXPECT_EQ(c.rangeMin, 1);
        }
    }
    PageLayout l = layoutStudio(1280, 800);
    // Each logo's rows in its half, the shop lines in four columns.
    EXPECT_EQ(placeOf(l, Ctl::BannerCheck), (PagePlace{Ctl::BannerCheck, 28, 136, 160, 32}));
    PagePlace check = placeOf(l, Ctl::WatermarkCheck), size = placeOf(l, Ctl::WatermarkSize);
    EXPECT_EQ(check.y, 136);
    // 640 is the middle of the 1280 wide window, so the watermark's controls start in the right
    // half, level with the banner's.
    EXPECT_GT(check.x, 640);
    EXPECT_EQ(size.x + size.w, 1280 - 28);
    EXPECT_EQ(placeOf(l, Ctl::BannerSize).y, size.y);
    EXPECT_EQ(placeOf(l, Ctl::ShopPhone).y, placeOf(l, Ctl::ShopName).y);
    EXPECT_GT(placeOf(l, Ctl::ShopPhone).x, placeOf(l, Ctl::ShopName).x + placeOf(l, Ctl::ShopName).w);
    EXPECT_EQ(placeOf(l, Ctl::StudioRemovePictures), (PagePlace{Ctl::StudioRemovePictures, 1007, 717, 238, 37}));
    PreviewRect shown = studioPreviewArea(1280, 800);
    EXPECT_EQ(shown.left, 28);
    // 1280 less the margin of 28. The bottom at 700 leaves room for the row of buttons that starts
    // at 717.
    EXPECT_EQ(shown.right, 1252);
    EXPECT_EQ(shown.bottom, 700);
    EXPECT_GE(shown.top, placeOf(l, Ctl::ShopName).y + placeOf(l, Ctl::ShopName).h);

    // Written out instead of taken from the layout, so the numbers below hold when the page
    // changes. It is 1224 wide and 360 high.
    const PreviewRect area{28, 340, 1252, 700};
    // Banner 400 × 100 at 80 %: min(0.28·1224/400, 0.19·360/100) = 0.684, × 0.8.
    auto banner = previewMark(area, 0, {400, 100, 80});
    ASSERT_TRUE(banner);
    // 400 × 0.684 × 0.8 = 218.88 and 100 × 0.684 × 0.8 = 54.72, both cut down to whole pixels. The
    // banner sits 5 in from the area's top left corner.
    EXPECT_EQ(*banner, (PreviewRect{33, 345, 33 + 218, 345 + 54}));
    auto mark = previewMark(area, 1, {300, 300, 65});
    ASSERT_TRUE(mark);
    // The watermark fits 70 % of the area's height before its own size applies: 300 × 0.84 × 0.65
    // = 163.8, cut to 163. It is centred in the area, which gives left 558 and top 438.
    int side = static_cast<int>(300 * (0.7 * 360 / 300) * 0.65);
    EXPECT_EQ(mark->right - mark->left, side);
    EXPECT_EQ(mark->left, (28 + 1252 - side) / 2);
    EXPECT_EQ(mark->top, (340 + 700 - side) / 2);
    // A window 50 wide is narrower than its two margins of 28.
    EXPECT_FALSE(previewMark(studioPreviewArea(50, 400), 0, {400, 100, 80}));  // no area left
    // A picture without width gives no mark instead of a scale divided by zero.
    EXPECT_FALSE(previewMark(area, 0, {0, 100, 80}));

    // Each part of the date and time is padded to two digits, so 9:05:02 becomes 090502.
    EXPECT_EQ(settingsExportName({2026, 3, 7, 9, 5, 2}), "Konfiguracja-20260307-090502.json");
    EXPECT_EQ(sizeLabel(80), "Rozmiar 80%");
    EXPECT_EQ(opacityLabel(0), "Krycie 0%");
}

// Makes a one-colour PNG of the given size, four bytes per pixel, all 200. If the encoding fails,
// the failure is recorded and an empty string returned, so the calling test goes on with a file
// that is no picture.
std::string pngOf(int w, int h) {
    Image img{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4, 200)};
    auto png = encodePNG(img);
    EXPECT_TRUE(png);
    return png ? *png : std::string();
}

// Gives each test its own folder, controls and page. The hooks note what the page reports: status
// collects the messages and consentOffs counts how often automatic weather was switched off. They
// capture the fixture itself, so they must not be used after it is gone.
struct StudioTest : ::testing::Test {
    vt::test::TempDir dir;
    FakeAccess ui;
    StudioPage page;
    std::vector<std::string> status;
    StudioHooks hooks;
    bool consent = true;
    int consentOffs = 0;
    void SetUp() override {
        hooks.status = [this](const std::string& s) { status.push_back(s); };
        hooks.consentOn = [this] { return consent; };
        // Clears the flag as well as counting, so a later consentOn call sees the consent as
        // withdrawn. The empty Status means success.
        hooks.consentOff = [this]() -> Status {
            consent = false;
            ++consentOffs;
            return {};
        };
        // Fills the controls from the default options; without it the tests would read empty
        // fields.
        page.applyOptions(ui, hooks);
    }
    fs::path file() const { return dir.path() / kOptionsFile; }
};

TEST_F(StudioTest, SaveOptionsReadsTheControls) {
    // Nothing was typed yet, so these are the defaults that SetUp put into the controls.
    EXPECT_EQ(ui.text(Ctl::Temperature), "15");
    EXPECT_EQ(ui.position(Ctl::BannerSize), 80);
    EXPECT_EQ(ui.text(Ctl::BannerSizeLabel), "Rozmiar 80%");
    EXPECT_EQ(ui.text(Ctl::WatermarkOpacityLabel), "Krycie 20%");
    ui.texts[Ctl::ShopName] = "Auto-Serwis Kowalski";
    ui.texts[Ctl::ShopPhone] = "+48 600 100 200";
    ui.checks[Ctl::ManualWeather] = true;
    ui.texts[Ctl::Pressure] = "985";
    ASSERT_TRUE(page.saveOptions(ui, dir.str()));
    options back;
    ASSERT_TRUE(readOptionsFile(utf8(file()), back));
    // What was written and read again must equal what the page holds in memory.
    EXPECT_EQ(back, page.current);
    EXPECT_EQ(back.Shop[0], "Auto-Serwis Kowalski");
    // The order is temperature, pressure, wind, kept as the text that was typed.
    EXPECT_EQ(back.Weather, (std::vector<std::string>{"15", "985", "0"}));
    EXPECT_TRUE(back.Manual);

    // An invalid pressure: the weather message, nothing written, nothing changed.
    std::string before = vt::test::readFile(file());
    ui.texts[Ctl::Pressure] = "abc";
    // A valid change beside the invalid one: the save must take both or neither, so the shop name
    // may not change either.
    ui.texts[Ctl::ShopName] = "Inny";
    auto bad = page.saveOptions(ui, dir.str());
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().message.find("podaj liczbę"), std::string::npos) << bad.error().message;
    EXPECT_EQ(vt::test::readFile(file()), before);
    EXPECT_EQ(page.current.Shop[0], "Auto-Serwis Kowalski");
    // The export reads the same controls, so the bad pressure stops it too, and no file may be
    // left behind.
    auto exported = page.exportSettings(ui, dir.str(), {2026, 12, 21, 15, 4, 5});
    EXPECT_FALSE(exported);
    EXPECT_FALSE(fs::exists(dir.path() / "Konfiguracja-20261221-150405.json"));

    ui.texts[Ctl::Pressure] = "1013";
    exported = page.exportSettings(ui, dir.str(), {2026, 12, 21, 15, 4, 5});
    ASSERT_TRUE(exported) << exported.error().message;
    EXPECT_EQ(*exported, "Konfiguracja-20261221-150405.json");
    // The exported file has to match the stored options byte for byte, including the values typed
    // since the last successful save.
    EXPECT_EQ(vt::test::readFile(dir.path() / *exported), vt::test::readFile(file()));

    // Manual weather switched on by the options turns the automatic consent off.
    page.applyOptions(ui, hooks);
    // SetUp applied options without manual weather and left the consent alone, so the single count
    // comes from this call.
    EXPECT_EQ(consentOffs, 1);
    EXPECT_FALSE(consent);
}

TEST_F(StudioTest, LogosPickedCheckedAndPreviewed) {
    // "Banner" ticked without a picture unticks itself.
    ui.checks[Ctl::BannerCheck] = true;
    page.updateStudio(ui, dir.str(), hooks);
    EXPECT_FALSE(ui.checked(Ctl::BannerCheck));
    EXPECT_FALSE(page.current.Logos[0].Enabled);

    auto notImage = dir.path() / "logo.png";
    vt::test::writeFile(notImage, "this is not a picture at all");
    // Logo 0 is the banner and logo 1 the watermark, in Logos, preview and marks alike.
    auto r = page.chooseLogo(0, utf8(notImage), ui, dir.str(), hooks);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "Wybierz PNG/JPG do 4 MB, 4096 px i 8 Mpx");
    auto huge = dir.path() / "huge.png";
    // A valid small picture followed by as many zero bytes as the limit allows, so the size of the
    // file alone must refuse it.
    vt::test::writeFile(huge, pngOf(16, 16) + std::string(kLogoBytesLimit, '\0'));
    r = page.chooseLogo(0, utf8(huge), ui, dir.str(), hooks);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "Wybierz PNG/JPG do 4 MB, 4096 px i 8 Mpx");
    auto wide = dir.path() / "wide.png";
    // 5000 × 2 is only 10 000 pixels, far below 8 Mpx; it is the side longer than 4096 that
    // refuses it.
    vt::test::writeFile(wide, pngOf(5000, 2));
    EXPECT_FALSE(page.chooseLogo(0, utf8(wide), ui, dir.str(), hooks));
    EXPECT_TRUE(page.current.Logos[0].Data.empty());
    // A picture cut short: which file, and what is wrong with it, in Polish.
    std::string whole = pngOf(64, 64);
    auto cut = dir.path() / "cut.png";
    auto cutJpeg = dir.path() / "cut.jpg";
    vt::test::writeFile(cut, whole.substr(0, whole.size() / 2));
    r = page.chooseLogo(0, utf8(cut), ui, dir.str(), hooks);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "Plik logo " + utf8(cut) + ": Obraz jest uszkodzony lub w nieobsługiwanej odmianie formatu");
    // The length is given because the bytes contain zeros; without it the string would end at the
    // first one.
    std::string jpeg = std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x10\x00\x10\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 21);
    vt::test::writeFile(cutJpeg, jpeg);
    r = page.chooseLogo(0, utf8(cutJpeg), ui, dir.str(), hooks);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "Plik logo " + utf8(cutJpeg) + ": Obraz jest niekompletny: plik się urywa");
    // After all the refusals the slot is still empty, so a failed choice leaves no partial logo.
    EXPECT_TRUE(page.current.Logos[0].Data.empty());

    auto good = dir.path() / "banner.png";
    vt::test::writeFile(good, pngOf(400, 100));
    // A good picture does everything at once: it ticks the box, fills the preview and writes the
    // options file.
    ASSERT_TRUE(page.chooseLogo(0, utf8(good), ui, dir.str(), hooks));
    EXPECT_TRUE(page.current.Logos[0].Enabled);
    EXPECT_TRUE(ui.checked(Ctl::BannerCheck));
    ASSERT_TRUE(page.preview[0]);
    auto marks = page.marks(1280, 800);
    ASSERT_TRUE(marks[0]);
    // The preview area starts at 28 and the banner lies 5 further in.
    EXPECT_EQ(marks[0]->left, 33);
    EXPECT_FALSE(marks[1]);
    options saved;
    ASSERT_TRUE(readOptionsFile(utf8(file()), saved));
    // The options keep as many bytes as the picked file has.
    EXPECT_EQ(saved.Logos[0].Data.size(), fs::file_size(good));

    // Opacity 0: no preview at all.
    ui.positions[Ctl::BannerOpacity] = 0;
    // The slider in the fake controls moves nothing by itself; updateStudio reads it and refreshes
    // the label and the preview.
    page.updateStudio(ui, dir.str(), hooks);
    EXPECT_FALSE(page.preview[0]);
    EXPECT_EQ(ui.text(Ctl::BannerOpacityLabel), "Krycie 0%");

    page.removePictures(ui, dir.str(), hooks);
    EXPECT_TRUE(page.current.Logos[0].Data.empty());
    // The opacity was 0 just before, so 100 shows that removing the pictures restores the sliders
    // too, not only the data.
    EXPECT_EQ(page.current.Logos[0].Opacity, 100);
    EXPECT_FALSE(ui.checked(Ctl::BannerCheck));
    EXPECT_EQ(ui.position(Ctl::BannerOpacity), 100);
}

TEST_F(StudioTest, ImportRefusalsKeepTheCurrentOptions) {
    ui.texts[Ctl::ShopName] = "Mój warsztat";
    ASSERT_TRUE(page.saveOptions(ui, dir.str()));
    // A copy, compared after each refusal to show that a failed import changes nothing in memory.
    options kept = page.current;
    // The first row is used again further down as the refused start-up file, so it has to stay
    // first and stay invalid.
    struct Case {
        const char* name;
        std::string text;
        const char* error;
    } cases[] = {
        {"newer version",
         R"({"Version":3,"Manual":false,"Weather":["15","1013","0"],"Shop":["","","",""],"Logos":[{"Enabled":false,"Size":80,"Opacity":100,"Data":null},{"Enabled":false,"Size":65,"Opacity":20,"Data":null}]})",
         "Nieprawidłowa konfiguracja"},
        {"not JSON", "{\"Version\":2,", "Nieprawidłowa konfiguracja"},
        {"enabled logo without data",
         R"({"Version":2,"Manual":false,"Weather":["15","1013","0"],"Shop":["","","",""],"Logos":[{"Enabled":true,"Size":80,"Opacity":100,"Data":null},{"Enabled":false,"Size":65,"Opacity":20,"Data":null}]})",
         "Wybierz PNG/JPG do 4 MB, 4096 px i 8 Mpx"},
    };
    // The cases overwrite one and the same file, and the valid options saved later go under this
    // name too.
    auto path = dir.path() / "import.json";
    for (const Case& c : cases) {
        vt::test::writeFile(path, c.text);
        auto r = page.importSettings(utf8(path), ui, dir.str(), hooks);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().message, c.error) << c.name;
        EXPECT_EQ(page.current, kept) << c.name;
    }
    options other;
    other.Shop = {"Inny", "", "", "www.example.pl"};
    ASSERT_TRUE(saveFile(dir.str(), "import.json", other));
    // An accepted import has to reach the controls and also the stored options file, which is read
    // back below.
    ASSERT_TRUE(page.importSettings(utf8(path), ui, dir.str(), hooks));
    EXPECT_EQ(ui.text(Ctl::ShopWeb), "www.example.pl");
    options stored;
    ASSERT_TRUE(readOptionsFile(utf8(file()), stored));
    EXPECT_EQ(stored.Shop[0], "Inny");

    page.resetDefaults(ui, dir.str(), hooks);
    // A default-constructed options object is the definition of the defaults, so a changed default
    // needs no change here.
    EXPECT_EQ(page.current, options{});
    EXPECT_EQ(ui.text(Ctl::ShopWeb), "");
    EXPECT_EQ(ui.text(Ctl::Wind), "0");

    // The file at start: accepted, refused (its error in the status line), or missing (silent).
    StudioPage fresh;
    // The import left "Inny" in the file, so the reset must have stored the defaults for an
    // accepted load to give them.
    fresh.load(dir.str(), hooks);
    EXPECT_EQ(fresh.current, options{});
    vt::test::writeFile(file(), cases[0].text);
    // The list has gathered messages since the test began; clearing it leaves only what the next
    // load reports.
    status.clear();
    StudioPage refused;
    refused.load(dir.str(), hooks);
    EXPECT_EQ(refused.current, options{});
    EXPECT_EQ(status, std::vector<std::string>{"Nieprawidłowa konfiguracja"});
    // An absent file is the normal first start and must not put an error in the status line,
    // unlike the refused one above.
    fs::remove(file());
    status.clear();
    StudioPage none;
    none.load(dir.str(), hooks);
    EXPECT_TRUE(status.empty());
}

TEST(ExportButtons, CaptionsAndEnabling) {
    FakeAccess ui;
    // The second argument says whether an export is running. Both report buttons change together,
    // so a second export cannot be started from the other page.
    showReportExport(ui, true);
    EXPECT_EQ(ui.text(Ctl::Report), "Eksportowanie…");
    EXPECT_EQ(ui.text(Ctl::ArchiveReport), "Eksport…");
    EXPECT_FALSE(ui.isEnabled(Ctl::Report));
    EXPECT_FALSE(ui.isEnabled(Ctl::ArchiveReport));
    showReportExport(ui, false);
    EXPECT_EQ(ui.text(Ctl::Report), "Raport PDF + PNG");
    EXPECT_EQ(ui.text(Ctl::ArchiveReport), "Raport PDF + PNG");
    // The first argument must be true and the second false; either one alone is enough to disable
    // the button.
    EXPECT_TRUE(reportButtonEnabled(true, false));
    EXPECT_FALSE(reportButtonEnabled(true, true));
    EXPECT_FALSE(reportButtonEnabled(false, false));
}

}  // namespace
}  // namespace vt::view
