#pragma once
// The vehicle photo: "vehicle_%d.photo" in the data folder, the JPEG or PNG
// the user picked, byte for byte. A picture is judged by its size and its
// header before a pixel is decoded, and the file is replaced through a
// temporary file and a rename, so a photo that fails any check or a write
// that fails half-way leaves the earlier photo as it was.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/error.h"
#include "reports/image_info.h"
#include "view/layout_geometry.h"

namespace vt::view {

inline constexpr std::size_t kPhotoMaxBytes = 20u * 1024u * 1024u;  // 20 MiB
inline constexpr std::int64_t kPhotoMaxPixels = 24'000'000;

std::string photoPath(const std::string& dataDir, std::int64_t cardId);

// The picture decoded, or why it is refused: too big, not a JPEG or PNG
// header, no pixels or too many, or pixels that do not decode.
Result<Image> checkPhoto(std::string_view bytes);

// Reads the picked file (at most 20 MiB), checks it and makes it the card's
// photo. Returns the decoded picture for the photo cache.
Result<Image> savePhoto(const std::string& dataDir, std::int64_t cardId, const std::string& picked);

// The card's photo decoded, or none (missing or unreadable, said nothing).
std::optional<Image> loadPhoto(const std::string& dataDir, std::int64_t cardId);

// Where the photo panel of the assignment page puts a picture in a window
// of client size W x H; empty (w or h 0) when nothing is drawn.
struct PhotoRect {
    int x = 0, y = 0, w = 0, h = 0;
};
// Whether the panel itself is drawn in a window of client width W.
bool photoPanelShown(int W);
// The panel, a card beside the save form as tall as the form's card; its
// title "ZDJĘCIE POJAZDU" takes the band at its top.
Rect photoPanel(int W, int H);
// The picture as large as it fits inside the panel below the title, its
// shape kept, centred.
PhotoRect photoRect(int W, int H, int imageWidth, int imageHeight);

}  // namespace vt::view
