/*
 * Stores, loads and places a vehicle's photo. Saving and loading both pass the bytes through the
 * same check, so a file changed on disk since it was saved is judged again before it is shown. The
 * geometry functions build on one another: the panel decides whether there is any room, and the
 * picture is fitted into what remains.
 */
#include "view/cards_photo.h"

#include <algorithm>
#include <cmath>

#include "platform/files.h"
#include "view/layout_pages.h"

namespace vt::view {

std::string photoPath(const std::string& dataDir, std::int64_t cardId) {
    return utf8(fsPath(dataDir) / fsPath("vehicle_" + std::to_string(cardId) + ".photo"));
}

Result<Image> checkPhoto(std::string_view bytes) {
    if (bytes.size() > kPhotoMaxBytes) return fail("Zdjęcie za duże (maks. 20 MB)");
    // The header gives the dimensions cheaply, so an oversized picture is refused before memory is
    // spent on its pixels.
    auto h = readImageHeader(bytes);
    if (!h || h->width < 1 || h->height < 1 || h->width * h->height > kPhotoMaxPixels)
        return fail("Nieobsługiwane zdjęcie lub za duża rozdzielczość");
    auto img = decodeImage(bytes);
    if (!img) return wrap("Nie można odczytać zdjęcia: ", img.error());
    return img;
}

Result<Image> savePhoto(const std::string& dataDir, std::int64_t cardId, const std::string& picked) {
    auto bytes = readFileLimited(picked, kPhotoMaxBytes);
    if (!bytes) {
        if (bytes.error().code == kTooLarge) return fail("Zdjęcie za duże (maks. 20 MB)");
        return std::unexpected(bytes.error());
    }
    auto img = checkPhoto(*bytes);
    // Nothing has been written yet, so a refusal here leaves the stored photo alone.
    if (!img) return img;
    WriteOptions opt;
    opt.durable = true;
    if (auto s = writeFileAtomic(photoPath(dataDir, cardId), *bytes, opt); !s) return std::unexpected(s.error());
    return img;
}

std::optional<Image> loadPhoto(const std::string& dataDir, std::int64_t cardId) {
    if (cardId < 1) return std::nullopt;
    auto bytes = readFileLimited(photoPath(dataDir, cardId), kPhotoMaxBytes);
    if (!bytes) return std::nullopt;
    auto img = checkPhoto(*bytes);
    if (!img) return std::nullopt;
    return std::move(*img);
}

// W - 963 is the panel's width, from 935 to W - 28, so the panel first appears at W = 1083, 120
// wide.
bool photoPanelShown(int W) { return W >= 1050 && W - 963 >= 120; }

Rect photoPanel(int W, int H) {
    if (!photoPanelShown(W)) return {};
    return {935, kSaveCardTop, W - 28, saveGeometry(W, H).cardBottom};
}

PhotoRect photoRect(int W, int H, int iw, int ih) {
    PhotoRect r;
    Rect panel = photoPanel(W, H);
    if (panel.width() <= 0 || iw < 1 || ih < 1) return r;
    // 14 units of the card around the picture, and the title's band above it.
    Rect room{panel.left + 14, panel.top + 36, panel.right - 14, panel.bottom - 14};
    if (room.width() < 1 || room.height() < 1) return r;
    // The smaller ratio wins: a 400 x 100 picture in a 200 x 100 room gets 0.5 and becomes 200 x
    // 50, moved down by 25. Small pictures are enlarged too.
    double s = std::min(static_cast<double>(room.width()) / iw, static_cast<double>(room.height()) / ih);
    int w = static_cast<int>(iw * s), h = static_cast<int>(ih * s);
    // A very long, thin picture can shrink to zero on one side; the result then stays empty.
    if (w <= 0 || h <= 0) return r;
    r.w = w;
    r.h = h;
    r.x = room.left + (room.width() - w) / 2;
    r.y = room.top + (room.height() - h) / 2;
    return r;
}

}  // namespace vt::view
