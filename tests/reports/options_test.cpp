// Personalisation settings: the file's exact form, reading with every check,
// version 1 conversion, the logo limits and the whole-file save.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "platform/files.h"
#include "reports/fixtures/report_fixtures.h"
#include "reports/image_info.h"
#include "reports/options.h"
#include "support/testutil.h"

namespace {

// Used in both directions: it is the exact text the writer must give for a default object, and
// input the reader must accept. The two literals join with no space between them, so the
// comparison also fixes key order and the lack of whitespace.
const char* kDefaults =
    R"({"Version":2,"Manual":false,"Weather":["15","1013","0"],"Shop":["","","",""],"Logos":[)"
    R"({"Enabled":false,"Size":80,"Opacity":100,"Data":null},{"Enabled":false,"Size":65,"Opacity":20,"Data":null}]})";

// Feeds text through the stream reader rather than a file. The caller's object is the starting
// point: a key missing from the text keeps the value it already had.
vt::Status readText(const std::string& text, vt::options& o) {
    std::istringstream in(text);
    return vt::readOptions(in, o);
}

// A PNG that holds only its signature and header chunk: enough for the size
// checks, which must refuse before any decoding is tried.
std::string pngHeaderOnly(std::uint32_t w, std::uint32_t h) {
    // The length is given because the literal holds zero bytes that would otherwise end it: 8
    // signature bytes, 4 for the chunk length (13) and 4 for the type make 16.
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // PNG stores sizes with the high byte first, so 5000 (0x1388) is written as 00 00 13 88.
    for (std::uint32_t v : {w, h})
        for (int sh = 24; sh >= 0; sh -= 8) s += static_cast<char>((v >> sh) & 255);
    // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace at zero. With the
    // two sizes these make the 13 bytes announced above. The string ends here, with no checksum
    // and no picture data.
    s += std::string("\x08\x06\0\0\0", 5);
    return s;
}

// The data goes in as raw JSON, so the caller passes either null or a string with its quotes. Size
// and Opacity are left out and keep their valid defaults, so a refusal can only come from the
// picture or the enabled flag.
std::string withLogo(const std::string& data, bool enabled = true) {
    return R"({"Version":2,"Logos":[{"Enabled":)" + std::string(enabled ? "true" : "false") + R"(,"Data":)" + data +
           "}]}";
}

TEST(Options, DefaultsHaveTheFileForm) {
    EXPECT_EQ(vt::optionsJson(vt::options{}), kDefaults);
    vt::options o;
    ASSERT_TRUE(readText(kDefaults, o));
    EXPECT_EQ(o, vt::options{});
}

TEST(Options, SaveAndReadBackWithLogos) {
    vt::test::TempDir dir;
    vt::options o;
    o.Manual = true;
    // Weather values are kept as text, so the decimal comma must pass the range check on reading
    // and come back unchanged.
    o.Weather = {"21,5", "998", "-2"};
    o.Shop = {"Kowalski & Syn <Łódź>", "+48 600 100 200", "biuro@kowalski.pl", "https://kowalski.pl"};
    o.Logos[0] = {true, 55, 90, vt::test::pngOf(40, 20, 0x102030)};
    // A disabled logo keeps its picture, size and opacity, and opacity 0 is the lowest value the
    // reader accepts.
    o.Logos[1] = {false, 30, 0, vt::test::jpegOf(30, 30, 0xffffff)};
    ASSERT_TRUE(vt::saveFile(dir.str(), vt::kOptionsFile, o));
    // Nothing but the target is left in the folder.
    std::vector<std::string> names;
    // A temporary file left behind by the save would show up here as a second name.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"personalizacja.json"});
    std::string text = vt::test::readFile(dir.path() / vt::kOptionsFile);
    // Markup characters are escaped by the one JSON writer; the order is the file's own.
    EXPECT_NE(text.find(R"("Shop":["Kowalski \u0026 Syn \u003cŁódź\u003e")"), std::string::npos) << text;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind(R"({"Version":2,"Manual":true,"Weather":["21,5","998","-2"],)", 0), 0u) << text;
    // The picture is stored as the very bytes it was given in, not decoded and compressed again.
    EXPECT_NE(text.find("\"Data\":\"" + vt::base64Encode(vt::test::asString(o.Logos[0].Data)) + "\""), std::string::npos);
#ifndef _WIN32
    // Only the owner may read or write the saved file. The mask drops special mode bits, and
    // Windows is left out because it has no such owner, group and other bits.
    auto perms = std::filesystem::status(dir.path() / vt::kOptionsFile).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
    vt::options back;
    // This read goes through optionsPath and the later one through a path built by hand, so both
    // must lead to the file that was saved.
    ASSERT_TRUE(vt::readOptionsFile(vt::optionsPath(dir.str()), back));
    EXPECT_EQ(back, o);

