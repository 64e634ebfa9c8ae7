/*
 * Checks which pictures are accepted as a vehicle's photo, how one is stored, and where it is
 * drawn. Helpers write PNG files by hand, so that a picture can sit exactly at a limit or claim a
 * size it does not hold. The saving test then works on real files in a temporary directory, where
 * each refused pick must leave the earlier photo unchanged. The last test checks the panel's
 * geometry for several window heights.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "platform/files.h"
#include "reports/png_encode.h"
#include "support/testutil.h"
#include "view/cards_photo.h"

namespace vt {
namespace {

using namespace vt::view;

namespace fs = std::filesystem;

void be32(std::string& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xFF);
}

// The length in front counts the data alone, while the checksum covers the type and the data but
// not the length, as the PNG format asks.
void chunk(std::string& out, const char* type, const std::string& data) {
    be32(out, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    be32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                               static_cast<uInt>(body.size()))));
}

// A black 1-bit greyscale PNG: a big picture in a few kilobytes. pixels
// false writes the header alone, a file that only claims the size.
std::string blackPng(std::uint32_t w, std::uint32_t h, bool pixels = true) {
    std::string png("\x89PNG\r\n\x1a\n", 8), ihdr;
    be32(ihdr, w);
    be32(ihdr, h);
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end.
    ihdr += std::string("\x01\x00\x00\x00\x00", 5);
    chunk(png, "IHDR", ihdr);
    if (pixels) {
        // Each row is one filter byte and the pixels at eight to a byte, rounded up: a width of
        // 6000 takes 1 + 750 bytes, and 4000 such rows about 3 MB before compression. The cast
        // comes first so that the product is formed in size_t.
        std::string raw(static_cast<std::size_t>(h) * (1 + (w + 7) / 8), '\0');
        // compressBound gives room for the worst case; compress then writes the true length into
        // n, and the resize below cuts off the rest.
        uLongf n = compressBound(static_cast<uLong>(raw.size()));
        std::string z(n, '\0');
        compress(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(raw.data()),
                 static_cast<uLong>(raw.size()));
        z.resize(n);
        chunk(png, "IDAT", z);
    }
    chunk(png, "IEND", "");
    return png;
}

std::string smallPng() {
    Image img;
    img.width = 4;
    img.height = 2;
    img.rgba.assign(4 * 2 * 4, 200);
    return *encodePNG(img);
}

TEST(CheckPhoto, SizeHeaderAndPixelLimits) {
    std::string png = smallPng();
    auto ok = checkPhoto(png);
    ASSERT_TRUE(ok) << ok.error().message;
    EXPECT_EQ(ok->width, 4);

    // Exactly 20 MiB is accepted (bytes after the picture's end are ignored), one more is not.
    std::string padded = png + std::string(kPhotoMaxBytes - png.size(), '\0');
    EXPECT_TRUE(checkPhoto(padded));
    padded += '\0';
    EXPECT_EQ(checkPhoto(padded).error().message, "Zdjęcie za duże (maks. 20 MB)");

    const char* refused = "Nieobsługiwane zdjęcie lub za duża rozdzielczość";
    // 6001 x 4000 is 24,004,000 pixels, one column above the 24,000,000 accepted at the end of
    // this test. The file has no pixel data, so decoding it first would give the message for an
    // unreadable picture instead of this one.
    EXPECT_EQ(checkPhoto(blackPng(6001, 4000, false)).error().message, refused) << "judged by the header alone";
    EXPECT_EQ(checkPhoto(blackPng(0, 10, false)).error().message, refused);
    EXPECT_EQ(checkPhoto("GIF89a....").error().message, refused);
    EXPECT_EQ(checkPhoto(std::string("\xFF\xD8\xFF\xE0 nothing but a name", 24)).error().message, refused);
    // A JPEG header with a frame, and no picture after it.
    std::string fakeJpeg("\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x10\x00\x10\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01"
                         "\xFF\xD9",
                         23);
    auto fake = checkPhoto(fakeJpeg);
    ASSERT_FALSE(fake);
    // rfind from position 0 tests for a prefix; the reason after the colon is left open.
    EXPECT_EQ(fake.error().message.rfind("Nie można odczytać zdjęcia: ", 0), 0u) << fake.error().message;

    auto big = checkPhoto(blackPng(6000, 4000));
    ASSERT_TRUE(big) << big.error().message;
    EXPECT_EQ(big->width * big->height, 24000000);
}

TEST(SavePhoto, ABadPickKeepsTheOldPhoto) {
    test::TempDir dir;
    std::string data = utf8(dir.path());
    std::string good = smallPng();
    test::writeFile(dir.path() / "auto.png", good);
    auto img = savePhoto(data, 7, utf8(dir.path() / "auto.png"));
    ASSERT_TRUE(img) << img.error().message;
    EXPECT_EQ(test::readFile(dir.path() / "vehicle_7.photo"), good) << "byte for byte";
#ifndef _WIN32
    EXPECT_EQ(fs::status(dir.path() / "vehicle_7.photo").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
#endif
    ASSERT_TRUE(loadPhoto(data, 7));
    EXPECT_FALSE(loadPhoto(data, 8));

    test::writeFile(dir.path() / "fake.jpg", std::string("\xFF\xD8\xFF\xE0 JFIF only", 15));
    // A good picture followed by padding, so its size is all that can refuse it. The huge one
    // below has real pixel data and stays small in bytes, which leaves its resolution.
    test::writeFile(dir.path() / "big.png", good + std::string(kPhotoMaxBytes, '\0'));
    test::writeFile(dir.path() / "huge.png", blackPng(6001, 4000));
    for (const char* bad : {"fake.jpg", "big.png", "huge.png", "missing.png"}) {
        EXPECT_FALSE(savePhoto(data, 7, utf8(dir.path() / bad))) << bad;
        EXPECT_EQ(test::readFile(dir.path() / "vehicle_7.photo"), good) << bad;
    }
    EXPECT_EQ(savePhoto(data, 7, utf8(dir.path() / "big.png")).error().message, "Zdjęcie za duże (maks. 20 MB)");

    // A write that fails half-way leaves the earlier photo whole.
    std::string other = blackPng(8, 8);
    test::writeFile(dir.path() / "other.png", other);
    // A directory under the temporary file's name makes the write fail. The picked picture itself
    // is fine: the same call succeeds once the directory is removed.
    fs::create_directory(dir.path() / "vehicle_7.photo.tmp");
    EXPECT_FALSE(savePhoto(data, 7, utf8(dir.path() / "other.png")));
    EXPECT_EQ(test::readFile(dir.path() / "vehicle_7.photo"), good);
    fs::remove(dir.path() / "vehicle_7.photo.tmp");
    EXPECT_TRUE(savePhoto(data, 7, utf8(dir.path() / "other.png")));
    EXPECT_EQ(test::readFile(dir.path() / "vehicle_7.photo"), other);
}

TEST(PhotoRect, ThePanelOfTheAssignmentPage) {
    EXPECT_FALSE(photoPanelShown(1082));
    EXPECT_TRUE(photoPanelShown(1083));
    EXPECT_EQ(photoRect(1082, 740, 100, 100).w, 0);
    EXPECT_EQ(photoPanel(1082, 740).width(), 0);
    for (int H : {608, 740, 1040}) {
        const Rect panel = photoPanel(1283, H);
        // Below the title band, inside the card, the shape kept and centred.
        for (auto [iw, ih] : {std::pair{600, 300}, std::pair{100, 400}}) {
            // The margins are 14 at the sides and the bottom and 36 at the top, so the room is the
            // panel's width less 28 by its height less 50. The check for a filled side allows one
            // pixel for rounding, hence 29 and 51.
            PhotoRect r = photoRect(1283, H, iw, ih);
            ASSERT_GT(r.w, 0) << H;
            EXPECT_GE(r.x, panel.left + 14);
            EXPECT_LE(r.x + r.w, panel.right - 14);
            EXPECT_GE(r.y, panel.top + 36);
            EXPECT_LE(r.y + r.h, panel.bottom - 14);
            EXPECT_NEAR(static_cast<double>(r.w) / r.h, static_cast<double>(iw) / ih, 0.05);
            // It fills the room along one side.
            EXPECT_TRUE(r.w >= panel.width() - 29 || r.h >= panel.height() - 51) << H;
            // An odd pixel left over cannot be halved, so the gaps on the left and right may
            // differ by one.
            EXPECT_LE(std::abs((r.x - panel.left) - (panel.right - r.x - r.w)), 1);
        }
    }
    // A taller window gives the picture a taller panel.
    EXPECT_GT(photoRect(1283, 1040, 100, 400).h, photoRect(1283, 740, 100, 400).h);
}

}  // namespace
}  // namespace vt
