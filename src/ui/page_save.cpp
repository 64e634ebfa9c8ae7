// The assignment page "save": the current run filed under a new or an
// existing vehicle card, the favourite mark and the vehicle photo with its
// panel.
#include <windows.h>

#include <cstdio>
#include <mutex>
#include <optional>

#include "capture/global_lock.h"
#include "store/archive_copy.h"
#include "ui/archive_pages.h"
#include "ui/draw.h"
#include "ui/everyday.h"
#include "ui/page_hooks.h"
#include "ui/pages.h"
#include "ui/program.h"
#include "ui/registry.h"
#include "ui/theme.h"
#include "ui/window_state.h"
#include "view/cards_photo.h"
#include "view/cards_rules.h"

namespace vt::ui {

namespace {

// Files the current run under a vehicle card and keeps that card's favourite mark and photo.
// prepareSave fills the list of cards together with the ids behind its entries, and itemID turns
// the selected entry back into a card through those ids. Showing the page, changing the selection
// and attaching the run each note the card in the photo cache, and painting relies on that note
// alone. Choosing a photo runs as a dialog action, so it takes the global lock itself, and only
// for the moment it reads the database.
std::vector<std::int64_t>& assignmentIds() {
    static std::vector<std::int64_t> ids;
    return ids;
}

// Keeps two cards apart: `card` is the one whose picture was last loaded, `shown` the one to
// paint. The start value -1 matches no card that gets painted (those are 1 or more), so the first
// paint loads. An empty picture beside a matching `card` means that loading gave nothing, and it
// is not tried again at each paint.
struct PhotoCache {
    std::int64_t card = -1;
    std::optional<Image> picture;
    // The card the panel shows, taken whenever the page or its selection
    // changes: painting never takes the global lock (a repaint may run
    // inside a command that holds it).
    std::int64_t shown = 0;
};
PhotoCache& photoCache() {
    static PhotoCache c;
    return c;
}

// Reads the database, so it belongs under the global lock; painting uses the stored `shown`
// instead.
std::int64_t cardForPhoto() {
    Program& p = program();
    return view::chosenCard(p.db.db, itemID(assignmentIds(), Ctl::Assign), p.driver.currentRunId);
}

void enableFields(bool on) {
    // The eight edits have consecutive ids from SaveEditFirst on, in the order of the card's
    // texts; the loops in prepareSave and attachRun rely on the same layout.
    for (int i = 0; i < 8; ++i) enable(Ctl::SaveEditFirst + i, on);
}

void prepareSave() {
    Program& p = program();
    view::SaveForm f = view::prepareSave(p.db.db, currentStoredRun());
    // The ids have to be in place before cardForPhoto below, which looks the combo's selection up
    // in them.
    assignmentIds() = f.ids;
    fillCombo(Ctl::Assign, f.items, static_cast<int>(f.selected));
    // Without fields from the view, the edits keep the text they have.
    if (f.fields)
        for (int i = 0; i < 8; ++i) set(Ctl::SaveEditFirst + i, (*f.fields)[static_cast<std::size_t>(i)]);
    set(Ctl::SaveStatus, f.summary);
    enableFields(f.fieldsEnabled);
    enable(Ctl::SaveVehicleRun, f.attachEnabled);
    photoCache().shown = cardForPhoto();
}

Status attachRun(Ctl) {
    Program& p = program();
    view::CardTexts typed;
    for (int i = 0; i < 8; ++i) typed[static_cast<std::size_t>(i)] = get(Ctl::SaveEditFirst + i);
    auto card = view::attach(p.db, p.driver.currentRunId, itemID(assignmentIds(), Ctl::Assign), typed);
    if (!card) return std::unexpected(card.error());
    // For a new card the id exists only now, as attach's result; the selection in the combo still
    // does not name it.
    photoCache().shown = *card;
    // The store has just changed, so the copies of the shown runs and the archive's lists are
    // taken again before the run page appears.
    retakeShownRuns();
    refreshArchive();
    switchPage(Page::Run);
    setStatus("Zapisano kartę pojazdu i przypisano pomiar.");
    return {};
}

Status favourite(Ctl) {
    Program& p = program();
    auto now = view::toggleFavorite(p.db, cardForPhoto());
    if (!now) return std::unexpected(now.error());
    refreshArchive();
    setStatus(*now ? "Dodano do ulubionych" : "Usunięto z ulubionych");
    return {};
}

Status chooseVehiclePhoto() {
    // With another modal window open the click does nothing, and that is not reported as an error.
    if (win().modal) return {};
    std::int64_t card;
    std::string dataDir;
    {
        // Card and folder are copied out under the lock. The file dialog runs a message loop for
        // as long as the user likes, so it must not open while the lock is held.
        std::lock_guard<std::mutex> lock(globalLock());
        card = cardForPhoto();
        if (!find(program().db.db.vehicles, card)) return fail("Najpierw zapisz pojazd");
        dataDir = program().app.dataDir;
    }
    OpenDialog d;
    d.description = L"Zdjęcia JPG / PNG";
    d.pattern = L"*.jpg;*.jpeg;*.png";
    d.title = L"Zdjęcie samochodu";
    auto path = openFileDialog(d, "Okno zdjęcia: 0x");
    if (!path) return std::unexpected(path.error());
    // An error of the dialog was returned above; an empty path is a cancelled dialog and changes
    // nothing.
    if (!*path) return {};
    auto img = view::savePhoto(dataDir, card, **path);
    if (!img) return std::unexpected(img.error());
    // The new picture goes straight into the cache. paintVehiclePhoto reloads only when the card's
    // id changes, so for the same card it would otherwise go on painting the old photo.
    photoCache().card = card;
    photoCache().picture = std::move(*img);
    InvalidateRect(win().hwnd, nullptr, FALSE);
    setStatus("Zapisano zdjęcie pojazdu");
    return {};
}

// Nearest-neighbour into a top-down 32-bit picture of w x h, then one blit.
void drawPhoto(HDC dc, const Image& img, int x, int y, int w, int h) {
    if (w < 1 || h < 1) return;
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int i = 0; i < h; ++i) {
        // Multiplied in 64 bits before dividing, so large pictures do not overflow. A picture 100
        // rows high drawn 50 high takes row 98 for i = 49; as i stays below h, the result stays
        // below the picture's height.
        int sy = static_cast<int>(static_cast<long long>(img.height) * i / h);
        for (int j = 0; j < w; ++j) {
            int sx = static_cast<int>(static_cast<long long>(img.width) * j / w);
            const std::uint8_t* s = &img.rgba[(static_cast<std::size_t>(sy) * img.width + sx) * 4];
            // From R, G, B, A bytes to 0x00RRGGBB, the form of a 32-bit BI_RGB pixel: 255, 128, 0
            // becomes 0xFF8000. Alpha is dropped.
            px[static_cast<std::size_t>(i) * w + j] = (std::uint32_t{s[0]} << 16) | (std::uint32_t{s[1]} << 8) | s[2];
        }
    }
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // A negative height means that the rows run from top to bottom, as px is filled.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, x, y, w, h, 0, 0, w, h, px.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
}

// The panel itself is one of the page's cards (the shell paints it with its
// title); this fills it with the card's photo.
void paintVehiclePhoto(HDC dc, int W, int H) {
    if (win().page != Page::Save || !view::photoPanelShown(W)) return;
    const view::Palette& pal = theme().pal;
    Rect panel = view::photoPanel(W, H);
    std::int64_t card = photoCache().shown;
    const std::string& dataDir = program().app.dataDir;
    // With no card the panel stays bare; the text "Brak zdjęcia" is for a card without a picture.
    if (card < 1) return;
    PhotoCache& c = photoCache();
    if (c.card != card) {
        c.card = card;
        c.picture = view::loadPhoto(dataDir, card);
    }
    if (c.picture) {
        view::PhotoRect r = view::photoRect(W, H, c.picture->width, c.picture->height);
        if (r.w > 0 && r.h > 0) {
            drawPhoto(dc, *c.picture, r.x, r.y, r.w, r.h);
            return;
        }
    }
    // The text is centred in what lies under the top 35 pixels of the panel.
    center(dc, Rect{panel.left, panel.top + 35, panel.right, panel.bottom}, "Brak zdjęcia", theme().controlFont, pal.muted);
}

PageModule saveModule([] {
    onPageShown(Page::Save, prepareSave);
    onSelect(Ctl::Assign, [](Ctl) {
        // Id 0 is no existing card, so its texts may be typed; choosing a stored card closes the
        // fields.
        enableFields(itemID(assignmentIds(), Ctl::Assign) == 0);
        photoCache().shown = cardForPhoto();
        InvalidateRect(win().hwnd, nullptr, FALSE);
        return Status{};
    });
    onClick(Ctl::SaveVehicleRun, attachRun);
    onClick(Ctl::Favourite, favourite);
    onDialogAction(Ctl::VehiclePhoto, chooseVehiclePhoto);
    onPaint(PaintSlot::SavePhoto, paintVehiclePhoto);
});

}  // namespace

}  // namespace vt::ui
