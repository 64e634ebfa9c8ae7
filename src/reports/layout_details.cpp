#include "reports/layout_details.h"

#include <cmath>

#include "rava/standard_air.h"
#include "reports/layout_sources.h"
#include "reports/layout_text.h"

namespace vt {

namespace {

// A card field as one printable line: a control character (a pasted tab or
// line break, a stray escape) is a space, and spaces come one at a time.
std::string cleanLine(const std::string& s) {
    std::string out;
    bool space = false;
    for (std::size_t i = 0; i < s.size();) {
        auto c = text::decode(s, i);
        i += c.len;
        bool blank = c.cp <= 0x1F || (c.cp >= 0x7F && c.cp <= 0x9F) || text::isSpace(c.cp);
        if (blank) {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        text::append(out, c.cp);
    }
    return out;
}

// Seventeen letters and digits without I, O and Q: the shape of every VIN
// since 1981. The card has one field for "Rejestracja / VIN", so a part of
// it in this shape is the VIN and the rest is the plate.
bool looksLikeVin(const std::string& s) {
    if (s.size() != 17) return false;
    for (char ch : s) {
        char c = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
        bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z' && c != 'I' && c != 'O' && c != 'Q');
        if (!ok) return false;
    }
    return true;
}

std::string signedFixed(double v) {
    std::string s = text::fixed(v == 0 ? 0.0 : v, 1);  // never "-0.0"
    return v >= 0 ? "+" + s : s;
}

double tenth(double v) {
    if (!std::isfinite(v)) return 0;
    double r = round(1, v);
    return r == 0 ? 0.0 : r;
}

}  // namespace

std::vector<std::string> reportDetailLines(const Json& record) {
    std::vector<std::string> lines;
    auto when = createdLocalTime(str(record, "created"));
    if (when) {
        auto two = [](int v) { return std::string{static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)}; };
        lines.push_back("Data pomiaru: " + two(when->day) + "." + two(when->month) + "." + std::to_string(when->year) +
                        " " + two(when->hour) + ":" + two(when->minute));
    } else {
        lines.push_back("Data pomiaru: —");
    }

    const Json* card = nullptr;
    if (const Json& v = get(record, "report_vehicle"); v.is_object()) card = &v;
    else if (num(record, "vehicle_id") >= 1 && !isTrue(record, "demo")) card = &get(record, "profile");
    if (!card) return lines;

    std::string plate, vin = cleanLine(str(*card, "vin"));
    std::string field = str(*card, "plate");
    for (std::size_t at = 0; at <= field.size();) {
        std::size_t slash = field.find('/', at);
        if (slash == std::string::npos) slash = field.size();
        std::string part = cleanLine(field.substr(at, slash - at));
        at = slash + 1;
        if (part.empty()) continue;
        if (vin.empty() && looksLikeVin(part)) {
            vin = part;
        } else {
            if (!plate.empty()) plate += " / ";
            plate += part;
        }
    }
    std::string customer = cleanLine(str(*card, "customer"));
    if (!plate.empty()) lines.push_back("Nr rej.: " + plate);
    if (!vin.empty()) lines.push_back("VIN: " + vin);
    if (!customer.empty()) lines.push_back("Klient: " + customer);
    return lines;
}

gainTone gainToneOf(double dHp, double dNm) {
    if (dHp >= 0 && dNm >= 0) return gainTone::gain;
    if (dHp < 0 && dNm < 0) return gainTone::loss;
    return gainTone::mixed;
}

reportGain comparisonGain(const Json& stockResult, const Json& modResult) {
    reportGain g;
    double baseHp = num(stockResult, "peak_hp"), baseNm = num(stockResult, "peak_nm");
    double dHp = num(modResult, "peak_hp") - baseHp, dNm = num(modResult, "peak_nm") - baseNm;
    g.hp = tenth(dHp);
    g.nm = tenth(dNm);
    if (std::isfinite(baseHp) && baseHp > 0) g.hpPct = tenth(100 * dHp / baseHp);
    if (std::isfinite(baseNm) && baseNm > 0) g.nmPct = tenth(100 * dNm / baseNm);
    g.tone = gainToneOf(g.hp, g.nm);
    auto part = [](double d, const std::optional<double>& pct, const char* unit) {
        std::string s = signedFixed(d) + " " + unit;
        if (pct) s += " (" + signedFixed(*pct) + " %)";
        return s;
    };
    g.text = "Przyrost: " + part(g.hp, g.hpPct, "KM") + " / " + part(g.nm, g.nmPct, "Nm");
    return g;
}

std::string standardAirLine(const Json& profile, const Json& result) {
    // Only the program's model is default weather; a source it does not
    // know (a logger's own sensor, an older record) is taken as measured,
    // as the quality report and the CSV take it.
    if (isDefaultWeather(profile)) return kDefaultWeatherNote;
    auto din = airCorrection(AirStandard::Din70020, profile, result);
    auto sae = airCorrection(AirStandard::SaeJ1349, profile, result);
    if (!din || !sae || !std::isfinite(din->peakHp) || !std::isfinite(sae->peakHp)) return {};
    return "DIN 70020: " + text::fixed(din->peakHp, 1) + " KM | SAE J1349: " + text::fixed(sae->peakHp, 1) + " KM";
}

}  // namespace vt
