/*
 * Checks that what the user reads holds no record keys, English system messages, doubled prefixes
 * or wrong Polish plural forms. wordFaults is the common judge: it is first tried on sentences
 * with known verdicts, then applied to field errors, to the captions of the window's tables and to
 * string literals scanned from the sources. Other tests check that a refused form field is named
 * by its label and not by its key.
 */
#include "view/user_words.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "app/page_titles.h"
#include "fake_form.h"
#include "model/profile.h"
#include "timing/performance_session.h"
#include "view/form_profile.h"
#include "view/layout_tables.h"
#include "view/status_display.h"

namespace vt {
namespace {

using view::wordFaults;

// Used only in failure messages; each fault is followed by "; ", and an empty list gives an empty
// string.
std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += s + "; ";
    return out;
}

TEST(UserWords, FaultsAreFound) {
    // The verdict is for the whole sentence: a row asks whether there is at least one fault, not
    // how many or which. Most faulty rows stand beside a near twin that must pass, such as "1
    // pomiarów" and "1 pomiar".
    struct Case {
        const char* text;
        bool faulty;
    } cases[] = {
        {"Nieprawidłowa wartość: Masa całkowita [kg]", false},
        {"Nieprawidłowa wartość: mass", true},
        {"Nieprawidłowa wartość: gear_speed", true},
        {"Nieprawidłowa wartość: gear_spee", true},  // clipped, still a record key
        {"#2  2024-03-07  Golf  BASE  150.2 KM / 320.0 Nm", true},
        {"#2  2024-03-07  Golf  SERIA  150.2 KM / 320.0 Nm", false},
        {"Nie można zapisać pliku: Brak miejsca na dysku (No space left on device)", true},
        {"Błąd zapisu: Access denied", true},
        {"Pomiar odrzucony: Pomiar odrzucony: Niepełny zakres RPM", true},
        {"Pomiar odrzucony: Niepełny zakres RPM", false},
        {"Wybrano 1 pomiarów. Pojazdy pozostaną w bazie.", true},
        {"Wybrano 1 pomiar. Pojazdy pozostaną w bazie.", false},
        {"Zaznaczono 3 / 22 pomiary • Kliknij wiersz", false},
        {"Zaznaczono 3 / 22 pomiarów • Kliknij wiersz", true},
        {"Katalog offline: 5 wariantów. Wyszukaj samochód.", false},
        {"Katalog offline: 2 wariantów.", true},
        {"Odrzucone próbki: 12", false},
        {"Zapisano C:\\velTRACK_Rava_EXE\\Raporty\\Osiagi-1.csv", false},
        {"To jest folder Raporty", false},  // Polish "to" and "folder"
        {"Kopia: Z:\\app\\Kopie pomiarów\\Pomiary-2027-01-03_04-07-02-28.json", false},  // a date, not a key
        {"Zapisano zdjęcie vehicle_3.photo", false},
        {"Błąd: parse_error", true},
    };
    for (const Case& c : cases) EXPECT_EQ(!wordFaults(c.text).empty(), c.faulty) << c.text << " → " << joined(wordFaults(c.text));
}

TEST(UserWords, EveryParameterHasTheLabelOfItsField) {
    // Goes through the parameter table itself, so a parameter added there without a label fails
    // here.
    for (const Param& p : params()) {
        std::string key(p.key);
        std::string label = view::fieldLabel(key);
        EXPECT_FALSE(label.empty()) << key;
        // The error carries the raw key, and userFieldError has to put the label in its place
        // while keeping the prefix.
        Error e = view::userFieldError(Error{"Nieprawidłowa wartość: " + key});
        EXPECT_EQ(e.message, "Nieprawidłowa wartość: " + label);
        EXPECT_TRUE(wordFaults(e.message).empty()) << e.message;
    }
    // A message without the prefix, or with a key that no field has, passes through unchanged.
    EXPECT_EQ(view::userFieldError(Error{"Za mały zakres RPM"}).message, "Za mały zakres RPM");
    EXPECT_EQ(view::userFieldError(Error{"Nieprawidłowa wartość: nieznane"}).message, "Nieprawidłowa wartość: nieznane");
}

TEST(UserWords, EveryFieldOfTheFormIsNamedByItsLabel) {
    // Each row enters one value the form must refuse, and the error has to name that same field.
    // Rows with advanced set tick the Advanced box before the form is read.
    struct Case {
        Ctl field;
        const char* text;
        bool advanced;
        const char* label;
    } cases[] = {
        {Ctl::Mass, "250", false, "Masa całkowita [kg]"},
        {Ctl::GearSpeed, "400", false, "km/h przy 3000 RPM"},
        {Ctl::Gear, "11", false, "Bieg"},
        {Ctl::StartRpm, "300", true, "Start RPM"},
        {Ctl::Cda, "9", true, "CdA [m²]"},
        {Ctl::Crr, "1", true, "Crr"},
        {Ctl::RotatingMass, "40", true, "Masa obrotowa [%]"},
        {Ctl::Efficiency, "20", true, "Sprawność napędu [%]"},
        {Ctl::Grade, "30", true, "Nachylenie [%]"},
        {Ctl::Smoothing, "2,5", false, "Wygładzanie [s]"},
    };
    for (const Case& c : cases) {
        test::FakeForm form;
        form.checks[Ctl::Advanced] = c.advanced;
        form.texts[c.field] = c.text;
        std::vector<Json> vehicles;
        view::ProfileSources src;
        // Only the address is stored, so the vector must outlive the getProfile call; it is empty
        // because no saved vehicle is needed.
        src.vehicles = &vehicles;
        auto p = view::getProfile(form, view::FormState{}, src);
        // Stops the test here if the value was accepted, since error() is read next.
        ASSERT_FALSE(p) << c.field;
        EXPECT_EQ(p.error().message, std::string("Nieprawidłowa wartość: ") + c.label);
    }
}

// Every caption and item the window's own tables create on a page the user
// can see, every page title, the timing labels and the status lines of every
// capture state.
TEST(UserWords, TheWindowsTablesSayNothingInternal) {
    std::vector<std::string> texts;
    view::TableInputs in;
    // The run and GPS tables take the live switch as input, so both variants are collected. The
    // other three tables are simply collected twice, which does no harm because texts is a plain
    // list.
    for (bool on : {false, true}) {
        in.liveEnabled = on;
        for (auto list : {view::headerControls(), view::runControls(in), view::saveControls(), view::dbControls(),
                          view::gpsControls(in)}) {
            for (const auto& c : list) {
                if (c.tag.isHidden()) continue;  // the run-kind list keeps the stored labels, unseen
                texts.push_back(c.caption);
                for (const auto& item : c.items) texts.push_back(item);
            }
        }
    }
    std::set<std::string> numbers;
    const PageTitles titles;
    for (const auto& [key, title] : titles.entries()) {
        texts.push_back(title);
        // A numbered title has a digit first and a space at index 2, as "01 " would; the length
        // test comes first so that index 2 exists. Its first two characters go into the set, and a
        // second title with the same number makes the insert fail.
        if (title.size() > 3 && title[2] == ' ' && title[0] >= '0' && title[0] <= '9') {
            EXPECT_TRUE(numbers.insert(title.substr(0, 2)).second) << "page number said twice: " << title;
        }
    }
    for (const char* l : perfLabels()) texts.push_back(l);
    for (const char* state : {"idle", "armed", "recording", "coasting", "done", "failed"}) {
        // Each state gets the same error text and remaining time, so a line that prints either of
        // them finds a value.
        Json st{{"capture", state}, {"error", "Pomiar odrzucony: Niepełny zakres RPM"}, {"coast_remaining", 10.0}};
        for (bool autoEnd : {false, true}) {
            // A state may have no status line at all; then there is nothing to check.
            if (auto line = view::captureStatusLine(false, st, autoEnd)) texts.push_back(*line);
        }
    }
    for (const auto& t : texts) EXPECT_TRUE(wordFaults(t).empty()) << t << " → " << joined(wordFaults(t));
}

// The messages of the code: every sentence given to a failure, the status
// line, a label or a control anywhere in the sources. A sentence is a literal
// with a space in it; keys, class names and formats have none.
TEST(UserWords, TheMessagesOfTheCodeSayNothingInternal) {
    namespace fs = std::filesystem;
    fs::path src = fs::path(VT_SOURCE_DIR) / "src";
    // The sources are read at run time, so a test binary run without the source tree skips instead
    // of failing.
    if (!fs::is_directory(src)) GTEST_SKIP() << "no source tree at " << src;
    // Texts fixed word for word for start-up failures that go to the crash
    // log (a broken database ends the program before the window exists; a
    // broken start-up picture is only logged); they stay as they are.
    const std::set<std::string> quoted{"invalid database: ", "invalid database sequence", "invalid splash dimensions"};
    // Picks the lines worth reading: a call of one of the listed names, a constexpr const char*
    // constant, or a K:: enumerator followed by a comma. The scan goes line by line, so a literal
    // is seen only when it shares its line with one of these.
    const std::regex call(R"re(\b(fail|wrap|setStatus|say|set|setText|makeControl|showError|label|button|check|edit)\s*\(|constexpr const char\*|K::\w+,\s*")re");
    // Group 2 is the text between the quotes, with escapes left as they are written. Group 1
    // demands that no letter, digit or underscore stands before the opening quote, so prefixed
    // literals such as L"..." are not matched.
    const std::regex literal(R"re((^|[^LRu8\w])"((?:[^"\\]|\\.)*)")re");
    int seen = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(entry.path());
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            // Counted before any line is skipped, so the number in a failure message is the real
            // line in the file.
            ++n;
            if (!std::regex_search(line, call) || line.find("startupStage") != std::string::npos) continue;
            for (std::sregex_iterator it(line.begin(), line.end(), literal), end; it != end; ++it) {
                std::string text = (*it)[2];
                if (text.find(' ') == std::string::npos || quoted.count(text)) continue;
                ++seen;
                auto faults = wordFaults(text);
                EXPECT_TRUE(faults.empty()) << entry.path().lexically_relative(src).string() << ":" << n << ": " << text
                                            << " → " << joined(faults);
            }
        }
    }
    // A scan that matched nothing would find no faults and pass; this lower limit catches patterns
    // that no longer fit the code.
    EXPECT_GT(seen, 300) << "the scan found the program's sentences";
}

}  // namespace
}  // namespace vt
