#pragma once
// What the user reads is the window's own words: a field is named as its
// label names it (never by the key of the record behind it), a prefix is
// said once, and a count agrees with its noun. userFieldError (and prefixedOnce of
// model/error.h) are applied where the texts are made; wordFaults is the check the tests run
// over every text the window can show and over every message box and status
// line the end-to-end runs meet.
#include <string>
#include <string_view>
#include <vector>

#include "model/error.h"

namespace vt::view {

// The label of the field that edits a profile key, as the window shows it;
// empty for a key no field edits.
std::string fieldLabel(std::string_view key);

// A failure of the profile check named by the field's label:
// "Nieprawidłowa wartość: mass" becomes "… Masa całkowita [kg]". Other
// errors pass unchanged.
Error userFieldError(Error e);

// Why a text must not reach the user, one line per fault; empty when it may.
// Looks for a record key (a word joined by underscores, a profile key after
// a colon, a stored run label), an English word of a small list, a prefix
// said twice and a count whose noun does not agree with it.
std::vector<std::string> wordFaults(std::string_view text);

}  // namespace vt::view
