#pragma once
// The report personalisation page "studio" ("PERSONALIZACJA RAPORTÓW"):
// controls, places, and where the logo preview is painted.
#include <array>
#include <optional>
#include <string>

#include "platform/local_time.h"
#include "view/layout_geometry.h"
#include "view/page_spec.h"

namespace vt::view {

inline constexpr const char* kStudioTitle = "PERSONALIZACJA RAPORTÓW";
inline constexpr int kShopEditLimit = 52;
inline constexpr const char* kStudioResetQuestion =
    "Usunąć zapisane grafiki? Przywrócenie domyślnych ustawień zresetuje również pogodę i dane warsztatu.";
inline constexpr const char* kStudioResetCaption = "Personalizacja";

PageTable studioControls();
// The page's cards: each logo's check box, picture button and sliders, and
// the four shop lines; the preview below them grows with the window.
struct StudioGeometry {
    std::array<Rect, 2> logo;
    Rect shop, preview;
};
StudioGeometry studioGeometry(int W, int H);
PageLayout layoutStudio(int W, int H);

// The preview area (left, top, right, bottom), filled with the preview
// colour before the marks are drawn.
struct PreviewRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const PreviewRect&) const = default;
};
PreviewRect studioPreviewArea(int W, int H);

// One logo's preview picture: its pixel size and its Size setting.
struct PreviewPicture {
    int width = 0, height = 0;
    int size = 100;  // percent
};
// Where logo k (0 banner, 1 watermark) is drawn in area; none when the area
// is empty or the picture has no pixels.
std::optional<PreviewRect> previewMark(const PreviewRect& area, int k, const PreviewPicture& p);

// "Konfiguracja-20261221-154502.json" for a local time.
std::string settingsExportName(const CivilTime& local);

std::string sizeLabel(int percent);     // "Rozmiar 80%"
std::string opacityLabel(int percent);  // "Krycie 20%"

}  // namespace vt::view
