/*
 * Turns GNSS data into plain text along two paths that share only small formatting helpers. The
 * live path makes one line from a status snapshot and the recent samples; logDiagnostic adds such
 * lines to a bounded log, and exportDiagnostics writes that log to a file with a legend. The
 * stored-run path walks the raw samples once to collect counts, accuracies and gaps, prints the
 * figures drawn from them, and then runs threshold checks that append warnings and count them.
 */
#include "rava/diagnostics.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/files.h"
#include "rava/median.h"
#include "timing/performance_session.h"

namespace vt {

namespace {

// Formats in two passes: the first, with no buffer, only measures the length, the second writes.
// The first pass uses up `ap`, so the second needs its own copy. A zero or negative length gives
// an empty string.
[[gnu::format(printf, 1, 2)]] std::string fmt(const char* f, ...) {
    va_list ap, ap2;
    va_start(ap, f);
    va_copy(ap2, ap);
    int n = std::vsnprintf(nullptr, 0, f, ap);
    va_end(ap);
    std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    // The extra byte is for the terminator, which lands on the string's own closing null.
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, f, ap2);
    va_end(ap2);
    return out;
}

// A sample value with up to six significant digits, or the dash when the
// receiver did not send it.
std::string shortOr(const Json& rec, const char* key) {
    const Json& v = get(rec, key);
    if (v.is_null()) return "—";
    return fmt("%g", num(v));
}

// The range from tab to carriage return also takes in line feed, vertical tab and form feed. An
// empty string counts as blank, since all_of holds for an empty range.
bool blank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

}  // namespace

std::string diagnostic(const Json& status, std::span<const Sample> recent) {
    // The error text only picks between the two offline wordings; an "online" state below replaces
    // either of them.
    std::string state = str(status, "error").empty() ? "Brak połączenia" : "Utrata połączenia";
    const Json& latest = get(status, "latest");
    bool haveLatest = latest.is_object();
    if (str(status, "state") == "online") {
        if (!haveLatest)
            state = "Brak próbek";
        else
            state = quality(sampleFromJson(latest)) ? "GNSS gotowy" : "Słaby sygnał";
    }

    std::string rate = "—", gap = "—";
    double hz = num(status, "hz");
    if (hz > 0) {
        rate = fmt("%.1f", hz);
        double largest = 0;
        // Starting from zero, backward time steps never count, and with fewer than two samples the
        // gap stays a dash. A largest step of 0.1 s prints as "100 ms".
        for (std::size_t i = 1; i < recent.size(); ++i) largest = std::max(largest, recent[i].t - recent[i - 1].t);
        if (largest > 0) gap = fmt("%.0f ms", largest * 1000);
    }

    std::string fix = "—", sats = "—", sacc = "—";
    if (haveLatest) {
        const Json& valid = get(latest, "valid");
        // A missing `valid` does not reject the fix, but a present one must be boolean true:
        // false, a number or a string all print "brak".
        if (!valid.is_null() && !(valid.is_boolean() && valid.get<bool>()))
            fix = "brak";
        else
            fix = shortOr(latest, "fix");
        sats = shortOr(latest, "sv");
        sacc = shortOr(latest, "sacc");
    }

    return state + " | " + str(status, "port") + " " + rate + " Hz | FIX " + fix + " • SAT " + sats + " • sAcc " + sacc +
           " m/s • maks. odstęp " + gap + " • straty —";
}

void logDiagnostic(DiagnosticLog& log, WallTime now, const std::string& line) {
    // A dropped line leaves `last` alone, so the second is counted from the last line stored and a
    // steady fast stream still gets through.
    if (log.last && now - *log.last < std::chrono::seconds(1)) return;
    log.last = now;
    while (log.lines.size() >= kDiagnosticLogLines) log.lines.pop_front();
    log.lines.push_back(rfc3339(utcTime(now)) + " " + line);
}

// With zero padding, 7 March 2024 at 18:05:09 gives GNSS-20240307-180509.txt. Two exports in the
// same second share one name.
std::string diagnosticsExportName(WallTime now) {
    CivilTime c = localTime(now);
    return fmt("GNSS-%04d%02d%02d-%02d%02d%02d.txt", c.year, c.month, c.day, c.hour, c.minute, c.second);
}

Result<std::string> exportDiagnostics(const DiagnosticLog& log, const std::string& dataFolder, WallTime now) {
    std::string text;
    for (std::size_t i = 0; i < log.lines.size(); ++i) {
        if (i) text += "\r\n";
        text += log.lines[i];
    }
    // The leading CR LF ends the last log line, which the loop leaves open.
    text += "\r\n— oznacza brak danych. Odstęp dotyczy ostatniego bufora.\r\n";
    std::string path = utf8(fsPath(dataFolder) / fsPath(diagnosticsExportName(now)));
    if (auto st = writeFileAtomic(path, text); !st) return std::unexpected(st.error());
    return path;
}

