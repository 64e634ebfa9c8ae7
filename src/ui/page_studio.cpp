// The report personalisation page "studio": logos with their sliders and
// preview, the shop lines, export and import of the settings file, defaults.
// Its events come before the dispatcher (350–389), without the lock: they
// touch only the studio's own state, the settings file and its controls.
#include <windows.h>

#include <mutex>
#include <vector>

#include "app/page_titles.h"
#include "capture/global_lock.h"
#include "platform/files.h"
#include "platform/local_time.h"
#include "reports/export_folder.h"
#include "ui/everyday.h"
#include "ui/page_hooks.h"
#include "ui/pages.h"
#include "ui/program.h"
#include "ui/registry.h"
#include "ui/theme.h"
#include "ui/window_state.h"
#include "view/studio_layout.h"
#include "view/studio_page.h"
#include "weather/weather_acquire.h"

namespace vt::ui {

// Runs the report personalisation page on one StudioPage, loaded from the data folder when it is
// first asked for. Clicks and left text fields come in through studioEvent, slider moves through
// sliderMoved, and both pass the page's controls and a fresh set of hooks to the studio. The hooks
// are its way back to the program: the weather consent, the status line, repainting and the
// preview colour. paintPreview then draws the two pictures the studio holds ready.
view::StudioPage& studio() {
    static view::StudioPage s = [] {
        view::StudioPage p;
        p.load(program().app.dataDir, studioHooks());
        return p;
    }();
    return s;
}

// Made anew for each call, so the preview colour is that of the theme in force. The two consent
// hooks take the global lock themselves: code that already holds this std::mutex must not call
// them.
view::StudioHooks studioHooks() {
    view::StudioHooks h;
    h.consentOn = [] {
        std::lock_guard<std::mutex> lock(globalLock());
        return program().weather.enabled;
    };
    h.consentOff = []() -> Status {
        std::lock_guard<std::mutex> lock(globalLock());
        Program& p = program();
        // Switched off before the save, which is given p.weather. If the save fails, the weather
        // stays off and the caller gets the error.
        p.weather.enabled = false;
        setChecked(Ctl::AutoWeather, false);
        // saveWeatherConsent advances the fetch generation, retiring a fetch
        // that was started under the old consent.
        return saveWeatherConsent(p.weather, p.app.dataDir, get(Ctl::Contact));
    };
    h.status = [](const std::string& s) { setStatus(s); };
    h.invalidate = [] {
        // Without a window there is nothing to repaint, and InvalidateRect with a null handle
        // would redraw every window on the screen.
        if (win().hwnd) InvalidateRect(win().hwnd, nullptr, FALSE);
    };
    // The preview colour as the compositing takes it (0xRRGGBB).
    view::Colour c = theme().pal.preview;
    // Red and blue change places against the Windows order, where blue sits in bits 16 to 23. Red
    // 0x11, green 0x22 and blue 0x33 give 0x112233.
    h.previewColour = (static_cast<std::uint32_t>(view::red(c)) << 16) | (static_cast<std::uint32_t>(view::green(c)) << 8) |
                      static_cast<std::uint32_t>((c >> 16) & 255);
    return h;
}

namespace {

const std::string& dataDir() { return program().app.dataDir; }

void createStudio() {
    program().app.pageTitles.add(pageKey(Page::Studio), view::kStudioTitle);
    createPage(view::studioControls());
    // Works on the page's controls, so it has to follow createPage.
    studio().applyOptions(pageControls(), studioHooks());
}

// k is 0 for the banner and 1 for the watermark, the same index paintPreview uses for the pictures
// and their places.
Status pickAndLoad(int k) {
    OpenDialog d;
    d.description = d.pattern = L"*.png;*.jpg;*.jpeg";
    auto path = openFileDialog(d, "Błąd okna 0x");
    if (!path) return std::unexpected(path.error());
    // A cancelled dialog counts as success and leaves the logo as it is.
    if (!*path) return {};
    return studio().chooseLogo(k, **path, pageControls(), dataDir(), studioHooks());
}

Status importSettings() {
    OpenDialog d;
    d.description = d.pattern = L"*.json";
    auto path = openFileDialog(d, "Błąd okna 0x");
    if (!path) return std::unexpected(path.error());
    // As with the logos, cancelling leaves the settings untouched.
    if (!*path) return {};
    return studio().importSettings(**path, pageControls(), dataDir(), studioHooks());
}

Status exportSettings() {
    // The result is the name of the file, which openReportFolder gets together with its folder.
    auto name = studio().exportSettings(pageControls(), dataDir(), localTime(std::chrono::system_clock::now()));
    if (!name) return std::unexpected(name.error());
    ExportContext ctx = exportContext();
    openReportFolder(dataDir(), *name, ctx);
    return {};
}

bool askReset() {
    // Has to live until the message box has closed, which is why it is a named object.
    // MB_DEFBUTTON2 makes No the default, so a hasty Enter resets nothing.
    ModalScope modal;
    return MessageBoxW(win().hwnd, wide(view::kStudioResetQuestion).c_str(), wide(view::kStudioResetCaption).c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// The result says whether the event is used up: true ends its way here, false leaves it to the
// other handlers.
bool studioEvent(Ctl id, int code, HWND) {
    if (!within(id, Ctl::Studio, Ctl::StudioRemovePictures)) return false;
    view::StudioPage& s = studio();
    // While the studio has its events off, notifications from its controls are swallowed: nothing
    // is done here and nothing is passed on.
    if (s.eventsOff) return true;
    // A shop line is stored when the user leaves it, not at each key. A failure goes to the status
    // line, so no box interrupts the move to the next field.
    if (code == EN_KILLFOCUS && id >= Ctl::ShopName && id <= Ctl::ShopWeb) {
        if (auto st = saveOptions(); !st) setStatus(st.error().message);
        return true;
    }
    if (code != BN_CLICKED) return false;
    Status result;
    switch (id) {
        case Ctl::Studio: switchPage(Page::Studio); break;
        case Ctl::StudioBack: switchPage(Page::Extra); break;
        case Ctl::BannerPick: result = pickAndLoad(0); break;
        case Ctl::WatermarkPick: result = pickAndLoad(1); break;
        case Ctl::StudioImport: result = importSettings(); break;
        case Ctl::StudioExport: result = exportSettings(); break;
        case Ctl::StudioDefaults:
            if (askReset()) s.resetDefaults(pageControls(), dataDir(), studioHooks());
            break;
        case Ctl::StudioRemovePictures:
            if (askReset()) s.removePictures(pageControls(), dataDir(), studioHooks());
            break;
        case Ctl::BannerCheck: case Ctl::WatermarkCheck: s.updateStudio(pageControls(), dataDir(), studioHooks()); break;
        // An id of this range without a case of its own goes on to the other handlers.
        default: return false;
    }
    if (!result) showError(result.error());
    return true;
}

// Which slider moved does not matter: the arguments are ignored and the studio is brought up to
// date from its controls as a whole.
void sliderMoved(WPARAM, LPARAM) { studio().updateStudio(pageControls(), dataDir(), studioHooks()); }

void paintPreview(HDC dc, int W, int H) {
    // The previews are composited over the preview colour: after a theme
    // switch they are made again over the new one.
    static view::Colour madeFor = theme().pal.preview;
    if (theme().pal.preview != madeFor) {
        madeFor = theme().pal.preview;
        view::StudioHooks h = studioHooks();
        // This runs inside a paint; an invalidate from here would ask for yet another one.
        h.invalidate = nullptr;
        studio().refreshPreview(pageControls(), h);
    }
    auto marks = studio().marks(W, H);
    for (int k = 0; k < 2; ++k) {
        const auto& rect = marks[static_cast<std::size_t>(k)];
        const auto& img = studio().preview[static_cast<std::size_t>(k)];
        // A picture without a place, a place without a picture and an empty rectangle are each
        // passed over, so one logo can show without the other.
        if (!rect || !img || rect->right <= rect->left || rect->bottom <= rect->top) continue;
        std::vector<std::uint8_t> bgra(img->rgba.size());
        // Red and blue are swapped for GDI: 10, 20, 30 becomes 30, 20, 10. The fourth byte is
        // simply 255, because the preview is already composited and needs no transparency. The
        // bound i + 3 keeps an incomplete last pixel from being read.
        for (std::size_t i = 0; i + 3 < img->rgba.size(); i += 4) {
            bgra[i] = img->rgba[i + 2];
            bgra[i + 1] = img->rgba[i + 1];
            bgra[i + 2] = img->rgba[i];
            bgra[i + 3] = 255;
        }
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = img->width;
        bi.bmiHeader.biHeight = -img->height;  // rows top to bottom
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        int old = SetStretchBltMode(dc, COLORONCOLOR);  // nearest neighbour
        StretchDIBits(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, 0, 0, img->width,
                      img->height, bgra.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
        // The device context is shared with the rest of the painting, so its stretch mode is put
        // back.
        SetStretchBltMode(dc, old);
    }
}

PageModule studioModule([] {
    onCreate(CreateSlot::ArchiveExtras, createStudio);
    onPreCommand(studioEvent);
    // Sliders report through WM_HSCROLL and not as commands, so their moves need this hook besides
    // studioEvent.
    onHScroll(Page::Studio, sliderMoved);
    onPaint(PaintSlot::StudioPreview, paintPreview);
});

}  // namespace

}  // namespace vt::ui
