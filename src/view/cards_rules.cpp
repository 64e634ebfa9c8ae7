/*
 * Files runs under vehicle cards, edits the cards and prepares what the two card pages show. Each
 * change first works out and checks its new values, then alters the lists in memory and hands
 * commit a function that puts the old state back. Those undo functions look records up by id,
 * since positions and pointers may no longer hold when they run. The page functions only read the
 * database and return lists whose entries match by index.
 */
#include "view/cards_rules.h"

#include <memory>
#include <utility>

#include "catalog/catalog_text.h"
#include "model/profile.h"
#include "store/archive_copy.h"
#include "view/archive_lists.h"
#include "view/user_words.h"

namespace vt::view {

// Works on a copy and leaves the database alone; attach applies the plan. For an existing card the
// typed texts are not read at all.
Result<AttachPlan> attachProfile(const Database& db, const Run& run, std::int64_t target, const CardTexts& typed) {
    const Json& old = run.profile();
    AttachPlan plan;
    plan.profile = old.is_object() ? old : Json::object();
    Json& p = plan.profile;
    // The old id and name mark belong to the earlier filing. The mark comes back below only for an
    // existing card, so a new card takes the typed name.
    p.erase("id");
    p.erase("custom_run_name");
    if (target != 0) {
        const Json* card = find(db.vehicles, target);
        if (!card) return fail("Brak pojazdu");
        // A field the card lacks is set to null rather than skipped, or the previous vehicle's
        // value would stay in the run's profile.
        for (const char* key : kCardFields) p[key] = has(*card, key) ? get(*card, key) : Json(nullptr);
        if (isTrue(old, "custom_run_name")) {
            // Must follow the loop above, which has just overwritten the name with the card's.
            p["name"] = get(old, "name");
            p["custom_run_name"] = true;
        }
        // The stored profile must stay one the program can compute with again:
        // a card without a name would leave the run nameless.
        if (auto checked = profile(p); !checked) return wrap("Nie można przypisać pomiaru do tej karty: ", userFieldError(checked.error()));
        plan.cardId = target;
    } else {
        for (std::size_t k = 0; k < kCardFields.size(); ++k) {
            std::string key = kCardFields[k];
            if (key == "stock_hp" || key == "stock_nm") {
                std::string t = trimCatalog(typed[k]);
                if (t.empty()) {
                    // An empty stock figure counts as 0 and is not parsed, so leaving it blank is
                    // no error.
                    p[key] = 0.0;
                } else {
                    auto v = val(t);
                    if (!v) return std::unexpected(v.error());
                    p[key] = *v;
                }
            } else {
                p[key] = trimCatalog(typed[k]);
            }
        }
        auto checked = profile(p);
        if (!checked) return std::unexpected(userFieldError(checked.error()));
        // Here the validated form replaces the typed one, while the existing-card branch only
        // checks its profile and keeps it as assembled.
        p = std::move(*checked);
        if (auto ok = nextIdUsable(db); !ok) return std::unexpected(ok.error());
        plan.cardId = db.next;
        // The card starts as the whole profile, not just the eight form fields; both then get the
        // same id.
        Json card = p;
        card["id"] = plan.cardId;
        plan.newCard = std::move(card);
    }
    p["id"] = plan.cardId;
    return plan;
}

Result<std::int64_t> attach(DbStore& st, std::int64_t runId, std::int64_t target, const CardTexts& typed) {
    Run* run = runId > 0 ? find(st.db.runs, runId) : nullptr;
    if (!run) return fail("Brak pomiaru");
    if (run->demo()) return fail("DEMO nie może być przypisane do rzeczywistego pojazdu");
    // The plan is complete before anything is altered, so a refusal up to here needs no undo.
    auto plan = attachProfile(st.db, *run, target, typed);
    if (!plan) return std::unexpected(plan.error());

    // The undo finds the run and the new card by their ids: with the writer
    // on its own thread the write may fail after the lists changed.
    struct Before {
        std::int64_t run = 0, next = 0, newCard = 0;
        bool hadProfile = false, hadVehicle = false;
        Json profile, vehicle;
    };
    // Shared ownership keeps these old values alive for as long as any copy of the undo function
    // exists, even after this call has returned.
    auto before = std::make_shared<Before>();
    before->run = runId;
    before->next = st.db.next;
    // Whether a key was there is kept apart from its value, so the undo can erase a key that was
    // absent instead of leaving a null behind.
    before->hadProfile = run->fields.contains("profile");
    before->hadVehicle = run->fields.contains("vehicle_id");
    if (before->hadProfile) before->profile = run->fields["profile"];
    if (before->hadVehicle) before->vehicle = run->fields["vehicle_id"];
    if (plan->newCard) {
        // Stays 0 when an existing card was chosen; the undo then touches neither the vehicles nor
        // the id counter.
        before->newCard = plan->cardId;
        st.db.vehicles.push_back(std::move(*plan->newCard));
        st.db.next = before->next + 1;
    }
    run->fields["profile"] = std::move(plan->profile);
    run->fields["vehicle_id"] = plan->cardId;
    auto undo = [before](Database& db) {
        if (Run* r = find(db.runs, before->run)) {
            if (before->hadProfile) r->fields["profile"] = before->profile;
            else r->fields.erase("profile");
            if (before->hadVehicle) r->fields["vehicle_id"] = before->vehicle;
            else r->fields.erase("vehicle_id");
        }
        if (before->newCard) {
            for (auto it = db.vehicles.begin(); it != db.vehicles.end(); ++it)
                if (recordId(*it) == before->newCard) {
                    db.vehicles.erase(it);
                    break;
                }
            db.next = before->next;
        }
    };
    if (auto s = commit(st, undo); !s) return std::unexpected(s.error());
    return plan->cardId;
}

// Returns 0 when no card is selected and there is no current run to take one from.
std::int64_t chosenCard(const Database& db, std::int64_t selected, std::int64_t currentRunId) {
    if (selected != 0) return selected;
    const Run* run = currentRunId > 0 ? find(db.runs, currentRunId) : nullptr;
    return run ? vehicleIdOf(*run) : 0;
}

Result<bool> toggleFavorite(DbStore& st, std::int64_t cardId) {
    Json* card = cardId > 0 ? find(st.db.vehicles, cardId) : nullptr;
    if (!card) return fail("Najpierw zapisz pojazd lub wybierz go z listy");
    // A card that never had the mark loses the key again on undo, rather than gaining a false one.
    bool had = card->contains("favorite");
    Json before = had ? (*card)["favorite"] : Json();
    bool now = !isTrue(*card, "favorite");
    (*card)["favorite"] = now;
    auto undo = [cardId, had, before](Database& db) {
        Json* c = find(db.vehicles, cardId);
        if (!c || !c->is_object()) return;
        if (had) (*c)["favorite"] = before;
        else c->erase("favorite");
    };
    if (auto s = commit(st, undo); !s) return std::unexpected(s.error());
    return now;
}

Status saveCardFields(DbStore& st, std::int64_t cardId, const CardTexts& typed) {
    // The list's size stands for "not found" until a matching card sets the index.
    std::size_t at = st.db.vehicles.size();
    for (std::size_t i = 0; i < st.db.vehicles.size(); ++i)
        if (recordId(st.db.vehicles[i]) == cardId) {
            at = i;
            break;
        }
    if (cardId <= 0 || at == st.db.vehicles.size()) return fail("Brak pojazdu");
    // All fields are edited on a copy, so an error in a later field leaves the stored card with
    // none of the earlier ones changed.
    Json copy = st.db.vehicles[at];
    for (std::size_t k = 0; k < kCardFields.size(); ++k) {
        std::string key = kCardFields[k];
        std::string t = trimCatalog(typed[k]);
        if (key == "stock_hp" || key == "stock_nm") {
            double v = 0;
            if (!t.empty()) {
                auto parsed = val(t);
                const Param* row = findParam(key);
                // Text that is no number, a negative value and one above the parameter's maximum
                // all give the same message; the maximum itself is accepted.
                if (!parsed || *parsed < 0 || *parsed > row->max) return fail("Sprawdź seryjne KM i Nm");
                v = *parsed;
            }
            copy[key] = v;
        } else {
            copy[key] = std::move(t);
        }
    }
    if (str(copy, "name").empty()) return fail("Podaj markę i model");
    // After the swap `copy` holds the old card, which moves into the undo below.
    std::swap(st.db.vehicles[at], copy);
    return commit(st, [cardId, old = std::move(copy)](Database& db) {
        for (Json& v : db.vehicles)
            if (recordId(v) == cardId) {
                v = old;
                return;
            }
    });
}

CardTexts cardTexts(const Json& card) {
    CardTexts t;
    for (std::size_t k = 0; k < kCardFields.size(); ++k) t[k] = plainText(get(card, kCardFields[k]));
    return t;
}

// Index 0 is always the new vehicle with id 0. Without a current run it is the only entry, and the
// fields stay unset.
SaveForm prepareSave(const Database& db, const Run* current) {
    SaveForm f;
    f.items.push_back("Nowy pojazd");
    f.ids.push_back(0);
    if (current) {
        std::int64_t vid = vehicleIdOf(*current);
        for (const Json& card : db.vehicles) {
            f.items.push_back(str(card, "name") + " / " + str(card, "plate"));
            f.ids.push_back(recordId(card));
            // `selected` still being 0 means no match so far, so the first card with the run's
            // vehicle id wins. A run without a vehicle stays on the new-vehicle entry.
            if (f.selected == 0 && vid != 0 && f.ids.back() == vid) f.selected = f.ids.size() - 1;
        }
        CardTexts t;
        for (std::size_t k = 0; k < kCardFields.size(); ++k) {
            std::string text = plainText(get(current->profile(), kCardFields[k]));
            // These placeholder names are blanked so that they are not saved as the name of a real
            // card.
            if (text == "Nieprzypisany pojazd" || text == "Pojazd demonstracyjny") text.clear();
            t[k] = std::move(text);
        }
        f.fields = std::move(t);
        f.summary = "Pomiar #" + std::to_string(recordId(*current)) + ": " +
                    catFixed(num(current->result(), "peak_hp"), 1) + " KM / " +
                    catFixed(num(current->result(), "peak_nm"), 1) + " Nm (szac.)";
        f.attachEnabled = !current->demo();
    } else {
        f.summary = "Najpierw wykonaj lub otwórz pomiar.";
    }
    // The fields can be typed in only for a new vehicle, the one case in which attaching reads
    // them.
    f.fieldsEnabled = f.selected == 0;
    return f;
}

CarList listCars(const Database& db, std::string_view search) {
    CarList out;
    std::string needle = searchFold(search);
    // Built once for the whole list, so the runs are not searched again for each card.
    VehicleRunIndex index = vehicleRunIndex(db.runs);
    for (const Json& card : db.vehicles) {
        std::string line = vehicleSummary(card, index);
        // The plate is added to the searched text, so a card can be found by it whatever the
        // summary line holds. An empty search keeps every card.
        if (!needle.empty() && searchFold(line + " " + str(card, "plate")).find(needle) == std::string::npos) continue;
        CarCells c;
        c.id = recordId(card);
        auto it = index.find(c.id);
        // A card with id 0 shows no runs, even if the index has an entry under 0.
        if (c.id != 0 && it != index.end()) {
            c.runs = static_cast<std::int64_t>(it->second.count);
            c.newest = it->second.newest;
        }
        std::string name = str(card, "name"), engine = str(card, "engine");
        c.text[0] = engine.empty() ? name : name + " " + engine;
        c.text[1] = str(card, "plate");
        c.text[2] = std::to_string(c.runs);
        // Keeps what stands before the first space; a text without a space, or an empty one, is
        // kept whole.
        c.text[3] = c.newest.substr(0, c.newest.find(' '));
        c.nameKey = polishSortKey(c.text[0]);
        c.plateKey = polishSortKey(c.text[1]);
        // The three lists grow together, after the filter, so one index means the same card in
        // each.
        out.items.push_back(std::move(line));
        out.ids.push_back(c.id);
        out.cells.push_back(std::move(c));
    }
    return out;
}

}  // namespace vt::view
