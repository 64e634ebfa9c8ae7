#pragma once
// How the lists read and order the texts of records: search folding, the
// Polish sort key, and a record value as plain text.
#include <string>
#include <string_view>

#include "model/json.h"

namespace vt::view {

// Text as a search compares it: lower case, Polish and other Latin letters
// without their marks, words of letters and digits joined by single blanks
// (the catalog's folding, so both searches agree). "Łódź" and "lodz" fold
// alike, "Škoda" and "skoda" too.
std::string searchFold(std::string_view text);
// A byte string that orders texts as a Polish reader expects: case and marks
// of foreign letters ignored first, ą after a, ć after c, ł after l, ó after
// o, ś after s, ź and ż after z; ties broken by the text itself.
std::string polishSortKey(std::string_view text);

// The plain text of a record value: texts as they are, numbers in their
// shortest exact form, nothing for null, absent and the rest.
std::string plainText(const Json& v);

}  // namespace vt::view