    // Saving again replaces the file whole.
    o.Shop[0] = "Nowa nazwa";
    // The new text is shorter than the old one. Had the old tail stayed in the file, the read
    // below would be refused for text after the closing brace.
    ASSERT_TRUE(vt::saveFile(dir.str(), vt::kOptionsFile, o));
    ASSERT_TRUE(vt::readOptionsFile(vt::utf8(dir.path() / vt::kOptionsFile), back));
    EXPECT_EQ(back.Shop[0], "Nowa nazwa");
}

// Saving does not create the folder. The parent must stay empty, with neither the folder nor a
// temporary file in it.
TEST(Options, SaveIntoAMissingFolderFailsAndLeavesNothing) {
    vt::test::TempDir dir;
    auto missing = vt::utf8(dir.path() / "brak");
    EXPECT_FALSE(vt::saveFile(missing, vt::kOptionsFile, vt::options{}));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Options, VersionOneIsConverted) {
    vt::options o;
    ASSERT_TRUE(readText(R"({"Version":1,"Manual":true,"Weather":["12","1000","x","3"]})", o));
    EXPECT_EQ(o.Version, 2);
    // Version 1 had four weather entries and the third is dropped. Here it is "x", which is no
    // number, so the conversion must happen before the values are checked.
    EXPECT_EQ(o.Weather, (std::vector<std::string>{"12", "1000", "3"}));
    EXPECT_EQ(vt::optionsJson(o).rfind(R"({"Version":2,"Manual":true,"Weather":["12","1000","3"],)", 0), 0u);
}

TEST(Options, KeysMatchWithoutRegardToCase) {
    vt::options o;
    // Short lists are allowed: two shop lines leave the other two empty, and a single logo leaves
    // the second one alone.
    ASSERT_TRUE(readText(R"({"version":2,"SHOP":["A","B"],"logos":[{"enabled":false,"size":10,"OPACITY":5}]})", o));
    EXPECT_EQ(o.Shop, (std::array<std::string, 4>{"A", "B", "", ""}));
    EXPECT_EQ(o.Logos[0].Size, 10);
    EXPECT_EQ(o.Logos[0].Opacity, 5);
    EXPECT_EQ(o.Logos[1], vt::options{}.Logos[1]);  // not in the file: as it was
}

