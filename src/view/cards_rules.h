#pragma once
// Vehicle cards: filing a run under a new or an existing card, favourites,
// correcting a card's data, and what the assignment and card list pages
// show. Every change is change, store, undo: when the file cannot be
// written, the cards, the run, the id counter and the lists are as before.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/error.h"
#include "model/json.h"
#include "store/database.h"
#include "view/list_columns.h"

namespace vt::view {

// The eight card fields, in the order of the forms and of every card.
inline constexpr std::array<const char*, 8> kCardFields = {"name",     "year",     "engine",   "plate",
                                                           "customer", "stock_hp", "stock_nm", "notes"};
using CardTexts = std::array<std::string, 8>;

// The profile a run gets when it is filed, and the new card when target is 0.
// Existing card: the card's fields over the run's profile (a field the card
// lacks becomes null), an individual run name kept. New card: the typed
// fields, numbers read with val, the whole profile validated. Either way the
// profile must still pass `profile`, so a card that would give the run no
// name or an out-of-range value is refused rather than stored.
struct AttachPlan {
    Json profile;
    std::optional<Json> newCard;
    std::int64_t cardId = 0;
};
Result<AttachPlan> attachProfile(const Database& db, const Run& run, std::int64_t target, const CardTexts& typed);

// "Zapisz pojazd i pomiar": files the run with that id. Returns the card id.
Result<std::int64_t> attach(DbStore& st, std::int64_t runId, std::int64_t target, const CardTexts& typed);

// The card a favourite or a photo is for: the selected card, or with "Nowy
// pojazd" selected the current run's card.
std::int64_t chosenCard(const Database& db, std::int64_t selected, std::int64_t currentRunId);
// Switches the card's favourite mark; returns whether it is now a favourite.
Result<bool> toggleFavorite(DbStore& st, std::int64_t cardId);

// "Zapisz dane" on the card list page: the typed fields into the card.
// Errors are the status-line texts of that page.
Status saveCardFields(DbStore& st, std::int64_t cardId, const CardTexts& typed);

// The assignment page for the current run (none: nullptr).
struct SaveForm {
    std::vector<std::string> items;  // "Nowy pojazd", then "name / plate" of every card
    std::vector<std::int64_t> ids;
    std::size_t selected = 0;
    std::optional<CardTexts> fields;  // none: the fields keep what they hold
    std::string summary;              // label 72
    bool fieldsEnabled = true;
    bool attachEnabled = false;
};
SaveForm prepareSave(const Database& db, const Run* current);

// The card list: the cards whose summary line and plate hold the search text
// (case and Polish letters folded), in database order, each with its
// summary line and the cells of the list's columns.
struct CarList {
    std::vector<std::string> items;
    std::vector<std::int64_t> ids;
    std::vector<CarCells> cells;
};
CarList listCars(const Database& db, std::string_view search);
// A card's fields as the form shows them.
CardTexts cardTexts(const Json& card);

}  // namespace vt::view