Result<std::string> runDiagnostics(const Run* run) {
    if (!run) return fail("Wybierz zapisany pomiar");
    const Samples& raw = run->raw;
    // Two samples are the least that can form a gap, and the check also keeps the percentage below
    // from dividing by zero.
    if (raw.size() < 2) return fail("Brak surowych danych GPS");
    const Json& prof = run->profile();
    const Json& res = run->result();

    std::size_t good = 0, coastCount = 0;
    std::vector<double> saccs, gaps;
    double largest = 0, coastFirst = 0, coastLast = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const Sample& s = raw[i];
        bool ok = quality(s);
        if (ok) {
            ++good;
            if (s.has(Sample::kSacc)) saccs.push_back(s.sacc);
            // Only good samples count towards the coast-down. Its duration runs from the first to
            // the last of them, so rejected samples in between still take up time, and a single
            // sample gives 0.0 s.
            if (s.phase == "coast") {
                if (coastCount == 0) coastFirst = s.t;
                coastLast = s.t;
                ++coastCount;
            }
        }
        if (i > 0) {
            double d = s.t - raw[i - 1].t;
            // Repeated or backward timestamps are left out, so the median gap is above zero
            // whenever the list is not empty.
            if (d > 0) {
                gaps.push_back(d);
                largest = std::max(largest, d);
            }
        }
    }
    // The median keeps one dropout from spoiling the rate: gaps of 0.04, 0.04, 0.04 and 0.5 s give
    // 25 Hz, where their mean would give about 6.5 Hz.
    double rate = gaps.empty() ? 0 : 1 / median(gaps);
    double n = static_cast<double>(raw.size());

    std::string out = fmt("BRISK VEVO / #%lld %s\n", static_cast<long long>(run->id()), str(prof, "name").c_str());
    if (run->demo()) out += "DEMO — dane syntetyczne\n";
    out += fmt("GPS: %.2f Hz | poprawne próbki: %d/%d (%.1f%%) | max odstęp %.3f s\n", rate, static_cast<int>(good),
               static_cast<int>(raw.size()),
               100.0 * static_cast<double>(good) / n, largest);
    if (saccs.empty())
        out += "Dokładność prędkości: brak danych\n";
    else
        out += fmt("Mediana deklarowanej dokładności prędkości: %.3f m/s\n", median(saccs));
    out += fmt("Pokrycie RPM: %.1f%% | wybieg: %.1f s użytecznych próbek / %d próbek | pokrycie oporami: %.1f%%\n",
               num(res, "coverage"), coastCount ? coastLast - coastFirst : 0.0, static_cast<int>(coastCount),
               num(res, "coast_coverage"));
    std::string massSource = str(prof, "mass_source"), weather = str(prof, "weather_source");
    out += fmt("Masa: %.0f kg | %s | pogoda: %s\n", num(prof, "mass"),
               blank(massSource) ? "niezweryfikowana" : massSource.c_str(), blank(weather) ? "nieznana" : weather.c_str());
    IntervalTime iv = speedInterval(raw, 80, 120);
    if (iv.found)
        out += fmt("80–120 km/h: %.2f s (GPS, w obrębie przejazdu)\n", iv.seconds);
    else
        out += "80–120 km/h: brak pełnego poprawnego zakresu\n";

    int warned = 0;
    // `cond` is the reason to warn, not the condition for passing.
    auto check = [&](bool cond, const char* text) {
        if (!cond) return;
        out += text;
        out += '\n';
        ++warned;
    };
    check(rate < 15, "UWAGA: częstotliwość poniżej 15 Hz.");
    // The limit follows the rate but never drops under 0.12 s: at 10 Hz it is 0.25 s, while at 25
    // Hz 2.5 periods are only 0.1 s and the floor applies. The inner max avoids dividing by a zero
    // rate.
    check(largest > std::max(0.12, 2.5 / std::max(rate, 1.0)), "UWAGA: przerwa w danych GPS.");
    check(good < raw.size(), "UWAGA: niepoprawne próbki.");
    check(isTrue(prof, "coast") && num(res, "coast_coverage") < 90, "UWAGA: opory częściowo lub w całości z modelu.");
    // The weighed flag counts only while the mass still equals the weighed value exactly, so
    // changing the mass afterwards brings the warning back.
    check(!(isTrue(prof, "mass_weighed") && num(prof, "mass") == num(prof, "mass_weighed_value")),
          "UWAGA: masa niezweryfikowana przez ważenie.");
    // Warnings stored with the result are listed but do not add to `warned`.
    const Json& warnings = get(res, "warnings");
    if (warnings.is_array())
        for (const Json& w : warnings)
            if (w.is_string()) out += "• " + w.get<std::string>() + "\n";
    out += fmt("Kontrole z ostrzeżeniem: %d. Nie jest to ocena dokładności mocy.\n"
               "GPS nie potwierdza rozłączenia napędu, poślizgu ani lokalnego wiatru.",
               warned);
    return out;
}

}  // namespace vt
