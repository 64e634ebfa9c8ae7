#include "reports/layout_sources.h"

#include <cmath>
#include <cstdio>
#include <chrono>

#include "platform/files.h"
#include "platform/local_time.h"
#include "reports/image_info.h"
#include "reports/layout_rules.h"
#include "reports/layout_text.h"

namespace vt {

namespace rr = reportrules;

namespace {

// Ids are whole numbers stored as integers or doubles; anything unreadable
// becomes 0, which no saved run has.
long long idOf(const Json& rec, const char* key) {
    double v = num(rec, key);
    if (!std::isfinite(v) || std::fabs(v) > 9e15) return 0;
    return static_cast<long long>(v);
}

Json without(const Json& run, const char* key) {
    Json copy = run;
    if (copy.is_object()) copy.erase(key);
    return copy;
}

std::string two(int v) { return std::string{static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)}; }

// "2025-03-05 14:07:09" (UTC) as the local date "05.03.25", or "bez-daty".
std::string localDate(const std::string& created) {
    auto lt = createdLocalTime(created);
    if (!lt) return "bez-daty";
    return two(lt->day) + "." + two(lt->month) + "." + two((lt->year % 100 + 100) % 100);
}

}  // namespace

std::optional<CivilTime> createdLocalTime(const std::string& created) {
    const std::string_view f = "dddd-dd-dd dd:dd:dd";
    if (created.size() != f.size()) return std::nullopt;
    for (std::size_t i = 0; i < f.size(); ++i) {
        bool digit = created[i] >= '0' && created[i] <= '9';
        if (f[i] == 'd' ? !digit : created[i] != f[i]) return std::nullopt;
    }
    auto n = [&](std::size_t at, std::size_t len) { return std::stoi(created.substr(at, len)); };
    int y = n(0, 4), mo = n(5, 2), d = n(8, 2), h = n(11, 2), mi = n(14, 2), s = n(17, 2);
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // A damaged or hand-edited "created" must not overflow the wall clock.
    if (y < kFirstYear || y > kLastYear || mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] + (mo == 2 && leap) || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    // Seconds since 1970 of the UTC date: days from the civil calendar
    // (Howard Hinnant's algorithm), no dependence on the local zone.
    long long yy = y - (mo <= 2);
    long long era = (yy >= 0 ? yy : yy - 399) / 400;
    long long yoe = yy - era * 400;
    long long doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long long days = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
    auto t = std::chrono::system_clock::time_point(std::chrono::seconds(days * 86400 + h * 3600 + mi * 60 + s));
    return localTime(t);
}

namespace {

bool forbiddenInName(char32_t c) {
    if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return true;
    switch (c) {
        case '<': case '>': case ':': case '"': case '/': case '\\': case '|': case '?': case '*': return true;
        default: return false;
    }
}

std::string stemName(const Json& profile) {
    std::string name = text::trim(str(profile, "name"));
    if (name.empty()) name = "Pojazd";
    // Forbidden characters become spaces, runs of white space one space, and
    // the result is cut to 32 code points. Invalid UTF-8 becomes U+FFFD so
    // the name converts cleanly to a UTF-16 file name.
    std::string out;
    std::size_t count = 0;
    bool inSpace = false;
    for (std::size_t i = 0; i < name.size() && count < 32;) {
        auto c = text::decode(name, i);
        i += c.len;
        char32_t cp = forbiddenInName(c.cp) || text::isSpace(c.cp) ? U' ' : c.cp;
        if (cp == U' ' && inSpace) continue;
        inSpace = cp == U' ';
        text::append(out, cp);
        ++count;
    }
    // Leading and trailing spaces and points: Windows drops trailing ones
    // silently, and a leading point hides the file elsewhere.
    std::size_t b = out.find_first_not_of(" .");
    if (b == std::string::npos) return "Pojazd";
    std::size_t e = out.find_last_not_of(" .");
    return out.substr(b, e - b + 1);
}

std::string stemKind(const Json& record) {
    if (isTrue(record, "demo")) return "DEMO";
    std::string label = text::trim(str(record, "label"));
    for (char& c : label)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (label.rfind("BASE", 0) == 0 || label.rfind("SERIA", 0) == 0) return "SERIA";
    if (label.rfind("MOD", 0) == 0) return "MOD";
    return "TEST";
}

}  // namespace

