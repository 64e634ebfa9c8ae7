/*
 * Turns the report settings between JSON text and an options value, and checks logo pictures. Both
 * readers, from a stream or a path, end in one routine that limits nesting, parses, decodes into a
 * copy of the caller's options and validates it; the copy replaces the original when all of that
 * succeeds. Because decoding starts from the current options, keys absent from the text keep their
 * present values. Saving builds the text by hand and swaps it in through a temporary file, without
 * validating first.
 */
#include "reports/options.h"

#include <cstdio>
#include <fstream>
#include <random>

#include "model/json_io.h"
#include "platform/files.h"
#include "weather/run_weather.h"

namespace vt {

namespace {

const char* kReadMsg = "Błąd odczytu lub zbyt duży plik";
// Shared by several refusals: nesting too deep, bad syntax, an unknown key, a wrong type or an
// unsupported version. The value checks in validate give texts of their own.
const char* kConfigMsg = "Nieprawidłowa konfiguracja";
const char* kLogoMsg = "Wybierz PNG/JPG do 4 MB, 4096 px i 8 Mpx";

// Compares without regard to ASCII case, so "shop" matches "Shop". The length test comes first
// because the loop indexes both strings with the same i.
bool keyIs(const std::string& key, std::string_view field) {
    if (key.size() != field.size()) return false;
    for (size_t i = 0; i < key.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(key[i]) != lower(field[i])) return false;
    }
    return true;
}

// The file holds objects three levels deep at most. Refusing deeper nesting
// before parsing keeps a hostile file of twelve million brackets from being
// built into a tree at all.
bool nestingWithin(std::string_view text, int limit) {
    // Brackets inside strings do not count: {"Logos":[{"Data":"[["}]} reaches depth 3, not 5.
    // Tracking the strings is what makes that possible.
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // string.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') --depth;
    }
    // Unbalanced or mismatched brackets can pass here; judging the syntax is left to parseJson.
    return true;
}

// Field decoders with the tolerance the files were always read with: null
// leaves a field as it was, numbers for integer fields must be integers.
bool readInt(const Json& v, int& out) {
    if (v.is_null()) return true;
    if (v.is_number_integer()) {
        // Taken as 64 bits first, so 3000000000 fails the range test instead of being cut down to
        // an int.
        auto x = v.get<std::int64_t>();
        if (x < INT32_MIN || x > INT32_MAX) return false;
        out = static_cast<int>(x);
        return true;
    }
    return false;
}

bool readBool(const Json& v, bool& out) {
    if (v.is_null()) return true;
    if (!v.is_boolean()) return false;
    out = v.get<bool>();
    return true;
}

bool readString(const Json& v, std::string& out) {
    if (v.is_null()) return true;
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
}

