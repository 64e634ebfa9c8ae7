#pragma once
// The report studio's state and handlers: the current personalisation
// options, the decoded logos and their previews, and what the page does
// with them. "personalizacja.json" changes only through saveOptions, and the
// current options only when the file holds them.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "model/error.h"
#include "platform/local_time.h"
#include "reports/image_info.h"
#include "reports/options.h"
#include "view/page_access.h"
#include "view/studio_layout.h"
#include "view/control_ids.h"

namespace vt::view {

// Controls of the GPS page whose values the same file keeps.
inline constexpr Ctl kManualWeatherBox = Ctl::ManualWeather;
inline constexpr Ctl kWeatherEdits[3] = {Ctl::Temperature, Ctl::Pressure, Ctl::Wind};
inline constexpr Ctl kShopEdits[4] = {Ctl::ShopName, Ctl::ShopPhone, Ctl::ShopEmail, Ctl::ShopWeb};

struct StudioHooks {
    // The automatic weather consent (check box 132) and switching it off:
    // box cleared, fetch generation advanced, consent stored.
    std::function<bool()> consentOn;
    std::function<Status()> consentOff;
    std::function<void(const std::string&)> status;
    std::function<void()> invalidate;
    std::uint32_t previewColour = 0xffffff;  // 0xRRGGBB of the theme
};

class StudioPage {
public:
    options current;
    std::array<std::optional<Image>, 2> decoded;  // logo k from its Data
    std::array<std::optional<Image>, 2> preview;  // composited for the screen
    bool eventsOff = false;                      // while applyOptions fills the controls

    // `initStudio`'s reading of the file: accepted options become current; a
    // rejected file leaves the defaults and names its error; a missing one is
    // silent.
    void load(const std::string& dataDir, const StudioHooks& hooks);

    // The current options onto the controls.
    void applyOptions(PageAccess& ui, const StudioHooks& hooks);
    // A slider moved or a logo box clicked: the logos from the controls
    // (a logo without a picture cannot be switched on), then saveOptions.
    void updateStudio(PageAccess& ui, const std::string& dataDir, const StudioHooks& hooks);
    // The page's texts into the options and "personalizacja.json".
    Status saveOptions(const PageAccess& ui, const std::string& dataDir);
    void refreshPreview(PageAccess& ui, const StudioHooks& hooks);

    // Logo k chosen from a file: read (at most 4 MiB + 1 byte), checked,
    // then enabled. A refused picture changes nothing.
    Status chooseLogo(int k, const std::string& path, PageAccess& ui, const std::string& dataDir,
                      const StudioHooks& hooks);
    // "Import ustawień" of a chosen file.
    Status importSettings(const std::string& path, PageAccess& ui, const std::string& dataDir,
                          const StudioHooks& hooks);
    // "Eksport ustawień": saveOptions, then a "Konfiguracja-…" copy in the
    // data folder; its file name.
    Result<std::string> exportSettings(const PageAccess& ui, const std::string& dataDir, const CivilTime& local);
    // "Domyślne" (everything) and "Usuń grafiki" (the two logos), after a Yes.
    void resetDefaults(PageAccess& ui, const std::string& dataDir, const StudioHooks& hooks);
    void removePictures(PageAccess& ui, const std::string& dataDir, const StudioHooks& hooks);

    // Where the previews go in the preview area of a client size.
    std::array<std::optional<PreviewRect>, 2> marks(int W, int H) const;

private:
    void decodeAll();
};

}  // namespace vt::view
