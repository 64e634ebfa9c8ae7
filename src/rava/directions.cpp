#include "rava/directions.h"

#include "rava/uncertainty.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numbers>
#include <set>

#include "model/profile.h"
#include "rava/comparable_runs.h"

namespace vt {

namespace {

constexpr double kMinSpeed = 5;     // m/s: below it the course means little
constexpr double kMaxHeadacc = 10;  // degrees
constexpr double kSteadyCourse = 0.97;
constexpr std::size_t kMinHeadings = 10;
constexpr std::size_t kCourseSamples = 100;
constexpr double kOppositeSlack = 30;  // degrees either side of 180
// The two directions cancel the wind only when it is the same wind: runs
// hours apart are no pair, however well their headings match.
constexpr double kPairWindow = 2 * 3600;

std::int64_t daysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    int era = (y >= 0 ? y : y - 399) / 400;
    int yoe = y - era * 400;
    int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return std::int64_t(era) * 146097 + doe - 719468;
}

// "2024-03-07 18:05:09" as seconds; nothing for any other text.
std::optional<double> createdSeconds(const Run& r) {
    std::string c = str(r.fields, "created");
    if (c.size() != 19 || c[4] != '-' || c[7] != '-' || c[10] != ' ' || c[13] != ':' || c[16] != ':') return std::nullopt;
    auto digits = [&](std::size_t at, std::size_t n, int& out) {
        out = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (c[i] < '0' || c[i] > '9') return false;
            out = out * 10 + (c[i] - '0');
        }
        return true;
    };
    int y, mo, d, h, mi, s;
    if (!digits(0, 4, y) || !digits(5, 2, mo) || !digits(8, 2, d) || !digits(11, 2, h) || !digits(14, 2, mi) ||
        !digits(17, 2, s))
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31) return std::nullopt;
    return static_cast<double>(daysFromCivil(y, mo, d)) * 86400 + h * 3600.0 + mi * 60.0 + s;
}

// A copy only ever points to an older run, so following the links ends.
std::map<std::int64_t, std::int64_t> copyLinks(const Database& db) {
    std::map<std::int64_t, std::int64_t> links;
    for (const Run& x : db.runs) {
        double orig = num(x.profile(), "original_run_id");
        if (orig > 0 && orig < x.id()) links[static_cast<std::int64_t>(x.id())] = static_cast<std::int64_t>(orig);
    }
    return links;
}

std::int64_t rootOf(const std::map<std::int64_t, std::int64_t>& links, double idValue) {
    auto id = static_cast<std::int64_t>(idValue);
    for (auto it = links.find(id); it != links.end(); it = links.find(id)) id = it->second;
    return id;
}

DirectionPair makePair(const Run* a, double ha, const Run* b, double hb) {
    DirectionPair p;
    p.first = a;
    p.second = b;
    p.headingFirst = ha;
    p.headingSecond = hb;
    double hpA = num(a->summary(), "peak_hp"), hpB = num(b->summary(), "peak_hp");
    double nmA = num(a->summary(), "peak_nm"), nmB = num(b->summary(), "peak_nm");
    p.meanHp = (hpA + hpB) / 2;
    p.meanNm = (nmA + nmB) / 2;
    p.diffHp = hpA - hpB;
    p.diffNm = nmA - nmB;
    p.meanHpHalfWidth = pairHalfWidth(*a, *b, "hp");
    p.meanNmHalfWidth = pairHalfWidth(*a, *b, "nm");
    return p;
}

}  // namespace

Result<double> runHeading(const Run& run) {
    std::vector<double> headings;
    headings.reserve(run.raw.size());
    // The course of the pull itself: a capture keeps up to 100 samples from
    // before the trigger, often the turn onto the road, which would make a
    // straight pull look like a bend. The pull is where the speed lies in
    // the evaluated RPM range.
    const Json& prof = run.profile();
    const double lo = num(prof, "start_rpm"), hi = num(prof, "end_rpm");
    const bool ranged = rpm(prof, 1.0) > 0 && hi > lo;
    for (const Sample& s : run.raw) {
        // The capture appends the transition and the coast-down after the
        // pull, so the pull ends at the first sample with a phase; the
        // coast-down, most of a run's samples, is never read.
        if (s.has(Sample::kPhase) && !s.phase.empty()) break;
        if (!quality(s) || !(s.v >= kMinSpeed)) continue;
        if (ranged) {
            double r = rpm(prof, s.v);
            if (r < lo || r > hi) continue;
        }
        if (!s.has(Sample::kHeading) || !std::isfinite(s.heading)) continue;
        if (s.has(Sample::kHeadacc) && !(s.headacc <= kMaxHeadacc)) continue;
        headings.push_back(s.heading);
    }
    if (headings.size() < kMinHeadings)
        return fail("Brak kursu GNSS w przejeździe — nie można dobrać jazdy w przeciwnym kierunku");
    // A hundred headings spread over the pull tell its course and its
    // steadiness as well as every one of a 25 Hz trace; pairing a whole
    // database reads the course of every run.
    const std::size_t stride = (headings.size() + kCourseSamples - 1) / kCourseSamples;
    double sc = 0, ss = 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < headings.size(); i += stride) {
        double r = headings[i] * std::numbers::pi / 180;
        sc += std::cos(r);
        ss += std::sin(r);
        ++n;
    }
    if (!(std::hypot(sc, ss) / static_cast<double>(n) > kSteadyCourse))
        return fail("Kurs przejazdu niestały (zakręty) — nie można dobrać jazdy w przeciwnym kierunku");
    double deg = std::atan2(ss, sc) * 180 / std::numbers::pi;
    return deg < 0 ? deg + 360 : deg;
}

