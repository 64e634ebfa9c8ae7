/*
 * Builds the card rectangles that sit behind groups of controls. pageCards takes the page's layout
 * and, per page, either wraps a card around listed controls with cardAround or takes a ready
 * rectangle from that page's geometry functions. columnCard and some cases keep the wrapped height
 * but replace the left and right sides. onCard then searches the member lists, so a control
 * missing from its card's list counts as off the card even if it lies inside the rectangle.
 */
#include "view/page_cards.h"

#include <algorithm>
#include <climits>

#include "view/cards_photo.h"
#include "view/layout_pro.h"
#include "view/log_import_page.h"
#include "view/studio_layout.h"
#include "view/workspace_page_layout.h"

namespace vt::view {

namespace {

// A drop-down's slot is as tall as its open list; on the card it is only
// its field, which is never taller than this.
constexpr int kDropDownShown = 36;

// cardAround caps the height of these ids at kDropDownShown. A drop-down left out of this list
// would stretch its card down over the space of its open list.
bool isDropDown(Ctl id) {
    return id == Ctl::Assign || id == kImportCard || id == Ctl::Vehicle || id == Ctl::Drive || id == Ctl::Comparison;
}

std::vector<Ctl> range(Ctl first, int n) {
    std::vector<Ctl> v;
    for (int i = 0; i < n; ++i) v.push_back(first + i);
    return v;
}

std::vector<Ctl> join(std::vector<Ctl> a, const std::vector<Ctl>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A card whose sides are given (a column of the page) and whose height
// follows its rows.
PageCard columnCard(const PageLayout& places, std::vector<Ctl> members, int left, int right, std::string_view title = {}) {
    PageCard c = cardAround(places, std::move(members), title);
    c.r.left = left;
    c.r.right = right;
    return c;
}

}  // namespace

PageCard cardAround(const PageLayout& places, std::vector<Ctl> members, std::string_view title) {
    // Starts inside out, so the first placed member sets all four sides. If no member is placed,
    // left stays greater than right, which the test after the loop uses to return a card with an
    // empty rectangle.
    Rect u{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (Ctl id : members) {
        PagePlace p = placeOf(places, id);
        // placeOf answers a zero place for a control the layout lacks. Without this test such a
        // member would pull the card to the window's top left corner.
        if (p.id != id) continue;
        // A slot 200 high counts as 36 here; one 30 high stays 30.
        int h = isDropDown(id) ? std::min(p.h, kDropDownShown) : p.h;
        u.left = std::min(u.left, p.x);
        u.top = std::min(u.top, p.y);
        u.right = std::max(u.right, p.x + p.w);
        u.bottom = std::max(u.bottom, p.y + h);
    }
    if (u.left > u.right) return {{}, title, std::move(members)};
    Rect r{u.left - kCardPad, u.top - kCardPad - (title.empty() ? 0 : kCardTitleBand), u.right + kCardPad, u.bottom + kCardPad};
    return {r, title, std::move(members)};
}

bool onCard(const std::vector<PageCard>& cards, Ctl id) {
    return std::any_of(cards.begin(), cards.end(), [&](const PageCard& c) {
        return std::find(c.members.begin(), c.members.end(), id) != c.members.end();
    });
}

std::vector<PageCard> pageCards(Page page, int W, int H, const LayoutInputs& in) {
    const PageLayout places = pageLayout(page, W, H, in);
    switch (page) {
        case Page::Run: {
            ProLayout pro = proLayout(W, H);
            std::vector<Ctl> form;
            for (const auto& [id, r] : proForm(W, H)) form.push_back(id);
            return {{pro.form, "Konfiguracja pomiaru", form}, {pro.buttons, {}, {Ctl::Report, Ctl::Reports}}};
        }
        case Page::Save: {
            // The intro, the assignment and the card's eight fields; the photo
            // beside them where the window is wide enough.
            std::vector<Ctl> form = join({Ctl::SaveIntro, Ctl::AssignLabel, Ctl::Assign},
                                         join(range(Ctl::SaveLabelFirst, 8), range(Ctl::SaveEditFirst, 8)));
            const SaveGeometry g = saveGeometry(W, H);
            std::vector<PageCard> cards;
            cards.push_back({{16, kSaveCardTop, 250 + g.fieldW + kCardPad, g.cardBottom}, {}, form});
            // A photo panel without width means there is no room for it, so no card is added. When
            // there is one its member list is empty, so onCard never matches it.
            Rect photo = photoPanel(W, H);
            if (photo.width() > 0) cards.push_back({photo, "ZDJĘCIE POJAZDU", {}});
            return cards;
        }
        case Page::Extra: {
            const WorkspaceGeometry g = workspaceGeometry(W, H);
            PageCard settings = columnCard(places,
                                           {Ctl::AutoGps, Ctl::DailyBackup, Ctl::CsvExcel, Ctl::FooterLabel, Ctl::Footer,
                                            Ctl::SavePreferences},
                                           g.settings.left, g.settings.right);
            PageCard actions = columnCard(places, {Ctl::RecoverGps, Ctl::Studio}, g.actions.left, g.actions.right);
            return {settings, actions};
        }
        case Page::Names: {
            PageCard c = cardAround(places, {Ctl::NameLabel, Ctl::NameInfo, Ctl::Name, Ctl::SaveName, Ctl::RenameVehicle,
                                             Ctl::RenameLast, Ctl::NamesAssign, Ctl::NameStatus});
            // The names card reaches 4 units further on each side than the padding cardAround
            // gives.
            c.r.left -= 4;
            c.r.right += 4;
            return {c};
        }
        case Page::Studio: {
            const StudioGeometry g = studioGeometry(W, H);
            std::vector<PageCard> cards;
            for (int k = 0; k < 2; ++k)
                cards.push_back({g.logo[k], {}, range(k == 0 ? Ctl::BannerCheck : Ctl::WatermarkCheck, 6)});
            cards.push_back({g.shop, {}, join(range(Ctl::ShopLabelFirst, 4), range(Ctl::ShopName, 4))});
            return cards;
        }
        case Page::Import: {
            PageCard c = cardAround(places, {kImportTitle, kImportFile, kImportCardLabel, kImportCard});
            // Only the top and bottom come from the rows; the sides are fixed 16 units from the
            // window's edges, whatever the controls' widths.
            c.r.left = 16;
            c.r.right = W - 16;
            return {c};
        }
        default: return {};
    }
}

}  // namespace vt::view
