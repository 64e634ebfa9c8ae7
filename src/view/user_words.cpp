/*
 * Turns internal keys into the labels a user sees, and checks finished texts for wording that
 * shouldn't reach the screen. userFieldError replaces the key in an error message by its form
 * label through fieldLabel. wordFaults splits a text into words and collects record keys, English
 * words, wrong plural forms and doubled prefixes; an empty list means nothing was found.
 */
#include "view/user_words.h"

#include <array>
#include <cctype>
#include <cstdlib>

#include "model/plural.h"
#include "model/profile.h"

namespace vt::view {

namespace {

// The trailing space belongs to the prefix: both users cut off exactly this length and expect the
// key to start right after it.
constexpr std::string_view kBadValue = "Nieprawidłowa wartość: ";

struct KeyLabel {
    std::string_view key, label;
};

// The labels of the measurement form, the GPS page and the card pages.
constexpr std::array<KeyLabel, 17> kLabels{{
    {"mass", "Masa całkowita [kg]"},
    {"gear_speed", "km/h przy 3000 RPM"},
    {"gear_rpm", "RPM kalibracji biegu"},
    {"gear", "Bieg"},
    {"start_rpm", "Start RPM"},
    {"end_rpm", "koniec RPM"},
    {"cda", "CdA [m²]"},
    {"crr", "Crr"},
    {"rot", "Masa obrotowa [%]"},
    {"eff", "Sprawność napędu [%]"},
    {"temp", "Temperatura [°C]"},
    {"pressure", "Ciśn. lokalne [hPa]"},
    {"wind", "Wiatr czołowy [m/s]"},
    {"grade", "Nachylenie [%]"},
    {"smooth", "Wygładzanie [s]"},
    {"stock_hp", "Seryjne KM"},
    {"stock_nm", "Seryjne Nm"},
}};

// English words a Polish text never holds. Short on purpose: a longer list
// starts catching Polish words ("to", "a", "na") and brand names.
constexpr std::array<std::string_view, 24> kEnglish{
    "error", "failed", "failure", "file", "not", "found", "invalid", "path",
    "unknown", "denied", "access", "cannot", "could",  "the",     "such",  "directory",
    "device", "timeout", "permission", "space", "left", "decoding", "encoding", "image",
};

// Texts the user reads legitimately contain these record-ish tokens.
constexpr std::array<std::string_view, 1> kAllowedUnderscore{"velTRACK_Rava_EXE"};

// Bytes from 0x80 up count as letters, so the UTF-8 bytes of "ś" or "ą" don't split a Polish word.
bool wordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool asciiOnly(std::string_view w) {
    for (unsigned char c : w)
        if (c >= 0x80) return false;
    return true;
}

// The results are views into text, which has to outlive them.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && !wordChar(static_cast<unsigned char>(text[i]))) ++i;
        size_t b = i;
        while (i < text.size() && wordChar(static_cast<unsigned char>(text[i]))) ++i;
        if (i > b) out.push_back(text.substr(b, i - b));
    }
    return out;
}

bool isNumber(std::string_view w) {
    if (w.empty()) return false;
    for (unsigned char c : w)
        if (!std::isdigit(c)) return false;
    return true;
}

// A record key: lower-case letters joined by underscores ("gear_speed",
// "parse_error"). Dates and numbered file names ("03_04", "vehicle_3")
// are not keys.
bool recordKey(std::string_view w) {
    // The search for an underscore comes first and also stops an empty word, for which front() and
    // back() would be undefined.
    if (w.find('_') == std::string_view::npos || w.front() == '_' || w.back() == '_') return false;
    for (char c : w)
        if (!(c == '_' || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

constexpr std::array<const Noun*, 4> kNouns{&kRunsNoun, &kVariantsNoun, &kSamplesNoun, &kVehiclesNoun};

}  // namespace

std::string fieldLabel(std::string_view key) {
    for (const KeyLabel& k : kLabels)
        if (k.key == key) return std::string(k.label);
    return {};
}

Error userFieldError(Error e) {
    std::string_view m = e.message;
    if (m.starts_with(kBadValue)) {
        // m looks into e.message, so the label is worked out before the message is replaced, and m
        // isn't used after that. A key without a label leaves the message as it was.
        std::string label = fieldLabel(m.substr(kBadValue.size()));
        if (!label.empty()) e.message = std::string(kBadValue) + label;
    }
    return e;
}

std::vector<std::string> wordFaults(std::string_view text) {
    std::vector<std::string> faults;
    std::vector<std::string_view> ws = words(text);
    for (size_t i = 0; i < ws.size(); ++i) {
        std::string_view w = ws[i];
        bool allowed = false;
        for (auto a : kAllowedUnderscore) allowed = allowed || w == a;
        if (!allowed && recordKey(w)) faults.push_back("klucz rekordu: " + std::string(w));
        if (w == "BASE") faults.push_back("etykieta zapisu zamiast SERIA: BASE");
        if (asciiOnly(w)) {
            std::string l = lower(w);
            for (auto e : kEnglish)
                if (l == e) faults.push_back("angielskie słowo: " + std::string(w));
        }
        // At most 17 digits pass, which fit a 64-bit integer, so the conversion can't overflow;
        // longer digit runs are not checked.
        if (isNumber(w) && i + 1 < ws.size() && w.size() < 18) {
            std::int64_t n = std::strtoll(std::string(w).c_str(), nullptr, 10);
            // "3 / 5 pomiarów": the noun agrees with the number next to it.
            for (const Noun* noun : kNouns) {
                // Punctuation is gone from ws, so in "3 / 5 pomiarów" the word after 3 is 5, which
                // is no noun form, and only 5 is compared with the noun.
                std::string_view next = ws[i + 1];
                // A word that is none of this noun's three forms isn't about it, so it is passed
                // over and not counted as a wrong plural.
                if (next != noun->one && next != noun->few && next != noun->many) continue;
                if (next != pluralForm(n, *noun))
                    faults.push_back("liczba i rzeczownik: " + std::string(w) + " " + std::string(next));
            }
        }
    }
    // A key after "Nieprawidłowa wartość: " that the word scan would miss
    // (one without an underscore, such as "mass").
    for (size_t at = text.find(kBadValue); at != std::string_view::npos; at = text.find(kBadValue, at + 1)) {
        std::string_view rest = text.substr(at + kBadValue.size());
        size_t end = 0;
        while (end < rest.size() && wordChar(static_cast<unsigned char>(rest[end]))) ++end;
        // Only names findParam knows are reported, so a proper label such as "Masa" after the
        // prefix isn't taken for a key merely because of its position.
        if (findParam(rest.substr(0, end))) faults.push_back("klucz rekordu: " + std::string(rest.substr(0, end)));
    }
    for (std::string_view prefix : {"Pomiar odrzucony: ", "Nie rozpoczęto pomiaru: "}) {
        // A prefix added twice shows up as two copies back to back, as in "Pomiar odrzucony:
        // Pomiar odrzucony: "; the same prefix at two separate places in a text is no fault.
        std::string twice = std::string(prefix) + std::string(prefix);
        if (text.find(twice) != std::string_view::npos) faults.push_back("podwójny przedrostek: " + std::string(prefix));
    }
    return faults;
}

}  // namespace vt::view
