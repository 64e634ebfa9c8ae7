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

TileSize perfTileSize(int W, int H) {
    int d = std::min((H - 440) / 2, 120);
    if (d <= 60) d = 60;
    return {d, (W - 76) / 3};
}

PageLayout layoutPerformance(int W, int H) {
    PageLayout l{{Ctl::PerfHeading, 28, 125, W - 56, 24}};
    int b = (W - 83) / 4;
    for (int i = 0; i < 3; ++i) l.push_back({std::array{Ctl::PerfArm, Ctl::PerfFinish, Ctl::PerfFromArchive}[i], 28 + i * (b + 9), 156, b, 38});
    l.push_back({Ctl::PerfState, 28, 205, W - 56, 25});
    auto [d, e] = perfTileSize(W, H);
    for (int i = 0; i < kPerfResultCount; ++i) {
        int c = i % 3, r = i / 3;
        int x = 42 + c * (e + 10), g = r * (d + 12);
        l.push_back({Ctl::PerfLabelFirst + i, x, 248 + g, e - 28, 24});
        l.push_back({Ctl::PerfValueFirst + i, x, 275 + g, e - 28, d - 38});
    }
    l.push_back({Ctl::PerfRun, 28, 264 + 2 * d, W - 56, 24});
    l.push_back({Ctl::PerfNote, 28, 289 + 2 * d, W - 56, 24});
    l.push_back({Ctl::PerfQuality, 28, H - 83, 260, 36});
    l.push_back({Ctl::PerfCsv, 300, H - 83, 210, 36});
    return l;
}

PageLayout layoutQuality(int W, int H) {
    return {
        {Ctl::QualityHeading, 28, 125, W - 56, 24},
        {Ctl::QualityText, 28, 158, W - 56, H - 240},
        {Ctl::QualityBack, 28, H - 75, 240, 34},
        {Ctl::QualityToggle, 280, H - 75, 200, 34},
    };
}

std::array<TileRect, kPerfResultCount> perfTiles(int W, int H) {
    auto [d, e] = perfTileSize(W, H);
    std::array<TileRect, kPerfResultCount> out{};
    for (int i = 0; i < kPerfResultCount; ++i) {
        int c = i % 3, r = i / 3;
        int left = 28 + c * (e + 10), top = 240 + r * (d + 12);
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
