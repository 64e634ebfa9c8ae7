/*
 * Moves a correction between the page's fields and the database. open fills the fields and sets
 * target; save and preview then read the fields back through read() and recompute the run named by
 * target with revisedRun, so both start from the same inputs. Only save changes the database, and
 * it finishes by opening the copy, which makes the copy the new target.
 */
#include "view/revision_page_model.h"

#include "rava/revision.h"
#include "view/revision_page_layout.h"
#include "view/control_ids.h"

namespace vt::view {

namespace {

constexpr Ctl kSummary = Ctl::RevisionSummary, kMass = Ctl::RevisionMass, kWeighed = Ctl::RevisionWeighed, kCard = Ctl::RevisionCard, kSmooth = Ctl::RevisionSmooth, kDiag = Ctl::RevisionDiagnostics, kSource = Ctl::RevisionSource,
              kNote = Ctl::RevisionPreview;

}  // namespace

Status RevisionPage::open(PageAccess& ui, const Database& db, std::int64_t selectedId) {
    // An unusable selection leaves both the page and the previous target as they were.
    if (selectedId <= 0) return fail("Zaznacz dokładnie jeden pomiar");
    target = selectedId;
    const Run* run = find(db.runs, selectedId);
    if (!run) return fail("Brak pomiaru");
    bool vehicle = find(db.vehicles, static_cast<std::int64_t>(num(run->fields, "vehicle_id"))) != nullptr &&
                   num(run->fields, "vehicle_id") > 0;
    RevisionInfo i = revisionInfo(*run, vehicle);
    ui.setText(kSummary, i.summary);
    ui.setText(kMass, i.mass);
    ui.setText(kSmooth, i.smooth);
    ui.setChecked(kWeighed, i.weighed);
    // The box is cleared on each opening, also on the one after a save, so writing to the vehicle
    // card has to be asked for every time.
    ui.setChecked(kCard, false);
    ui.enable(kCard, i.cardEnabled);
    ui.setText(kDiag, i.diagnostics);
    ui.setText(kSource, i.source);
    ui.setText(kNote, i.note);
    return {};
}

Result<RevisionPage::Inputs> RevisionPage::read(const PageAccess& ui) {
    auto mass = val(ui.text(kMass));
    if (!mass) return std::unexpected(mass.error());
    auto smooth = val(ui.text(kSmooth));
    // Written as a negated range so that a NaN is refused as well. Text that is no number gets
    // this same message instead of the error from val().
    if (!smooth || !(*smooth >= 0.4 && *smooth <= 2.0)) return fail(kSmoothRange);
    return Inputs{*mass, *smooth, ui.checked(kWeighed)};
}

Result<RevisionPage::Saved> RevisionPage::save(PageAccess& ui, DbStore& st, WallTime now) {
    const Run* run = find(st.db.runs, target);
    if (run && run->demo()) return fail("Historyczny model DEMO jest tylko do odczytu");
    auto in = read(ui);
    if (!in) return std::unexpected(in.error());
    // run may still be null here and in preview(); it is dereferenced only after revisedRun has
    // succeeded.
    auto rev = revisedRun(run, in->weighed, in->mass, in->smooth);
    if (!rev) return std::unexpected(rev.error());

    // Everything save() needs from the source run, taken before the run list
    // changes under the pointer.
    Samples raw = run->raw;
    std::string label = run->label();
    bool demo = run->demo();
    std::int64_t sourceId = static_cast<std::int64_t>(run->id());
    std::int64_t vehicleId = static_cast<std::int64_t>(num(run->fields, "vehicle_id"));

    Json* card = nullptr;
    Json previous;
    if (ui.checked(kCard) && !demo && vehicleId > 0) card = find(st.db.vehicles, vehicleId);
    if (card) {
        // The card is changed in st.db before the store call, so a full copy is kept for the way
        // back. The four mass fields move together, which keeps the weighed flag beside the value
        // it was given for.
        previous = *card;
        for (const char* k : {"mass", "mass_weighed", "mass_weighed_value", "mass_source"})
            (*card)[k] = get(rev->profile, k);
    }
    std::int64_t next = st.db.next;
    auto id = vt::save(st, rev->profile, raw, rev->result, label, demo, now);
    if (!id) {
        if (card) {
            // save() has put the run list back; the card is ours to restore.
            if (Json* c = find(st.db.vehicles, vehicleId)) *c = std::move(previous);
        }
        // Puts the id counter back to its value before the attempt, so a failed store uses up no
        // number.
        st.db.next = next;
        return std::unexpected(id.error());
    }
    Saved saved{*id, revisionSavedText(in->mass, in->smooth, sourceId)};
    (void)open(ui, st.db, *id);  // the copy was just stored: it is there
    return saved;
}

Status RevisionPage::preview(PageAccess& ui, const Database& db) const {
    auto in = read(ui);
    if (!in) return std::unexpected(in.error());
    const Run* run = find(db.runs, target);
    auto rev = revisedRun(run, in->weighed, in->mass, in->smooth);
    if (!rev) return std::unexpected(rev.error());
    // Replaces the general note that open() wrote into the same label.
    ui.setText(kRevisionPreviewLabel, revisionPreviewText(rev->result, run->result()));
    return {};
}

}  // namespace vt::view
