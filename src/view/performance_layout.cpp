#include "view/performance_layout.h"

#include <algorithm>

#include "reports/layout_text.h"
#include "view/control_ids.h"

namespace vt::view {

PageTable performanceControls() {
    using K = PageKind;
    const Page p = Page::Performance;
    PageTable t{
        {Ctl::TabPerformance, K::Button, "Osiągi", Tag::all()},
        {Ctl::PerfHeading, K::Label, "PERFORMANCE BOX • GPS • pomiary wyłącznie na zamkniętym odcinku", p},
        {Ctl::PerfArm, K::Button, "Uzbrój GPS", p},
        {Ctl::PerfFinish, K::Button, "Zakończ", p},
        {Ctl::PerfFromArchive, K::Button, "Z archiwum", p},
        {Ctl::PerfState, K::Label, "GPS offline", p},
        {Ctl::PerfNote, K::Label, "* Start od 1 km/h (bez rollout); odcinki mierzone z prędkości GPS.", p, PageFont::Small},
    };
    for (int i = 0; i < kPerfResultCount; ++i) t.push_back({Ctl::PerfLabelFirst + i, K::Label, perfLabels()[i], p, PageFont::Small});
    for (int i = 0; i < kPerfResultCount; ++i) t.push_back({Ctl::PerfValueFirst + i, K::Label, "—", p, PageFont::Title});
    t.push_back({Ctl::PerfRun, K::Label, kPerfNoRun, p});
    t.push_back({Ctl::PerfQuality, K::Button, "Jakość ostatniego pomiaru", p});
    t.push_back({Ctl::PerfCsv, K::Button, "Zapisz wynik CSV", p});
    return t;
}

PageTable qualityControls() {
    using K = PageKind;
    const Page q = Page::Quality;
    return {
        {Ctl::QualityBack, K::Button, "Powrót do archiwum", q},
        {Ctl::QualityHeading, K::Label, "Ocena danych GPS i wpływu masy • nie certyfikat dokładności", q},
        {Ctl::QualityText, K::MultiLineText, "", q},
    };
}

// The tiles take what the page has between the GNSS line and the run's
// lines: from 60 units on the smallest client to kTileMost, past which a
// figure would float in an empty card.
TileSize perfTileSize(int W, int H) {
    constexpr int kTileMost = 220;
    return {std::clamp((H - 440) / 2, 60, kTileMost), (W - 76) / 3};
}

namespace {

constexpr int kTilesTop = 240;

// The figure of a tile: under its caption, and in the middle of what is
// left of the tile once the tile is taller than the figure needs.
PagePlace valueIn(Ctl id, const TileRect& t) {
    const int d = t.bottom - t.top, room = d - 38, h = std::min(room, 44);
    return {id, t.left + 14, t.top + 35 + (room - h) / 2, t.right - t.left - 28, h};
}

}  // namespace

PageLayout layoutPerformance(int W, int H) {
    PageLayout l{{Ctl::PerfHeading, 28, 125, W - 56, 24}};
    // The three buttons keep a button's width on a wide client.
    int b = std::min((W - 83) / 4, 280);
    for (int i = 0; i < 3; ++i) l.push_back({std::array{Ctl::PerfArm, Ctl::PerfFinish, Ctl::PerfFromArchive}[i], 28 + i * (b + 9), 156, b, 38});
    l.push_back({Ctl::PerfState, 28, 205, W - 56, 25});
    const auto tiles = perfTiles(W, H);
    for (int i = 0; i < kPerfResultCount; ++i) {
        const TileRect& t = tiles[static_cast<std::size_t>(i)];
        l.push_back({Ctl::PerfLabelFirst + i, t.left + 14, t.top + 8, t.right - t.left - 28, 24});
        l.push_back(valueIn(Ctl::PerfValueFirst + i, t));
    }
    int d = perfTileSize(W, H).d;
    l.push_back({Ctl::PerfRun, 28, 264 + 2 * d, W - 56, 24});
    l.push_back({Ctl::PerfNote, 28, 289 + 2 * d, W - 56, 24});
    l.push_back({Ctl::PerfQuality, 28, H - 83, 280, 36});
    l.push_back({Ctl::PerfCsv, 320, H - 83, 210, 36});
    return l;
}

// The rows of the quality page (painted) and the full text in their place.
IRect qualityRowsArea(int W, int H) { return {28, 158, W - 28, H - 82}; }

PageLayout layoutQuality(int W, int H) {
    const IRect a = qualityRowsArea(W, H);
    return {
        {Ctl::QualityHeading, 28, 125, W - 56, 24},
        {Ctl::QualityText, a.L, a.T, a.R - a.L, a.B - a.T},
        {Ctl::QualityBack, 28, H - 75, 240, 34},
        {Ctl::QualityToggle, 280, H - 75, 200, 34},
    };
}

std::array<TileRect, kPerfResultCount> perfTiles(int W, int H) {
    auto [d, e] = perfTileSize(W, H);
    std::array<TileRect, kPerfResultCount> out{};
    for (int i = 0; i < kPerfResultCount; ++i) {
        int c = i % 3, r = i / 3;
        int left = 28 + c * (e + 10), top = kTilesTop + r * (d + 12);
        out[static_cast<std::size_t>(i)] = {left, top, left + e, top + d};
    }
    return out;
}

std::string perfValueText(double seconds) { return seconds > 0 ? text::fixed(seconds, 2) + " s" : "—"; }

std::string perfNoteText(const performanceSession& s) {
    std::string note = s.note.empty() ? std::string(kPerfNoRun) : s.note;
    if (std::string rolling = standingStartNote(s); !rolling.empty()) note = rolling + " • " + note;
    return s.demo ? "DEMO | " + note : note;
}

std::string perfQualityCaption(std::int64_t currentRunId) {
    if (currentRunId <= 0) return "Jakość ostatniego pomiaru";
    return "Jakość pomiaru hamowni #" + std::to_string(currentRunId);
}

std::string perfGnssLine(const std::string& link, double kmh, double hz) {
    return "GNSS: " + link + " | " + text::fixed(kmh, 1) + " km/h | " + text::fixed(hz, 1) + " Hz";
}

std::string qualityBoxText(const std::string& report) {
    std::string out;
    out.reserve(report.size() + report.size() / 16);
    char prev = 0;
    for (char c : report) {
        // A report that already ends its lines with CR LF keeps them single.
        if (c == '\n' && prev != '\r') out += '\r';
        out += c;
        prev = c;
    }
    return out;
}

}  // namespace vt::view
