/*
 * Moves the personalisation between three places: the options in memory, the page's controls and
 * the stored file. Import, reset, picture choice and picture removal follow one path: they change
 * the options, applyOptions writes them to the controls, and updateStudio reads the controls back,
 * redraws the previews and saves. That order matters, because updateStudio takes the logo settings
 * from whatever the controls show. Pictures are decoded from the options' bytes, then composited
 * into previews that marks places for painting.
 */
#include "view/studio_page.h"

#include "platform/files.h"
#include "reports/layout.h"
#include "weather/run_weather.h"
#include "view/control_ids.h"

namespace vt::view {

namespace {

// This and the four tables below are indexed by the same k as current.Logos, decoded and preview:
// 0 banner, 1 watermark. A changed order in one of them would wire a control to the other logo.
constexpr Ctl kLogoBox[2] = {Ctl::BannerCheck, Ctl::WatermarkCheck};
constexpr Ctl kSizeLabel[2] = {Ctl::BannerSizeLabel, Ctl::WatermarkSizeLabel};
constexpr Ctl kSizeSlider[2] = {Ctl::BannerSize, Ctl::WatermarkSize};
constexpr Ctl kOpacityLabel[2] = {Ctl::BannerOpacityLabel, Ctl::WatermarkOpacityLabel};
constexpr Ctl kOpacitySlider[2] = {Ctl::BannerOpacity, Ctl::WatermarkOpacity};

void say(const StudioHooks& h, const std::string& text) {
    if (h.status) h.status(text);
}

}  // namespace

void StudioPage::load(const std::string& dataDir, const StudioHooks& hooks) {
    options o;
    auto s = readOptionsFile(optionsPath(dataDir), o);
    // Reading goes into a local first, so a file rejected halfway can't leave current partly
    // filled.
    if (s) current = std::move(o);
    else if (s.error().code != kNotFound) say(hooks, s.error().message);
    decodeAll();
}

void StudioPage::decodeAll() {
    for (int k = 0; k < 2; ++k) {
        const auto& data = current.Logos[static_cast<std::size_t>(k)].Data;
        // Cleared before the attempt, so a logo with no bytes or an undecodable picture ends up
        // empty instead of keeping the previous image.
        decoded[static_cast<std::size_t>(k)].reset();
        if (data.empty()) continue;
        auto img = decodeLogo(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
        if (img) decoded[static_cast<std::size_t>(k)] = std::move(*img);
    }
}

void StudioPage::applyOptions(PageAccess& ui, const StudioHooks& hooks) {
    // The earlier value is restored at the end instead of a plain false, so a call made while
    // events are already off leaves them off.
    bool was = eventsOff;
    eventsOff = true;
    ui.setChecked(kManualWeatherBox, current.Manual);
    // Manual weather and the automatic consent exclude each other, so options with Manual set
    // withdraw a consent still on. A failure is only reported, and the controls are filled all the
    // same.
    if (current.Manual && hooks.consentOn && hooks.consentOn() && hooks.consentOff) {
        if (auto s = hooks.consentOff(); !s) say(hooks, s.error().message);
    }
    for (int i = 0; i < 3; ++i)
        ui.setText(kWeatherEdits[i], i < static_cast<int>(current.Weather.size()) ? current.Weather[static_cast<std::size_t>(i)] : "");
    for (int i = 0; i < 4; ++i) ui.setText(kShopEdits[i], current.Shop[static_cast<std::size_t>(i)]);
    decodeAll();
    for (int k = 0; k < 2; ++k) {
        const logoSetting& l = current.Logos[static_cast<std::size_t>(k)];
        ui.setChecked(kLogoBox[k], l.Enabled);
        ui.setPosition(kSizeSlider[k], l.Size);
        ui.setPosition(kOpacitySlider[k], l.Opacity);
    }
    refreshPreview(ui, hooks);
    eventsOff = was;
}

void StudioPage::refreshPreview(PageAccess& ui, const StudioHooks& hooks) {
    for (int k = 0; k < 2; ++k) {
        const logoSetting& l = current.Logos[static_cast<std::size_t>(k)];
        ui.setText(kSizeLabel[k], sizeLabel(l.Size));
        ui.setText(kOpacityLabel[k], opacityLabel(l.Opacity));
        auto& pic = preview[static_cast<std::size_t>(k)];
        // Dropped first, so a logo that is off, undecoded or at opacity 0 has no preview and marks
        // skips it.
        pic.reset();
        const auto& img = decoded[static_cast<std::size_t>(k)];
        if (l.Enabled && img && l.Opacity > 0) pic = composite(*img, l, hooks.previewColour);
    }
    if (hooks.invalidate) hooks.invalidate();
}

Status StudioPage::saveOptions(const PageAccess& ui, const std::string& dataDir) {
    // The copy starts from current because the logos aren't read from controls here; only weather
    // and shop texts are. It replaces current after the write succeeds.
    options o = current;
    o.Manual = ui.checked(kManualWeatherBox);
    o.Weather = {ui.text(kWeatherEdits[0]), ui.text(kWeatherEdits[1]), ui.text(kWeatherEdits[2])};
    for (int i = 0; i < 4; ++i) o.Shop[static_cast<std::size_t>(i)] = ui.text(kShopEdits[i]);
    // Called for its checks alone: the scratch record is thrown away, and a refused weather text
    // ends the save before the file is touched.
    Json scratch = Json::object();
    if (auto s = manualWeather(scratch, o.Weather, WallTime{}); !s) return s;
    if (auto s = saveFile(dataDir, kOptionsFile, o); !s) return s;
    current = std::move(o);
    return {};
}

void StudioPage::updateStudio(PageAccess& ui, const std::string& dataDir, const StudioHooks& hooks) {
    for (int k = 0; k < 2; ++k) {
        logoSetting& l = current.Logos[static_cast<std::size_t>(k)];
        // The decoded image decides, not the stored bytes, so a logo whose data can't be decoded
        // is switched off and its box cleared.
        l.Enabled = ui.checked(kLogoBox[k]) && decoded[static_cast<std::size_t>(k)].has_value();
        ui.setChecked(kLogoBox[k], l.Enabled);
        l.Size = ui.position(kSizeSlider[k]);
        l.Opacity = ui.position(kOpacitySlider[k]);
    }
    refreshPreview(ui, hooks);
    if (auto s = saveOptions(ui, dataDir); !s) say(hooks, s.error().message);
}

Status StudioPage::chooseLogo(int k, const std::string& path, PageAccess& ui, const std::string& dataDir,
                              const StudioHooks& hooks) {
    if (k < 0 || k > 1) return fail("Nieznane logo");
    auto bytes = readFileLimited(path, kLogoBytesLimit + 1);
    if (!bytes) {
        if (bytes.error().code == kTooLarge) return fail("Wybierz PNG/JPG do 4 MB, 4096 px i 8 Mpx");
        return std::unexpected(bytes.error());
    }
    // Decoding comes before the first change to current, so a refused picture leaves the old logo
    // in place.
    auto img = decodeLogo(*bytes, "Plik logo " + path);
    if (!img) return std::unexpected(img.error());
    logoSetting& l = current.Logos[static_cast<std::size_t>(k)];
    l.Data.assign(bytes->begin(), bytes->end());
    l.Enabled = true;
    applyOptions(ui, hooks);
    updateStudio(ui, dataDir, hooks);
    return {};
}

Status StudioPage::importSettings(const std::string& path, PageAccess& ui, const std::string& dataDir,
                                  const StudioHooks& hooks) {
    options o;
    if (auto s = readOptionsFile(path, o); !s) return s;
    current = std::move(o);
    applyOptions(ui, hooks);
    updateStudio(ui, dataDir, hooks);
    return {};
}

Result<std::string> StudioPage::exportSettings(const PageAccess& ui, const std::string& dataDir, const CivilTime& local) {
    // Saving first brings the texts on the page into current, which is what the copy is written
    // from. If the second write fails, the main file already holds the new values.
    if (auto s = saveOptions(ui, dataDir); !s) return std::unexpected(s.error());
    std::string name = settingsExportName(local);
    if (auto s = saveFile(dataDir, name, current); !s) return std::unexpected(s.error());
    return name;
}

void StudioPage::resetDefaults(PageAccess& ui, const std::string& dataDir, const StudioHooks& hooks) {
    current = options{};
    applyOptions(ui, hooks);
    updateStudio(ui, dataDir, hooks);
}

void StudioPage::removePictures(PageAccess& ui, const std::string& dataDir, const StudioHooks& hooks) {
    // Size and opacity go back to their defaults together with the pictures; weather and shop
    // stay.
    current.Logos = options{}.Logos;
    applyOptions(ui, hooks);
    updateStudio(ui, dataDir, hooks);
}

std::array<std::optional<PreviewRect>, 2> StudioPage::marks(int W, int H) const {
    PreviewRect area = studioPreviewArea(W, H);
    std::array<std::optional<PreviewRect>, 2> out;
    for (int k = 0; k < 2; ++k) {
        const auto& pic = preview[static_cast<std::size_t>(k)];
        if (!pic) continue;
        out[static_cast<std::size_t>(k)] =
            previewMark(area, k, {pic->width, pic->height, current.Logos[static_cast<std::size_t>(k)].Size});
    }
    return out;
}

}  // namespace vt::view