bool sameSavedRun(const Json& a, const Json& b) {
    if (!rr::present(a) || !rr::present(b)) return false;
    double ia = num(a, "id");
    return ia > 0 && ia == num(b, "id");
}

Json reportWithReference(const Json& run, const Json& other) {
    const Json* main = &run;
    const Json* ref = &other;
    if (auto m = rr::mixedPair(run, other)) {
        main = m->second;
        ref = m->first;
    } else if (!rr::comparisonPair(run, other)) {
        return run;
    }
    Json out = *main;
    out["report_reference"] = *ref;
    return out;
}

Result<Json> archiveExportSource(const std::vector<Json>& runs) {
    if (runs.size() == 1 && rr::present(runs[0])) return without(runs[0], "report_reference");
    if (runs.size() == 2) {
        // A missing run pairs with nothing, so it takes the pair message.
        if (auto p = rr::displayPair(runs[0], runs[1])) return reportWithReference(*p->second, *p->first);
        return fail("Wybierz SERIĘ i MOD tego samego pojazdu lub model i pomiar");
    }
    return fail("Zaznacz jeden pomiar lub dwa: SERIA i MOD");
}

Result<Json> currentReportSource(const Json& current, const Json& reference) {
    if (!rr::present(current)) return fail("Wybierz pomiar");
    if (!rr::present(reference) || sameSavedRun(current, reference)) return archiveExportSource({current});
    return archiveExportSource({current, reference});
}

Result<Json> archiveExportWithComparison(const std::vector<Json>& runs, const Json& current, const Json& reference) {
    if (runs.size() == 1 && rr::present(current) && rr::present(reference) && !sameSavedRun(current, reference) &&
        (sameSavedRun(runs[0], current) || sameSavedRun(runs[0], reference)))
        return archiveExportSource({current, reference});
    return archiveExportSource(runs);
}

Json attachReportVehicle(const Json& record, const std::vector<Json>& vehicles) {
    if (!rr::present(record) || isTrue(record, "demo")) return record;
    long long vid = idOf(record, "vehicle_id");
    if (vid <= 0) return record;
    for (const Json& card : vehicles) {
        if (idOf(card, "id") != vid) continue;
        Json details = Json::object();
        for (const char* key : {"plate", "vin", "customer"})
            if (const Json& v = get(card, key); v.is_string()) details[key] = v;
        Json copy = record;
        copy["report_vehicle"] = std::move(details);
        return copy;
    }
    return record;
}

Json attachReportPhoto(const Json& record, const std::string& dataDir) {
    if (!rr::present(record) || isTrue(record, "demo")) return record;
    long long vid = idOf(record, "vehicle_id");
    if (vid <= 0) return record;
    auto bytes = readFile(utf8(fsPath(dataDir) / fsPath("vehicle_" + std::to_string(vid) + ".photo")));
    if (!bytes) return record;
    auto h = readImageHeader(*bytes);
    if (!h || h->width < 1 || h->height < 1 || h->width * h->height > 24000000) return record;
    auto img = decodeImage(*bytes);
    if (!img) return record;
    // JPEG has no transparency; a cut-out PNG is laid on the page's white
    // rather than on whatever colour its transparent pixels happen to hold.
    flattenOver(*img, 0xffffff);
    auto jpeg = encodeJpeg(*img, 82);
    if (!jpeg) return record;
    Json out = record;
    out["report_photo"] = Json::binary(std::move(*jpeg));
    return out;
}

std::string reportStem(const Json& record) {
    const Json& result = get(record, "result");
    double hp = num(result, "peak_hp");
    if (!std::isfinite(hp) || hp < 0) hp = 0;
    std::string out = stemName(get(record, "profile")) + " " + text::fixed(hp, 0) + "KM " + stemKind(record) + " " +
                      localDate(str(record, "created")) + " #" + std::to_string(idOf(record, "id"));
    const Json& ref = get(record, "report_reference");
    if (has(record, "report_reference") && rr::displayPair(record, ref))
        out += " porownanie #" + std::to_string(idOf(ref, "id"));
    return out;
}

}  // namespace vt