TEST(Options, Refusals) {
    const std::string notImage = "\"" + vt::base64Encode("GIF89a not a logo") + "\"";
    auto png = vt::test::pngOf(8, 8, 0x123456);
    // The cut takes the 12-byte IEND chunk and 8 bytes of the chunk before it. The header stays
    // whole, so the size limits pass and the decoder is what fails.
    const std::string truncated = "\"" + vt::base64Encode(vt::test::asString(png).substr(0, png.size() - 20)) + "\"";
    auto jpg = vt::test::jpegOf(16, 16, 0x654321);
    const std::string cutJpeg = "\"" + vt::base64Encode(vt::test::asString(jpg).substr(0, jpg.size() / 2)) + "\"";
    // 5000 x 1000 is only 5 million pixels, so the 4096 side limit alone refuses it.
    const std::string tooWide = "\"" + vt::base64Encode(pngHeaderOnly(5000, 1000)) + "\"";
    // Rows run from broken form to bad weather, shop lines and logos, and each message shows which
    // check stopped the read. Rows without Version still reach the later checks, so the key may be
    // absent. Size 1e1 is refused although it equals 10, because the notation counts. Three
    // weather entries are wrong for version 1, which needs four, while version 2 needs three.
    struct Case {
        std::string text;
        const char* msg;
    } cases[] = {
        {"", "Nieprawidłowa konfiguracja"},
        {"[]", "Nieprawidłowa konfiguracja"},
        {R"({"Version":2,"Extra":1})", "Nieprawidłowa konfiguracja"},
        {R"({"Version":2} {})", "Nieprawidłowa konfiguracja"},
        {R"({"Version":2} x)", "Nieprawidłowa konfiguracja"},
        {R"({"Version":3})", "Nieprawidłowa konfiguracja"},
        {R"({"Version":"2"})", "Nieprawidłowa konfiguracja"},
        {R"({"Version":2.5})", "Nieprawidłowa konfiguracja"},
        {R"({"Manual":"yes"})", "Nieprawidłowa konfiguracja"},
        {R"({"Weather":["15",1013,"0"]})", "Nieprawidłowa konfiguracja"},
        {R"({"Shop":["a","b","c","d","e"]})", "Nieprawidłowa konfiguracja"},
        {R"({"Logos":[{},{},{}]})", "Nieprawidłowa konfiguracja"},
        {R"({"Logos":[{"Colour":1}]})", "Nieprawidłowa konfiguracja"},
        {R"({"Logos":[{"Data":"@@@@"}]})", "Nieprawidłowa konfiguracja"},
        {R"({"Logos":[{"Size":1e1}]})", "Nieprawidłowa konfiguracja"},
        {std::string(40, '[') + std::string(40, ']'), "Nieprawidłowa konfiguracja"},
        {R"({"Version":1,"Weather":["12","1000","3"]})", "Nieprawidłowe dane pogody"},
        {R"({"Weather":["12","1000"]})", "Uzupełnij temperaturę, ciśnienie i wiatr"},
        {R"({"Weather":null})", "Uzupełnij temperaturę, ciśnienie i wiatr"},
        {R"({"Weather":["61","1000","0"]})", "Temperatura °C: podaj liczbę od -40 do 60"},
        {R"({"Weather":["15","abc","0"]})", "Ciśnienie lokalne hPa: podaj liczbę od 750 do 1100"},
        {R"({"Weather":["15","1013","-25,5"]})", "Wiatr m/s: podaj liczbę od -25 do 25"},
        {R"({"Shop":[")" + std::string(161, 'a') + R"("]})", "Niepoprawne dane warsztatu"},
        {R"({"Shop":["","a\nb"]})", "Niepoprawne dane warsztatu"},
        {R"({"Shop":["","","a\rb"]})", "Niepoprawne dane warsztatu"},
        {R"({"Shop":["","","","a\u0000b"]})", "Niepoprawne dane warsztatu"},
        {R"({"Logos":[{"Size":0}]})", "Nieprawidłowa skala lub krycie"},
        {R"({"Logos":[{},{"Size":101}]})", "Nieprawidłowa skala lub krycie"},
        {R"({"Logos":[{"Opacity":-1}]})", "Nieprawidłowa skala lub krycie"},
        {R"({"Logos":[{},{"Opacity":101}]})", "Nieprawidłowa skala lub krycie"},
        {withLogo("null"), "Wybierz PNG/JPG do 4 MB, 4096 px i 8 Mpx"},  // enabled without data
        {withLogo(notImage, false), "Wybierz PNG/JPG do 4 MB, 4096 px i 8 Mpx"},
        {withLogo(tooWide), "Wybierz PNG/JPG do 4 MB, 4096 px i 8 Mpx"},
    };
    for (const auto& c : cases) {
        vt::options o;
        // This differs from the default empty line, so both a partly applied file and a reset to
        // defaults would be noticed.
        o.Shop[0] = "before";
        auto s = readText(c.text, o);
        ASSERT_FALSE(s) << c.text.substr(0, 200);
        EXPECT_EQ(s.error().message, c.msg) << c.text.substr(0, 200);
        EXPECT_EQ(o.Shop[0], "before");  // a rejected file changes nothing
    }
    // Damaged pictures fail with the decoder's own message.
    for (const std::string& bad : {truncated, cutJpeg}) {
        vt::options o;
        auto s = readText(withLogo(bad), o);
        ASSERT_FALSE(s);
        // The decoder's wording is not fixed here. It must only be present and differ from the
        // message for the limits.
        EXPECT_NE(s.error().message, "Wybierz PNG/JPG do 4 MB, 4096 px i 8 Mpx");
        EXPECT_FALSE(s.error().message.empty());
    }
    // 160 bytes (80 two-byte letters) is the longest line.
    vt::options o;
    std::string line;
    for (int i = 0; i < 80; ++i) line += "ł";
    // The row with 161 letters in the table above is the other side of this limit.
    EXPECT_TRUE(readText(R"({"Shop":[")" + line + R"("]})", o));
}

TEST(Options, FileSizeLimit) {
    vt::test::TempDir dir;
    auto path = vt::utf8(dir.path() / "big.json");
    std::string json = kDefaults;
    // One byte under 12 MiB is read; exactly 12 MiB is not, whatever it holds.
    std::string text = json + std::string(vt::kOptionsFileLimit - 1 - json.size(), ' ');
    vt::test::writeFile(path, text);
    vt::options o;
    EXPECT_TRUE(vt::readOptionsFile(path, o));
    EXPECT_TRUE(readText(text, o));
    text += ' ';
    vt::test::writeFile(path, text);
    auto s = vt::readOptionsFile(path, o);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().message, "Błąd odczytu lub zbyt duży plik");
    // The limit belongs to the stream reader as well, not only to reading by path.
    s = readText(text, o);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().message, "Błąd odczytu lub zbyt duży plik");

    s = vt::readOptionsFile(vt::utf8(dir.path() / "brak.json"), o);
    ASSERT_FALSE(s);
    // A missing file has its own code, so callers can tell it from a damaged or oversized one.
    EXPECT_EQ(s.error().code, vt::kNotFound);
}

