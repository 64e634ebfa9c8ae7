#include "view/record_text.h"

#include <cmath>

#include "catalog/catalog_text.h"
#include "model/utf8.h"
#include "view/form_profile.h"

namespace vt::view {

std::string searchFold(std::string_view text) { return normalizedCatalog(text); }

namespace {

// Secondary weight of a Polish letter after its base letter: a < ą, z < ź < ż.
struct PolishLetter {
    char32_t cp;
    char base;
    char rank;
};
constexpr PolishLetter kPolish[] = {
    {0x105, 'a', 2}, {0x107, 'c', 2}, {0x119, 'e', 2}, {0x142, 'l', 2}, {0x144, 'n', 2},
    {0xF3, 'o', 2},  {0x15B, 's', 2}, {0x17A, 'z', 2}, {0x17C, 'z', 3},
};

}  // namespace

std::string polishSortKey(std::string_view text) {
    std::string lower = lowerText(text);
    std::string key;
    key.reserve(lower.size() * 2 + 1 + lower.size());
    for (std::size_t i = 0; i < lower.size();) {
        unsigned char c = static_cast<unsigned char>(lower[i]);
        if (c < 0x80) {
            key += static_cast<char>(c);
            // Letters and digits carry a weight byte so that a Polish letter
            // (same base, higher weight) sorts after every word of its base.
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) key += '\x01';
            ++i;
            continue;
        }
        Utf8Char u = decodeUtf8(lower, i);
        std::string_view bytes(lower.data() + i, u.len);
        i += u.len;
        const PolishLetter* pl = nullptr;
        for (const auto& p : kPolish)
            if (p.cp == u.cp) pl = &p;
        if (pl) {
            key += pl->base;
            key += pl->rank;
            continue;
        }
        // A foreign letter sorts with its base letter (the catalog's folding
        // knows which); anything else after the Latin letters, by its bytes.
        std::string folded = normalizedCatalog(bytes);
        if (folded.size() == 1 && folded[0] >= 'a' && folded[0] <= 'z') {
            key += folded;
            key += '\x01';
        } else {
            key += bytes;
        }
    }
    // Equal up to case and foreign marks: the text as typed decides, so the
    // order is total and does not depend on the order of the list.
    key += '\0';
    key += text;
    return key;
}

std::string plainText(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return v.is_number_unsigned() ? std::to_string(v.get<std::uint64_t>())
                                                             : std::to_string(v.get<std::int64_t>());
    if (!v.is_number_float() || !std::isfinite(v.get<double>())) return {};
    return view::plainNumber(v.get<double>());
}

}  // namespace vt::view