// Overlays the keys present onto out and may have changed some of them when it returns false, so
// callers pass a copy.
bool readLogo(const Json& v, logoSetting& out) {
    if (v.is_null()) return true;
    if (!v.is_object()) return false;
    for (auto it = v.begin(); it != v.end(); ++it) {
        const Json& f = it.value();
        if (keyIs(it.key(), "Enabled")) {
            if (!readBool(f, out.Enabled)) return false;
        } else if (keyIs(it.key(), "Size")) {
            if (!readInt(f, out.Size)) return false;
        } else if (keyIs(it.key(), "Opacity")) {
            if (!readInt(f, out.Opacity)) return false;
        } else if (keyIs(it.key(), "Data")) {
            // Null empties the picture here, unlike the other fields, where it changes nothing.
            // optionsJson writes null for a logo without data, so reading it back must clear the
            // old bytes.
            if (f.is_null()) {
                out.Data.clear();
            } else if (f.is_string()) {
                auto bytes = base64Decode(f.get_ref<const std::string&>());
                if (!bytes) return false;
                out.Data.assign(bytes->begin(), bytes->end());
            } else {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

bool decodeInto(const Json& j, options& o) {
    if (!j.is_object()) return false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const Json& f = it.value();
        const std::string& k = it.key();
        if (keyIs(k, "Version")) {
            if (!readInt(f, o.Version)) return false;
        } else if (keyIs(k, "Manual")) {
            if (!readBool(f, o.Manual)) return false;
        } else if (keyIs(k, "Weather")) {
            // Null means an empty list, as optionsJson writes it. An array replaces the whole list
            // whatever its length; validate judges the result.
            if (f.is_null()) {
                o.Weather.clear();
                continue;
            }
            if (!f.is_array()) return false;
            std::vector<std::string> w(f.size());
            for (size_t i = 0; i < f.size(); ++i)
                if (!readString(f[i], w[i])) return false;
            o.Weather = std::move(w);
        } else if (keyIs(k, "Shop")) {
            if (f.is_null()) continue;
            // Fixed-length lists: entries the file leaves out keep their
            // values; surplus ones would be data silently lost, so they make
            // the file invalid.
            if (!f.is_array() || f.size() > o.Shop.size()) return false;
            // Starts from the present lines: with A, B, C, D set, the file's ["X", null] gives X,
            // B, C, D.
            std::array<std::string, 4> shop = o.Shop;
            for (size_t i = 0; i < f.size(); ++i)
                if (!readString(f[i], shop[i])) return false;
            o.Shop = std::move(shop);
        } else if (keyIs(k, "Logos")) {
            if (f.is_null()) continue;
            if (!f.is_array() || f.size() > o.Logos.size()) return false;
            std::array<logoSetting, 2> logos = o.Logos;
            for (size_t i = 0; i < f.size(); ++i)
                if (!readLogo(f[i], logos[i])) return false;
            o.Logos = std::move(logos);
        } else {
            // An unknown key rejects the whole file rather than being dropped.
            return false;
        }
    }
    return true;
}

// Changes o as well as checking it, since a version 1 profile is converted in place. It must run
// after decoding, when the version and the list are both known.
Status validate(options& o) {
    if (o.Version == 1) {
        if (o.Weather.size() != 4) return fail("Nieprawidłowe dane pogody");
        // Version 1 held four weather values and the third is dropped: 15, 1013, 50, 0 becomes 15,
        // 1013, 0.
        o.Weather.erase(o.Weather.begin() + 2);
        o.Version = 2;
    } else if (o.Version != 2) {
        return fail(kConfigMsg);
    }
    // Only the check is wanted: the values land in a scratch profile.
    Json scratch = Json::object();
    if (auto s = manualWeather(scratch, o.Weather, WallTime{}); !s) return s;
    // The limit counts UTF-8 bytes, so a letter such as "ł" uses two of the 160. The set of
    // refused characters needs its explicit length 3, because it begins with a NUL.
    for (const auto& line : o.Shop)
        if (line.size() > 160 || line.find_first_of(std::string_view("\0\r\n", 3)) != std::string::npos)
            return fail("Niepoprawne dane warsztatu");
    for (std::size_t i = 0; i < o.Logos.size(); ++i) {
        const auto& logo = o.Logos[i];
        if (logo.Size < 1 || logo.Size > 100 || logo.Opacity < 0 || logo.Opacity > 100)
            return fail("Nieprawidłowa skala lub krycie");
        // A disabled logo that has data is still decoded, and an enabled one must pass even when
        // its data is empty. Only a disabled, empty slot is skipped.
        if (!logo.Data.empty() || logo.Enabled)
            if (auto img = decodeLogo(bytesView(logo.Data), "logo " + std::to_string(i + 1)); !img)
                return std::unexpected(img.error());
    }
    return {};
}

Status readOptionsText(std::string_view text, options& dest) {
    if (!nestingWithin(text, 8)) return fail(kConfigMsg);
    auto j = parseJson(text);
    if (!j) return fail(kConfigMsg);
    // Work goes on in a copy, so a failure in decoding or validation leaves dest untouched.
    options o = dest;
    if (!decodeInto(*j, o)) return fail(kConfigMsg);
    if (auto s = validate(o); !s) return s;
    dest = std::move(o);
    return {};
}

std::string randomSuffix() {
    std::random_device rd;
    // Two 32-bit draws make one 64-bit value, printed as exactly 16 hex digits with leading zeros.
    std::uint64_t v = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

}  // namespace

Status readOptions(std::istream& in, options& dest) {
    std::string data;
    char buf[1 << 16];
    while (in) {
        in.read(buf, sizeof buf);
        // The last read usually comes up short and sets the fail bit, yet its gcount bytes still
        // belong to the file. That is why bad(), not fail(), is tested after the loop.
        data.append(buf, static_cast<size_t>(in.gcount()));
        if (data.size() >= kOptionsFileLimit) return fail(kReadMsg);
    }
    if (in.bad()) return fail(kReadMsg);
    return readOptionsText(data, dest);
}

Status readOptionsFile(const std::string& path, options& dest) {
    // The stream reader refuses a size equal to the limit, so one less is the largest size allowed
    // here too.
    auto data = readFileLimited(path, kOptionsFileLimit - 1);
    // Only the not-found code is passed on; other read errors become 0, so a caller can tell an
    // absent file from an unreadable one.
    if (!data) return fail(kReadMsg, data.error().code == kNotFound ? kNotFound : 0);
    return readOptionsText(*data, dest);
}

std::string optionsPath(const std::string& dataFolder) { return utf8(fsPath(dataFolder) / fsPath(kOptionsFile)); }

std::string optionsJson(const options& o) {
    std::string out = "{\"Version\":" + std::to_string(o.Version) + ",\"Manual\":" + (o.Manual ? "true" : "false");
    out += ",\"Weather\":";
    if (o.Weather.empty()) {
        out += "null";
    } else {
        out += '[';
        for (size_t i = 0; i < o.Weather.size(); ++i) {
            if (i) out += ',';
            appendJsonString(out, o.Weather[i]);
        }
        out += ']';
    }
    out += ",\"Shop\":[";
    for (size_t i = 0; i < o.Shop.size(); ++i) {
        if (i) out += ',';
        appendJsonString(out, o.Shop[i]);
    }
    out += "],\"Logos\":[";
    for (size_t i = 0; i < o.Logos.size(); ++i) {
        const auto& l = o.Logos[i];
        if (i) out += ',';
        out += "{\"Enabled\":";
        out += l.Enabled ? "true" : "false";
        out += ",\"Size\":" + std::to_string(l.Size) + ",\"Opacity\":" + std::to_string(l.Opacity) + ",\"Data\":";
        if (l.Data.empty()) out += "null";
        else appendJsonString(out, base64Encode(bytesView(l.Data)));
        out += '}';
    }
    out += "]}";
    return out;
}

Status saveFile(const std::string& folder, const std::string& name, const options& o) {
    std::string target = utf8(fsPath(folder) / fsPath(name));
    // The random part keeps two saves into one folder from sharing a temporary file.
    std::string tmp = utf8(fsPath(folder) / fsPath("config-" + randomSuffix()));
    WriteOptions wo;
    wo.tempSuffix = ".part";
    if (auto s = writeFileAtomic(tmp, optionsJson(o), wo); !s) return s;
    // The outcome of the clean-up is ignored so that the caller gets the error of the replacement
    // itself.
    if (auto s = replaceFile(tmp, target, false); !s) {
        (void)removeFile(tmp);
        return s;
    }
    return {};
}

Result<Image> decodeLogo(std::string_view bytes, std::string_view name) {
    auto h = readImageHeader(bytes);
    // Both pixel rules are needed: 4096 x 4096 passes the side limit but has 16777216 pixels,
    // while 4000 x 2000 is exactly 8000000 and is accepted. Testing the sides first also keeps the
    // product small enough not to overflow.
    if (!h || bytes.size() > kLogoBytesLimit || h->width < 1 || h->width > 4096 || h->height < 1 ||
        h->height > 4096 || h->width * h->height > 8000000)
        return fail(kLogoMsg);
    auto img = decodeImage(bytes);
    // A picture whose header is fine but whose data is not: which one, and
    // what is wrong with it.
    if (!img && !name.empty()) return wrap(std::string(name) + ": ", img.error());
    return img;
}

Json styleRecord(const options& o) {
    // Disabled logos are included too, so a logo's position still tells the banner from the
    // watermark.
    Json logos = Json::array();
    for (const auto& l : o.Logos)
        logos.push_back(Json{{"Enabled", l.Enabled},
                             {"Size", l.Size},
                             {"Opacity", l.Opacity},
                             {"Data", Json::binary(l.Data)}});
    return Json{{"Version", o.Version},
                {"Manual", o.Manual},
                {"Weather", o.Weather},
                {"Shop", o.Shop},
                {"Logos", std::move(logos)}};
}

}  // namespace vt