// An empty IDAT chunk is legal PNG; the decoder would copy it from a null
// buffer (UBSan: null pointer passed to memcpy, found by fuzz_options), so
// such chunks are left out before decoding, and the picture is the same.
TEST(Logo, EmptyDataChunksDecodeLikeThePictureWithout) {
    std::string png = vt::test::asString(vt::test::pngOf(3, 2, 0x336699));
    // The empty chunk goes right after IHDR (8 + 25 bytes), before any data.
    const std::string empty("\0\0\0\0IDAT\xae\x42\x60\x82", 12);
    std::string withEmpty = png.substr(0, 33) + empty + png.substr(33);
    // IEND carries no data and fills the last 12 bytes, so this position is just before it. The
    // tail is then 24 bytes of empty chunk and IEND, and the 30-byte cut at the end of the test
    // also takes 6 bytes of the chunk before them.
    withEmpty.insert(withEmpty.size() - 12, empty);  // and one before IEND
    auto plain = vt::decodeImage(png);
    auto padded = vt::decodeImage(withEmpty);
    ASSERT_TRUE(plain) << plain.error().message;
    ASSERT_TRUE(padded) << padded.error().message;
    EXPECT_EQ(padded->width, 3);
    EXPECT_EQ(padded->height, 2);
    EXPECT_EQ(padded->rgba, plain->rgba);
    // Only an empty IDAT is cut: a truncated file still fails as before.
    EXPECT_FALSE(vt::decodeImage(withEmpty.substr(0, withEmpty.size() - 30)));
}

TEST(Logo, SizeLimits) {
    const char* msg = "Wybierz PNG/JPG do 4 MB, 4096 px i 8 Mpx";
    // Each size breaks a limit: 4096 x 1954 is 8,003,584 pixels with both sides allowed, while
    // 4097 x 1 and 1 x 4097 test each side alone. A megapixel is thus a plain million, since 8 x
    // 1024 x 1024 would let the first of these through.
    struct Case {
        std::uint32_t w, h;
    } refused[] = {{5000, 1000}, {4096, 1954}, {0, 10}, {10, 0}, {4097, 1}, {1, 4097}};
    for (const auto& c : refused) {
        // There are no pixels to decode, so getting the limit message proves that the sizes are
        // checked first.
        auto r = vt::decodeLogo(pngHeaderOnly(c.w, c.h));
        ASSERT_FALSE(r) << c.w << "x" << c.h;
        EXPECT_EQ(r.error().message, msg);
    }
    // 4096 x 1953 = 7,999,488 pixels is within the limit and decodes.
    auto big = vt::test::jpegOf(4096, 1953, 0x336699, 50);
    auto ok = vt::decodeLogo(vt::test::asString(big));
    ASSERT_TRUE(ok) << ok.error().message;
    EXPECT_EQ(ok->width, 4096);
    EXPECT_EQ(ok->height, 1953);

    // Over 4 MiB of bytes, even when the picture itself is small.
    auto png = vt::test::asString(vt::test::pngOf(4, 4, 0));
    // Zero bytes after the end of the picture do not disturb decoding, so padding sets the length
    // exactly: the limit itself passes and one byte more does not.
    EXPECT_TRUE(vt::decodeLogo(png + std::string(vt::kLogoBytesLimit - png.size(), '\0')));
    auto r = vt::decodeLogo(png + std::string(vt::kLogoBytesLimit + 1 - png.size(), '\0'));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, msg);
    // No input, the start of a BMP, and a JPEG with only its start and end markers: none gives a
    // usable picture size, so all get the limit message.
    for (std::string notImage : {std::string(), std::string("BM\x36\0\0\0", 6), std::string("\xFF\xD8\xFF\xD9", 4)}) {
        r = vt::decodeLogo(notImage);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, msg);
    }
}

TEST(Base64, RoundTripAndRefusals) {
    // Lengths 0 to 3 cover every padding case. The last string adds a zero byte and bytes that are
    // not valid UTF-8, which needs the explicit length.
    for (std::string s : {std::string(), std::string("f"), std::string("fo"), std::string("foo"),
                          std::string("\0\xff\x80zażółć", 13)}) {
        auto d = vt::base64Decode(vt::base64Encode(s));
        ASSERT_TRUE(d);
        EXPECT_EQ(*d, s);
    }
    EXPECT_EQ(vt::base64Encode("fo"), "Zm8=");
    // Line breaks inside the text are skipped, but a space is not, as the list below shows.
    EXPECT_EQ(vt::base64Decode("Zm9v\r\nYmFy"), "foobar");
    // In order: missing padding, a lone character too short for one byte, data after padding, a
    // space, a character after the equals sign, and a minus from the URL alphabet.
    for (const char* bad : {"Zm8", "Z===", "Zm8=Zm8=", "Zm 8=", "Zg=x", "Zm9v-w=="}) EXPECT_FALSE(vt::base64Decode(bad)) << bad;
}

}  // namespace
