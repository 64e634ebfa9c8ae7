/*
 * Cleans typed names and writes them into run and vehicle records in memory. Both renames pass the
 * text through cleanRunName before changing anything, so a refused name leaves the records as they
 * were. Each returns an undo holding the earlier values, which the caller hands to storeOrUndo
 * with the store. The caption shares the same collapsing of blanks but does not validate.
 */
#include "view/names_rules.h"

#include <memory>
#include <utility>
#include <vector>

#include "model/utf8.h"
#include "store/archive_copy.h"
#include "store/database.h"

namespace vt::view {

namespace {

// Unicode's white space, the set a name's blanks are collapsed from.
bool isSpaceCp(char32_t c) {
    return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isControlCp(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

struct Collapsed {
    std::string text;
    std::size_t length = 0;  // code points
    bool control = false;
    bool malformed = false;
    // starts[k] is also the size in bytes of the first k characters, which lets nextRunCaption cut
    // without splitting one.
    std::vector<std::size_t> starts;  // byte offset of every code point
};

Collapsed collapse(std::string_view in) {
    Collapsed c;
    // A blank is only remembered here and written before the next visible character, so leading
    // and trailing ones never reach the text. "  ab \t c " becomes "ab c" with length 4.
    bool blank = false;
    for (std::size_t i = 0; i < in.size();) {
        std::size_t n = utf8SequenceLength(in, i);
        // A byte that starts no valid sequence is skipped alone, so reading resumes at the next
        // byte.
        if (n == 0) {
            c.malformed = true;
            ++i;
            continue;
        }
        char32_t cp = decodeUtf8(in, i).cp;
        // Tested before the control check: tabs and line breaks are in both sets and must count as
        // blanks, not as forbidden characters.
        if (isSpaceCp(cp)) {
            blank = !c.text.empty();
            i += n;
            continue;
        }
        if (blank) {
            c.starts.push_back(c.text.size());
            c.text += ' ';
            ++c.length;
        }
        blank = false;
        if (isControlCp(cp)) c.control = true;
        c.starts.push_back(c.text.size());
        c.text.append(in.substr(i, n));
        ++c.length;
        i += n;
    }
    return c;
}

}  // namespace

Result<std::string> cleanRunName(std::string_view text) {
    Collapsed c = collapse(text);
    // Input made only of broken bytes also leaves the text empty, but falls through to the message
    // about forbidden characters.
    if (c.text.empty() && !c.malformed) return fail("Wpisz nazwę auta lub przejazdu");
    if (c.length > kMaxNameLength) return fail("Nazwa może mieć maksymalnie 100 znaków");
    if (c.control || c.malformed) return fail("Nazwa zawiera niedozwolone znaki");
    return std::move(c.text);
}

Result<Undo> renameRun(Run* run, std::string_view text) {
    auto name = cleanRunName(text);
    if (!name) return std::unexpected(name.error());
    if (!run || run->demo()) return fail("Wybierz rzeczywisty pomiar");
    if (!run->profile().is_object()) return fail("Brak profilu pomiaru");
    // Copied before the change. The shared pointer keeps the undo copyable, and since the undo
    // moves the profile out, it can restore it only once.
    auto old = std::make_shared<Json>(run->profile());
    Json& p = run->fields["profile"];
    p["name"] = *name;
    p["custom_run_name"] = true;
    const std::int64_t id = recordId(*run);
    return Undo([id, old](Database& db) {
        if (Run* r = find(db.runs, id)) r->fields["profile"] = std::move(*old);
    });
}

Result<Undo> renameSavedVehicle(Database& db, std::int64_t cardId, std::string_view text) {
    auto name = cleanRunName(text);
    if (!name) return std::unexpected(name.error());
    Json* card = cardId > 0 ? find(db.vehicles, cardId) : nullptr;
    if (!card) return fail("Pomiar nie jest przypisany do pojazdu");
    struct Saved {
        std::int64_t card = 0;
        Json name;
        bool hadName = false;
        std::vector<std::pair<std::int64_t, Json>> profiles;  // run id, profile before
    };
    auto saved = std::make_shared<Saved>();
    saved->card = cardId;
    // Remembers whether the key existed at all, so the undo erases a name that was not there
    // instead of leaving an empty value.
    saved->hadName = card->is_object() && card->contains("name");
    if (saved->hadName) saved->name = (*card)["name"];
    for (Run& r : db.runs) {
        if (vehicleIdOf(r) != cardId || r.demo() || !r.profile().is_object()) continue;
        if (isTrue(r.profile(), "custom_run_name")) continue;
        Json& p = r.fields["profile"];
        // The whole profile is saved before its name changes, under the run's id, because pointers
        // into db.runs may not hold by the time of the undo.
        saved->profiles.emplace_back(recordId(r), p);
        p["name"] = *name;
    }
    (*card)["name"] = *name;
    return Undo([saved](Database& d) {
        if (Json* c = find(d.vehicles, saved->card); c && c->is_object()) {
            if (saved->hadName)
                (*c)["name"] = std::move(saved->name);
            else
                c->erase("name");
        }
        for (auto& [id, profile] : saved->profiles)
            if (Run* r = find(d.runs, id)) r->fields["profile"] = std::move(profile);
    });
}

Status storeOrUndo(DbStore& st, const Undo& undo) { return commit(st, undo); }

std::string nextRunCaption(std::string_view name) {
    Collapsed c = collapse(name);
    if (c.text.empty()) return "Nazwa pomiaru";
    if (c.length <= 15) return c.text;
    // Longer than 15 characters here, so starts[12] exists; it is where the 13th begins. Twelve
    // characters and three dots make 15.
    return c.text.substr(0, c.starts[12]) + "...";
}

}  // namespace vt::view