bool oppositeHeadings(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 360.0);
    d = std::min(d, 360 - d);
    return d >= 180 - kOppositeSlack;
}

Result<DirectionPair> oppositeRun(const Run* run, const Database& db) {
    if (!run) return fail("Wybierz pomiar");
    if (run->demo() || num(run->fields, "vehicle_id") == 0)
        return fail("Zapisz rzeczywiste pomiary do tego samego pojazdu");
    auto h = runHeading(*run);
    if (!h) return std::unexpected(h.error());
    auto links = copyLinks(db);
    const std::int64_t own = rootOf(links, run->id());
    const auto at = createdSeconds(*run);
    std::set<std::int64_t> seen;
    const Run* best = nullptr;
    double bestHeading = 0, bestDistance = std::numeric_limits<double>::infinity();
    for (const Run& x : db.runs) {
        if (&x == run || !comparableRuns(x, *run)) continue;
        std::int64_t root = rootOf(links, x.id());
        if (root == own || !seen.insert(root).second) continue;
        auto xt = createdSeconds(x);
        if (at && xt && std::fabs(*xt - *at) > kPairWindow) continue;
        auto hx = runHeading(x);
        if (!hx || !oppositeHeadings(*h, *hx)) continue;
        double distance = at && xt ? std::fabs(*xt - *at) : std::fabs(x.id() - run->id());
        if (distance < bestDistance) {
            best = &x;
            bestHeading = *hx;
            bestDistance = distance;
        }
    }
    if (!best) return fail("Brak przejazdu w przeciwnym kierunku (kurs 180° ± 30°) z tymi samymi parametrami");
    return makePair(run, *h, best, bestHeading);
}

std::vector<DirectionPair> directionPairs(const Database& db) {
    struct Candidate {
        const Run* run;
        double heading;
        double vehicle;
        std::optional<double> at;
    };
    auto links = copyLinks(db);
    std::set<std::int64_t> seen;
    std::vector<Candidate> cands;
    // Newest first in the database, so the first version of a drive met is
    // the one that counts.
    for (const Run& x : db.runs) {
        if (x.demo() || num(x.fields, "vehicle_id") == 0 || !(num(x.summary(), "peak_hp") > 0)) continue;
        if (!seen.insert(rootOf(links, x.id())).second) continue;
        auto h = runHeading(x);
        if (!h) continue;
        cands.push_back({&x, *h, num(x.fields, "vehicle_id"), createdSeconds(x)});
    }
    // Oldest first: by the time of saving where every run carries it (a
    // pair is then searched only inside its window), else by id, which is
    // handed out in time order.
    bool timed = std::all_of(cands.begin(), cands.end(), [](const Candidate& c) { return c.at.has_value(); });
    std::sort(cands.begin(), cands.end(), [timed](const Candidate& a, const Candidate& b) {
        if (timed && *a.at != *b.at) return *a.at < *b.at;
        return a.run->id() < b.run->id();
    });
    std::vector<bool> paired(cands.size(), false);
    std::vector<DirectionPair> out;
    for (std::size_t i = 0; i < cands.size(); ++i) {
        if (paired[i]) continue;
        const Candidate& a = cands[i];
        for (std::size_t j = i + 1; j < cands.size(); ++j) {
            const Candidate& b = cands[j];
            if (timed && *b.at - *a.at > kPairWindow) break;
            if (a.at && b.at && std::fabs(*b.at - *a.at) > kPairWindow) continue;
            if (paired[j] || b.vehicle != a.vehicle || !oppositeHeadings(a.heading, b.heading)) continue;
            if (!comparableRuns(*b.run, *a.run)) continue;
            paired[i] = paired[j] = true;
            out.push_back(makePair(a.run, a.heading, b.run, b.heading));
            break;
        }
    }
    return out;
}

}  // namespace vt
