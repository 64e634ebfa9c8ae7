/*
 * Collects the runs and cards of one imported log in the in-memory database, then writes them
 * together or takes them out. The batch remembers the next id and the number of vehicles at its
 * start; its save hook puts runs at the front of the list and counts them, while new cards go to
 * the back. Rollback cuts both ends by these figures, whereas commit hands the store an undo that
 * finds the records by id. The digest functions recognise a log whose runs are already stored.
 */
#include "capture/import_batch.h"

#include <algorithm>
#include <cstdio>

#include "capture/capture_hooks.h"
#include "model/profile.h"
#include "store/archive_copy.h"
#include "update/crypto.h"

namespace vt {

namespace {

constexpr const char* kCardFields[] = {"name", "year", "engine", "plate", "customer", "stock_hp", "stock_nm", "notes"};

}  // namespace

std::string logDigest(std::string_view bytes) { return digest(bytes); }

std::vector<std::int64_t> runsOfLog(const Database& db, const std::string& digest) {
    std::vector<std::int64_t> ids;
    for (const Run& r : db.runs)
        if (str(r.profile(), kLogDigestKey) == digest) ids.push_back(r.id());
    // Saving inserts at the front, so the list runs from new to old; the message built from these
    // ids needs them ascending.
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::string alreadyImported(const std::vector<std::int64_t>& ids) {
    std::string text = "Ten dziennik został już zaimportowany: ";
    if (ids.size() == 1) return text + "pomiar " + std::to_string(ids.front());
    text += "pomiary ";
    // Ids 12, 13, 14 give "pomiary 12–14", while 12, 14 break the chain at the second step and are
    // listed as "pomiary 12, 14".
    bool consecutive = !ids.empty();
    for (std::size_t i = 1; i < ids.size(); ++i) consecutive = consecutive && ids[i] == ids[i - 1] + 1;
    if (consecutive) return text + std::to_string(ids.front()) + "–" + std::to_string(ids.back());
    for (std::size_t i = 0; i < ids.size(); ++i) text += (i ? ", " : "") + std::to_string(ids[i]);
    return text;
}

Result<Json> onCard(const Database& db, Json params, std::int64_t cardId) {
    const Json* card = cardId > 0 ? find(db.vehicles, cardId) : nullptr;
    if (!card) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "Brak pojazdu #%lld w bazie", static_cast<long long>(cardId));
        return fail(buf);
    }
    if (!params.is_object()) params = Json::object();
    // A field the card lacks becomes null instead of keeping the form's value, so details of
    // another car cannot mix with this card's.
    for (const char* key : kCardFields) params[key] = has(*card, key) ? get(*card, key) : Json(nullptr);
    params.erase("custom_run_name");
    params["id"] = cardId;
    // The check only decides whether the import may go on; its normalised result is dropped and
    // the merged parameters are returned.
    if (auto checked = profile(params); !checked)
        return wrap("Nie można przypisać pomiarów do tej karty: ", checked.error());
    return params;
}

ImportBatch::ImportBatch(DbStore& st, std::function<WallTime()> now)
    : st_(st), now_(now ? std::move(now) : [] { return std::chrono::system_clock::now(); }), next_(st.db.next),
      vehicles_(st.db.vehicles.size()) {}

CaptureHooks ImportBatch::hooks() {
    // The live capture's computation, with a save that collects the batch
    // instead of writing the file once a run.
    CaptureHooks h = captureHooks(st_, now_);
    // The function holds a pointer to this batch, so the batch must outlive the hooks it hands
    // out.
    h.save = [this](const Json& profile, const Samples& raw, const Json& result, const std::string& label,
                    bool demo) -> Result<std::int64_t> {
        auto id = takeId(st_.db);
        if (!id) return std::unexpected(id.error());
        Run r;
        r.fields["id"] = *id;
        r.fields["vehicle_id"] = has(profile, "id") ? get(profile, "id") : Json(nullptr);
        r.fields["created"] = dateTimeText(utcTime(now_()));
        r.fields["label"] = label;
        r.fields["demo"] = demo;
        r.fields["profile"] = profile;
        r.fields["result"] = result;
        r.raw = raw;
        // Rollback and commit take the first runs_ entries as the batch's own, so nothing else may
        // be inserted in front while the batch is open.
        st_.db.runs.insert(st_.db.runs.begin(), std::move(r));
        ++runs_;
        return *id;
    };
    return h;
}

Result<Json> ImportBatch::newCard(const Json& params, const std::string& name) {
    Json p = params.is_object() ? params : Json::object();
    for (const char* key : kCardFields) p[key] = std::string();
    p["stock_hp"] = 0.0;
    p["stock_nm"] = 0.0;
    p["name"] = name;
    p.erase("custom_run_name");
    p.erase("id");
    auto checked = profile(p);
    if (!checked) return std::unexpected(checked.error());
    // Taken only after the profile has passed, so refused parameters use up no id.
    auto id = takeId(st_.db);
    if (!id) return std::unexpected(id.error());
    Json card = *checked;
    card["id"] = *id;
    // The digest belongs to the runs of one log, not to the car; the returned parameters keep it,
    // so the runs saved with them still carry it.
    card.erase(kLogDigestKey);
    st_.db.vehicles.push_back(std::move(card));
    p["id"] = *id;
    return p;
}

void ImportBatch::rollback() {
    // With 40 runs saved and one card added to 3, the first 40 runs go and the vehicles shrink
    // from 4 back to 3.
    st_.db.runs.erase(st_.db.runs.begin(), st_.db.runs.begin() + static_cast<std::ptrdiff_t>(runs_));
    st_.db.vehicles.resize(vehicles_);
    st_.db.next = next_;
    runs_ = 0;
}

Status ImportBatch::commit() {
    if (runs_ == 0 && st_.db.vehicles.size() == vehicles_) return {};
    // What the batch added, by id: with the writer on its own thread the
    // write may fail after the lists changed.
    std::vector<std::int64_t> runIds, cardIds;
    for (std::size_t i = 0; i < runs_ && i < st_.db.runs.size(); ++i) runIds.push_back(recordId(st_.db.runs[i]));
    for (std::size_t i = vehicles_; i < st_.db.vehicles.size(); ++i) cardIds.push_back(recordId(st_.db.vehicles[i]));
    // Ids and counter are captured by value, so the undo does not depend on the batch still
    // existing when it is called.
    auto undo = [runIds, cardIds, next = next_](Database& db) {
        auto in = [](const std::vector<std::int64_t>& ids, std::int64_t id) {
            return std::find(ids.begin(), ids.end(), id) != ids.end();
        };
        std::erase_if(db.runs, [&](const Run& r) { return in(runIds, recordId(r)); });
        std::erase_if(db.vehicles, [&](const Json& v) { return in(cardIds, recordId(v)); });
        db.next = next;
    };
    if (auto s = vt::commit(st_, undo); !s) {
        // With the count at zero, a later rollback erases nothing from the front of the list.
        runs_ = 0;
        return s;
    }
    // The written state becomes the new starting point, so a later rollback cannot remove what is
    // already stored.
    next_ = st_.db.next;
    vehicles_ = st_.db.vehicles.size();
    runs_ = 0;
    return {};
}

}  // namespace vt
